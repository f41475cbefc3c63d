// Random bytes straight from the kernel; they seed the process-wide random
// stream of the crypto layer, which every other user reads instead.
#pragma once

#include <cstddef>

namespace os {

// Fills buf with len bytes from "/dev/urandom" ("/dev/random" when that does
// not exist). Throws plat::Exception "/dev/random not supported" when neither
// exists, plat::SystemExceptionFmt "open(%s)" for other open errors,
// plat::Exception "no bytes from read(random)" when a read gives nothing and
// plat::SystemException "read(random)" on read errors. len 0 only opens.
void getRandomBytes(void* buf, size_t len);

}  // namespace os
