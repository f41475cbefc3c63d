// The "tqutil_" message catalogue: German, Spanish, French, English and
// Portuguese texts.
#include "tqcore/base/tqutil/TqutilTranslations.h"

#include <atomic>
#include <initializer_list>

#include "tqcore/base/loc/Catalogue.h"

namespace tqutil {

namespace {

// Each row holds a key and then the German, Spanish, French, English and Portuguese texts, in that
// order. Every key starts with "tqutil_".
const loc::CatalogueEntry kRows[] = {
    {"tqutil_editmenu_copy", "Kopieren", "Copiar", "Copier", "Copy", "Copiar"},
    {"tqutil_editmenu_cut", "Ausschneiden", "Cortar", "Couper", "Cut", "Recortar"},
    {"tqutil_editmenu_paste", "Einsetzen", "Pegar", "Coller", "Paste", "Colar"},
    {"tqutil_editmenu_select_all",
     "Alles auswählen",
     "Seleccionar todo",
     "Tout sélectionner",
     "Select All",
     "Selecionar Tudo"},
    {"tqutil_param_leftcmdkey",
     "Geben Sie die Zuordnung der linken Befehlstaste an: Alt_L, Alt_R, Super_L (Windows-Taste), "
     "Super_R, Sonderzeichen (Alt Gr).",
     "Especificar la asignación de la tecla de comando izquierda: Alt_L, Alt_R, Super_L (tecla "
     "Windows), Super_R, ExtendedChars (AltGr).",
     "Spécifiez le mappage de la touche Commande gauche : Alt_L, Alt_R, Super_L (touche "
     "Windows), Super_R, caractères étendus (AltGr).",
     "Specify the mapping of the left Command key: Alt_L, Alt_R, Super_L (Windows key), "
     "Super_R, ExtendedChars (AltGr).",
     "Especificar o mapeamento da tecla Command da esquerda: Alt_L, Alt_R, Super_L (tecla do "
     "Windows), Super_R, ExtendedChars (AltGr)."},
    {"tqutil_param_leftoptkey",
     "Geben Sie die Zuordnung der linken Optionstaste an: Alt_L, Alt_R, Super_L (Windows-Taste), "
     "Super_R, Sonderzeichen (Alt Gr).",
     "Especificar la asignación de la tecla de opción izquierda: Alt_L, Alt_R, Super_L (tecla "
     "Windows), Super_R, ExtendedChars (AltGr).",
     "Spécifiez le mappage de la touche Option gauche : Alt_L, Alt_R, Super_L (touche Windows), "
     "Super_R, caractères étendus (AltGr).",
     "Specify the mapping of the left Option key: Alt_L, Alt_R, Super_L (Windows key), "
     "Super_R, ExtendedChars (AltGr).",
     "Especificar o mapeamento da tecla Option da esquerda: Alt_L, Alt_R, Super_L (tecla do "
     "Windows), Super_R, ExtendedChars (AltGr)."},
    {"tqutil_param_rightcmdkey",
     "Geben Sie die Zuordnung der rechten Befehlstaste an: Alt_L, Alt_R, Super_L (Windows-Taste), "
     "Super_R, Sonderzeichen (Alt Gr).",
     "Especificar la asignación de la tecla de comando derecha: Alt_L, Alt_R, Super_L (tecla "
     "Windows), Super_R, ExtendedChars (AltGr).",
     "Spécifiez le mappage de la touche Commande droite : Alt_L, Alt_R, Super_L (touche "
     "Windows), Super_R, caractères étendus (AltGr).",
     "Specify the mapping of the right Command key: Alt_L, Alt_R, Super_L (Windows key), "
     "Super_R, ExtendedChars (AltGr).",
     "Especificar o mapeamento da tecla Command da direita: Alt_L, Alt_R, Super_L (tecla do "
     "Windows), Super_R, ExtendedChars (AltGr)."},
    {"tqutil_param_rightoptkey",
     "Geben Sie die Zuordnung der rechten Optionstaste an: Alt_L, Alt_R, Super_L (Windows-Taste), "
     "Super_R, Sonderzeichen (Alt Gr).",
     "Especificar la asignación de la tecla de opción derecha: Alt_L, Alt_R, Super_L (tecla "
     "Windows), Super_R, ExtendedChars (AltGr).",
     "Spécifiez le mappage de la touche Option droite : Alt_L, Alt_R, Super_L (touche Windows), "
     "Super_R, caractères étendus (AltGr).",
     "Specify the mapping of the right Option key: Alt_L, Alt_R, Super_L (Windows key), "
     "Super_R, ExtendedChars (AltGr).",
     "Especificar o mapeamento da tecla Option da direita: Alt_L, Alt_R, Super_L (tecla do "
     "Windows), Super_R, ExtendedChars (AltGr)."},
};

// One counter for the whole file, passed to loc::registerCatalogue with the rows on every call of
// registerTranslations.
std::atomic<int> calls{0};

}  // namespace

// Returns whatever loc::registerCatalogue returns for this catalogue.
int registerTranslations() { return loc::registerCatalogue(calls, kRows); }

// Takes a word and returns it unchanged after registering. Because it returns a value, it can be
// used to initialise the namespace-scope constant below, which runs the registration before main.
intptr_t registerTranslations(intptr_t word) {
  registerTranslations();
  return word;
}

// Registered before main, from this file of the library, which programs
// link whole (tq_program).
const intptr_t registered = registerTranslations(intptr_t(0));

}  // namespace tqutil
