// Random pass phrases for the wizard's settings page: words of the word
// encoding (plat::bytesToWords) drawn from the process-wide random stream,
// each capitalised, joined by a separator ("Academy-Actor-Brazil-Comet").
#pragma once

#include "tqcore/base/plat/String.h"

namespace tqutil {

// words random words, each with its first letter upper-cased, joined by
// separator (null: none). Every buffer that held the phrase or its words is
// zeroed before it is freed. 0 words give "". A negative count or one above
// 4096 throws plat::Exception "Invalid number of pass phrase words: %d".
plat::SecureString generatePassphrase(int words, const char* separator);

}  // namespace tqutil
