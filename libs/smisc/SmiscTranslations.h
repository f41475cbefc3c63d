// The "smisc_" message catalogue: the server's shared user-interface texts
// (183 keys). This program looks up one of them, the settings page's
// "smisc_ploxaauthuserdlg_info_too_short".
#pragma once

#include <cstdint>

namespace smisc {

// Registers the catalogue with loc::Localize on the first call only;
// returns word unchanged, for a static initialiser.
intptr_t registerTranslations(intptr_t word = 0);

}  // namespace smisc
