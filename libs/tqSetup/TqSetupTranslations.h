// The setup library's message catalogue ("tqSetup_" keys) in the five
// built-in languages: the wizard's pages, its title and the application
// name, and the packages' texts. Every static initialiser of the library that needs
// its texts registers it, so the texts exist before anything looks them up.
#pragma once

#include <cstddef>
#include <cstdint>

#include "tqcore/base/loc/Catalogue.h"

namespace tqSetup {

// Registers the catalogue with loc::Localize on the first call only; every
// call counts. Returns how many texts this call added (0 after the first).
int registerTranslations();

// The same for a static initialiser; returns word unchanged:
//   const intptr_t registered = tqSetup::registerTranslations(intptr_t(0));
intptr_t registerTranslations(intptr_t word);

// The table itself, count rows: the 47 texts of the wizard.
const loc::CatalogueEntry* translationTable(size_t& count);

}  // namespace tqSetup
