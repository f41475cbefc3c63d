/*
 * Writes buffered output to a file descriptor for the lazy buffered output stream and reports
 * every attempt to an optional callback. writeData retries interrupted writes. When the descriptor
 * is full, it waits with the time-out or returns 0 if the caller does not wait. Errors throw, or
 * are logged and counted as nothing written. shutdown half-closes the socket only once the buffer
 * is empty.
 */
#include "tqcore/base/rdr/FdOutStream.h"

#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

#include "tqcore/base/plat/Select.h"
#include "tqcore/base/plat/LogSrc.h"

namespace rdr {

namespace {
plat::LogSrc& logSrc() {
  static plat::LogSrc src("FdOutStream");
  return src;
}
// Constructs the log source during static initialisation instead of on the first logged write
// error.
plat::LogSrc& registeredSrc = logSrc();
}  // namespace

FdOutStream::FdOutStream(int fd_, int maxBufferSize)
    : BufferedLazyOutStream(-1, maxBufferSize), fd(fd_), callback(nullptr) {}

FdOutStream::~FdOutStream() {
  try {
    // Makes one last attempt that does not wait. Any plat::Exception is swallowed, so the
    // destructor does not throw.
    if (fd >= 0) writeBuffered(false);
  } catch (plat::Exception&) {
  }
}

int FdOutStream::writeData(const uint8_t* data, int len, bool wait) {
  int result = 0;
  for (;;) {
    ssize_t n = ::write(fd, data, size_t(len));
    if (n >= 0) {
      result = int(n);
      break;
    }
    if (errno == EINTR) continue;
    if (errno == EAGAIN || errno == EWOULDBLOCK) {
      // A caller that does not wait gets 0 bytes written.
      if (!wait) break;
      if (!io::waitFd(fd, timeoutMs, false, true)) throw plat::TimedOut("Timed out");
      continue;
    }
    plat::SystemException e("write", errno);
    // A write error while waiting, or with error throwing on, is thrown. Otherwise it is logged at
    // debug level and reported as 0 bytes, like a write that would block.
    if (wait || throwsErrors()) throw e;
    logSrc().debug("%s", e.str());
    break;
  }
  // The callback hears about every attempt, and blocked is true exactly when the result is 0.
  if (callback) callback->outputBlocked(this, result == 0);
  return result;
}

bool FdOutStream::shutdown() {
  // With bytes still pending there is no half-close, yet true is still returned and the callback
  // still hears of it.
  if (bufferedBytes() == 0 && ::shutdown(fd, SHUT_WR) < 0)
    throw plat::SystemException("shutdown(SHUT_WR)", errno);
  if (callback) callback->shutdownWrite(this);
  return true;
}

}  // namespace rdr
