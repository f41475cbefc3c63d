#include "tqcore/base/plat/UniqueFd.h"

#include <cerrno>
#include <unistd.h>

namespace plat {

void UniqueFd::reset(int fd) {
  int old = std::exchange(fd_, fd);
  if (old >= 0 && old != fd) {
    int savedErrno = errno;
    // Linux releases the descriptor even when close fails (EINTR included),
    // so it is never retried.
    ::close(old);
    errno = savedErrno;
  }
}

}  // namespace plat
