// The "tqSetup_" message catalogue: German, Spanish, French, English and
// Portuguese texts.
#include "libs/tqSetup/TqSetupTranslations.h"

#include <atomic>
#include <initializer_list>

#include "tqcore/base/loc/Catalogue.h"

namespace tqSetup {

namespace {

const loc::CatalogueEntry kRows[] = {
    {"tqSetup_error_no_install_cmd",
     "Kein geeigneter Installationsbefehl gefunden",
     "No se ha encontrado ningún comando de instalación adecuado",
     "Aucune commande d'installation appropriée trouvée",
     "No suitable install command found",
     "Nenhum comando de instalação adequado encontrado"},
    {"tqSetup_install_errorcode_fmt",
     "Fehlercode: %D",
     "Código de error: %D",
     "Code d'erreur : %D",
     "Error code: %D",
     "Código de erro: %D"},
};

std::atomic<int> calls{0};

}  // namespace

int registerTranslations() {
  if (calls.fetch_add(1) != 0) return 0;
  std::atomic<int> first{0};
  loc::registerCatalogue(first, kRows);
  int texts = 0;
  for (const loc::CatalogueEntry& row : kRows)
    for (const char* text : {row.de, row.es, row.fr, row.en, row.pt}) texts += text != nullptr;
  return texts;
}

intptr_t registerTranslations(intptr_t word) {
  registerTranslations();
  return word;
}

// Registered before main, from this file of the library, which programs
// link whole (tq_program).
const intptr_t registered = registerTranslations(intptr_t(0));

}  // namespace tqSetup
