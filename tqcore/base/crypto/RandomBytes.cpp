/*
 * Fills a buffer with bytes read straight from the kernel's random device. The device is opened
 * anew on each call, and UniqueFd closes it however the call ends.
 */
#include "tqcore/base/crypto/RandomBytes.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

#include "tqcore/base/plat/Exception.h"
#include "tqcore/base/plat/UniqueFd.h"

namespace os {

namespace {

int openRandomDevice() {
  const char* path = "/dev/urandom";
  int fd = open(path, O_RDONLY | O_CLOEXEC);
  // Only a missing device leads to the fallback; any other open error goes to the generic throw
  // below.
  if (fd < 0 && errno == ENOENT) {
    path = "/dev/random";
    fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0 && errno == ENOENT)
      throw plat::Exception("/dev/random not supported");
  }
  if (fd < 0)
    throw plat::SystemExceptionFmt("open(%s)", errno, path);
  return fd;
}

}  // namespace

void getRandomBytes(void* buf, size_t len) {
  plat::UniqueFd fd(openRandomDevice());
  unsigned char* p = static_cast<unsigned char*>(buf);
  while (len > 0) {
    ssize_t n = read(fd.get(), p, len);
    if (n < 0) {
      // A read cut off by a signal is retried. A short read only advances p, and the loop asks for
      // the rest.
      if (errno == EINTR)
        continue;
      throw plat::SystemException("read(random)", errno);
    }
    // Without this check, a read that returns 0 would loop forever.
    if (n == 0)
      throw plat::Exception("no bytes from read(random)");
    p += n;
    len -= static_cast<size_t>(n);
  }
}

}  // namespace os
