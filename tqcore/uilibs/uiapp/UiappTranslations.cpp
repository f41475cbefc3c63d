// The "uiapp_" message catalogue: German, Spanish, French, English and
// Portuguese texts. "%S" is the name of an X display (":0").
#include "tqcore/uilibs/uiapp/UiappTranslations.h"

#include <atomic>

#include "tqcore/base/loc/Catalogue.h"

namespace uiapp {

namespace {

// Each row is a key followed by its text in German, Spanish, French, English and Portuguese, in
// that column order; every row here fills all five, and the _fmt row keeps its %S in each
// language.
const loc::CatalogueEntry kRows[] = {
    {"uiapp_no_window_display_unset",
     "Es kann kein Fenster erscheinen, weil DISPLAY nicht gesetzt ist; das Programm wird beendet.",
     "No se puede mostrar ninguna ventana porque DISPLAY no está definida, así que el programa "
     "termina.",
     "Aucune fenêtre ne peut s'afficher, car DISPLAY n'est pas défini ; le programme se termine.",
     "No window can show because DISPLAY is not set, so the program ends.",
     "Nenhuma janela pode ser exibida porque DISPLAY não está definida, então o programa será "
     "encerrado."},
    {"uiapp_no_window_display_closed_fmt",
     "Es kann kein Fenster erscheinen, weil sich die Anzeige %S nicht öffnen lässt; das Programm "
     "wird beendet.",
     "No se puede mostrar ninguna ventana porque la pantalla %S no se abre, así que el programa "
     "termina.",
     "Aucune fenêtre ne peut s'afficher, car l'écran %S ne s'ouvre pas ; le programme se termine.",
     "No window can show because the display %S does not open, so the program ends.",
     "Nenhuma janela pode ser exibida porque a tela %S não abre, então o programa será encerrado."},
    {"uiapp_no_window_advice",
     "Das Programm braucht eine Anzeige, die eine Person sehen kann: Starten Sie es in einer "
     "Desktop-Sitzung, in der DISPLAY die Anzeige dieser Sitzung nennt.",
     "El programa necesita una pantalla que una persona pueda ver: inícielo en una sesión de "
     "escritorio, donde DISPLAY indica la pantalla de esa sesión.",
     "Le programme a besoin d'un écran qu'une personne peut voir : lancez-le dans une session de "
     "bureau, où DISPLAY désigne l'écran de cette session.",
     "The program needs a display that a person can see: start it in a desktop session, where "
     "DISPLAY names that session's display.",
     "O programa precisa de uma tela que uma pessoa possa ver: inicie-o em uma sessão de área de "
     "trabalho, onde DISPLAY indica a tela dessa sessão."},
};

// Registers the rows during this file's static initialisation, so no caller has to ask for them;
// the returned value is never read, hence maybe_unused.
[[maybe_unused]] const intptr_t registered = registerTranslations(0);

}  // namespace

intptr_t registerTranslations(intptr_t word) {
  // A function-local static shared by every call, so the static initialiser and any later explicit
  // call count against one counter; it is built on first use, so it exists even when another
  // file's static initialiser calls here first.
  static std::atomic<int> calls{0};
  // The counter goes to the catalogue together with the rows, so a repeated call does not register
  // them again.
  loc::registerCatalogue(calls, kRows);
  return word;
}

}  // namespace uiapp
