// The wizard's message catalogue: the 46 "tqSetup_" texts of the pages, the
// dialog title and the application name, in German, Spanish, French,
// English and Portuguese. Every static initialiser of the setup library
// registers it, so the texts exist before any page is made.
#pragma once

#include <cstddef>
#include <cstdint>

#include "tqcore/base/loc/Catalogue.h"

namespace tqSetup {

// Adds the table to loc::Localize on the first call of the process only;
// every call counts. word is handed back, so that a static initialiser can
// call it.
intptr_t registerTranslations(intptr_t word = 0);

// How often registerTranslations has been called (for tests: a second call
// adds nothing).
int translationRegistrationCalls();

// The table itself, count rows.
const loc::CatalogueEntry* setupTextTable(size_t& count);

}  // namespace tqSetup
