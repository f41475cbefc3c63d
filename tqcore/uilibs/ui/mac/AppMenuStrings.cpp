/*
 * Registers the application menu bar's standard item texts, in five languages, with the loc
 * catalogue. A namespace-scope initialiser calls addAppMenuStrings when this unit is loaded, and
 * the menu bar may call it again later. Each call hands the same table and the same counter to
 * loc::registerCatalogue.
 */
#include "tqcore/uilibs/ui/mac/AppMenuStrings.h"

#include <atomic>

#include "tqcore/base/loc/Catalogue.h"

namespace ui {

namespace {

// German, Spanish, French, English, Portuguese.
const loc::CatalogueEntry kRows[] = {
    {"ui_appmenubar_appmenu_about", "Über %S", "Acerca de %S", "À propos de %S", "About %S",
     "Sobre o %S"},
    {"ui_appmenubar_appmenu_hide", "%S ausblenden", "Ocultar %S", "Masquer %S", "Hide %S",
     "Ocultar %S"},
    {"ui_appmenubar_appmenu_hideothers", "Andere ausblenden", "Ocultar otros",
     "Masquer les autres", "Hide Others", "Ocultar Outros"},
    {"ui_appmenubar_appmenu_preferences", "Einstellungen …", "Preferencias…", "Préférences…",
     "Preferences...", "Preferências..."},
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
    {"ui_appmenubar_windowmenu_zoom", "Zoomen", "Zoom", "Réduire/agrandir", "Zoom",
     "Ampliar/Reduzir"},
};

// Registered when this unit is linked in, and again (harmlessly) by the
// application menu bar.
[[maybe_unused]] const intptr_t registeredAtStart = addAppMenuStrings(1);

}  // namespace

// The return value is only there so the call can initialise a static. For example,
// registeredAtStart becomes 1.
intptr_t addAppMenuStrings(intptr_t word) {
  // Constant-initialised, so it is ready even when the first call comes from another unit's static
  // initialiser. Being atomic, concurrent calls read and update it without a data race.
  static std::atomic<int> calls{0};
  // The counter is passed by reference, so every call shares the one counter.
  loc::registerCatalogue(calls, kRows);
  return word;
}

}  // namespace ui
