#include "tqcore/base/io/FdHandler.h"

#include <unistd.h>

#include "tqcore/base/plat/Select.h"

namespace io {

FdHandler::~FdHandler() {
  if (ownsFd && fd >= 0)
    close(fd);
  fd = -1;
}

bool waitFd(const FdHandler& handler, int timeoutMs) {
  return waitFd(handler.fd, timeoutMs, true, false);
}

}  // namespace io
