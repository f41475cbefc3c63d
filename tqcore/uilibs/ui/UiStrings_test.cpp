// The application-menu texts of the "ui_" catalogue, every key in every
// language, against the Mac's own wording.
#include "tqcore/uilibs/ui/UiStrings.h"

#include <gtest/gtest.h>

#include "tqcore/base/loc/Catalogue.h"
#include "tqcore/base/loc/LocaleSetter.h"
#include "tqcore/base/loc/Localize.h"

namespace {

// An independent copy of the ui_appmenubar rows of kRows, so that what the catalogue answers is
// checked against a separate list; it must change together with kRows.
const loc::CatalogueEntry kMenuTexts[] = {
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

TEST(UiStrings, ApplicationMenuTextsInEveryLanguage) {
  // Makes sure the rows are registered before the lookups; by UiStrings.cpp, a repeated
  // registration is harmless.
  ui::addBuiltInUiStrings();
  using Entry = loc::CatalogueEntry;
  struct Language {
    const char* name;
    // Pointer to member choosing the column of the row for this language, so one loop reads
    // row.de, row.es and the rest in turn.
    const char* Entry::*text;
  } languages[] = {{"de", &Entry::de}, {"es", &Entry::es}, {"fr", &Entry::fr}, {"en", &Entry::en},
                   {"pt", &Entry::pt}};
  // Five languages times thirteen rows give 65 comparisons, each labelled with language and key
  // when it fails.
  for (const Language& language : languages) {
    // Sets the locale for this iteration's scope, so that LOC_TR_RAW looks each key up in that
    // language.
    loc::LocaleSetter setter(language.name);
    for (const Entry& row : kMenuTexts)
      EXPECT_STREQ(row.*language.text, LOC_TR_RAW(row.key)) << language.name << " " << row.key;
  }
}

}  // namespace
