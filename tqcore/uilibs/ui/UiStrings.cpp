// The "ui_" message catalogue: German, Spanish, French, English and
// Portuguese texts. "&" marks the mnemonic letter.
#include "tqcore/uilibs/ui/UiStrings.h"

#include <atomic>

#include "tqcore/base/loc/Catalogue.h"

namespace ui {

namespace {

// One row per key, in alphabetical key order. The columns are the ones the test reads as de, es,
// fr, en and pt. The ui_appmenubar rows are copied into UiStrings_test.cpp and compared there text
// for text, so a change here has to be made there too. A mnemonic need not be on the first letter:
// Spanish "A&yuda" marks the y. Each text of a row that uses %S holds it once in every language.
const loc::CatalogueEntry kRows[] = {
    {"ui_appmenubar_appmenu_about", "Über %S", "Acerca de %S", "À propos de %S", "About %S",
     "Sobre o %S"},
    {"ui_appmenubar_appmenu_hide", "%S ausblenden", "Ocultar %S", "Masquer %S", "Hide %S",
     "Ocultar %S"},
    {"ui_appmenubar_appmenu_hideothers", "Andere ausblenden", "Ocultar otros",
     "Masquer les autres", "Hide Others", "Ocultar Outros"},
    {"ui_appmenubar_appmenu_preferences", "Einstellungen …", "Preferencias…",
     "Préférences…", "Preferences...", "Preferências..."},
    {"ui_appmenubar_appmenu_quit", "%S beenden", "Salir de %S", "Quitter %S", "Quit %S",
     "Encerrar %S"},
    {"ui_appmenubar_appmenu_showall", "Alle einblenden", "Mostrar todo", "Tout afficher",
     "Show All", "Mostrar Tudo"},
    {"ui_appmenubar_editmenu_delete", "Löschen", "Eliminar", "Supprimer", "Delete", "Apagar"},
    {"ui_appmenubar_editmenu_redo", "Wiederholen", "Rehacer", "Rétablir", "Redo", "Refazer"},
    {"ui_appmenubar_editmenu_undo", "Widerrufen", "Deshacer", "Annuler", "Undo", "Desfazer"},
    {"ui_appmenubar_windowmenu_bringalltofront", "Alle nach vorne bringen",
     "Traer todo al frente", "Tout ramener au premier plan", "Bring All to Front",
     "Trazer Todas Para a Frente"},
    {"ui_appmenubar_windowmenu_close", "Schließen", "Cerrar", "Fermer", "Close", "Fechar"},
    {"ui_appmenubar_windowmenu_minimize", "Im Dock ablegen", "Minimizar", "Placer dans le Dock",
     "Minimize", "Minimizar"},
    {"ui_appmenubar_windowmenu_zoom", "Zoomen", "Zoom", "Réduire/agrandir", "Zoom", "Ampliar/Reduzir"},
    {"ui_button_apply", "Übernehmen", "Aplicar", "Appliquer", "Apply", "Aplicar"},
    {"ui_button_back", "< Zurück", "< Atrás", "< Précédent", "< Back", "< Voltar"},
    {"ui_button_cancel", "Abbrechen", "Cancelar", "Annuler", "Cancel", "Cancelar"},
    {"ui_button_continue", "Fortsetzen", "Continuar", "Continuer", "Continue", "Continuar"},
    {"ui_button_next", "Weiter >", "Siguiente >", "Suivant >", "Next >", "Avançar >"},
    {"ui_button_no", "Nein", "No", "Non", "No", "Não"},
    {"ui_button_ok", "OK", "Aceptar", "OK", "OK", "OK"},
    {"ui_button_open", "Öffnen", "Abrir", "Ouvrir", "Open", "Abrir"},
    {"ui_button_save", "Speichern", "Guardar", "Enregistrer", "Save", "Salvar"},
    {"ui_button_yes", "Ja", "Sí", "Oui", "Yes", "Sim"},
    {"ui_getfileorfolderdialog_all_files_filter", "Alle Dateien", "Todos los archivos",
     "Tous les fichiers", "All Files", "Todos os arquivos"},
    {"ui_getfileorfolderdialog_cannot_copy", "Dieser Ordner kann nicht gesendet werden",
     "No se puede enviar esta carpeta", "Ce dossier ne peut pas être envoyé",
     "This folder cannot be sent", "Não é possível enviar esta pasta"},
    {"ui_getfileorfolderdialog_entire_folder", "Ganzen Ordner v&erwenden",
     "Utilizar &toda la carpeta", "Utiliser le dossier &entier", "Use &Entire Folder",
     "Usar pasta &inteira"},
    {"ui_getfileorfolderdialog_no_selection",
     "Bitte navigieren Sie zu dem Ordner, den Sie senden möchten.",
     "Navegue hasta la carpeta que desea enviar.",
     "Veuillez naviguer jusqu'au dossier que vous souhaitez envoyer.",
     "Please navigate into the folder you want to send.",
     "Navegue até a pasta que você deseja enviar."},
    {"ui_getfileorfolderdialog_non_filesystem",
     "Es werden nur Dateisystem-Speicherorte unterstützt",
     "Solo se admiten ubicaciones del sistema de archivos",
     "Seuls les emplacements de système de fichiers sont pris en charge",
     "Only file-system locations are supported",
     "São aceitos apenas locais do sistema de arquivos"},
    {"ui_getfileorfolderdialog_send_confirm", "Möchten Sie %S senden?", "¿Desea enviar %S?",
     "Souhaitez-vous envoyer %S ?", "Do you want to send %S?", "Deseja enviar %S?"},
    {"ui_menu_about", "&Info ...", "A&cerca de...", "À pr&opos...", "&About...", "&Sobre..."},
    {"ui_menu_edit", "&Bearbeiten", "&Editar", "&Edition", "&Edit", "&Editar"},
    {"ui_menu_file", "&Datei", "&Archivo", "&Fichier", "&File", "&Arquivo"},
    {"ui_menu_help", "&Hilfe", "A&yuda", "A&ide", "&Help", "&Ajuda"},
    {"ui_menu_view", "&Ansicht", "&Visualizar", "&Afficher", "&View", "&Visualizar"},
    {"ui_menu_window", "&Fenster", "V&entana", "Fe&nêtre", "&Window", "&Janela"},
    {"ui_wfiledialog_cancel", "Abbrechen", "Cancelar", "Annuler", "Cancel", "Cancelar"},
    {"ui_wfiledialog_ok", "OK", "Aceptar", "OK", "OK", "OK"},
    {"ui_wfiledialog_path", "Pfad:", "Ruta de acceso:", "Chemin :", "Path:", "Caminho:"},
    {"ui_wfiledialog_show_hidden", "Ausgeblendete Elemente anzeigen",
     "Mostrar elementos ocultos", "Afficher les éléments masqués", "Show hidden items",
     "Mostrar itens ocultos"},
};

// Registered when this unit is linked in, and again (harmlessly) by every
// user that calls addBuiltInUiStrings.
[[maybe_unused]] const intptr_t registeredAtStart = addBuiltInUiStrings(1);

}  // namespace

intptr_t addBuiltInUiStrings(intptr_t word) {
  // Function-local, so it is ready even for the call from registeredAtStart during static
  // initialisation. One counter is shared by every call and handed to loc::registerCatalogue,
  // which the header says registers only on the first call.
  static std::atomic<int> calls{0};
  loc::registerCatalogue(calls, kRows);
  // Returned untouched: 1 from registeredAtStart, 0 from the default argument.
  return word;
}

}  // namespace ui
