/*
 * Supplies the raw reads for the buffered input stream over a file descriptor. readData retries
 * interrupted reads and treats a read of 0 as end of data. A read that would block returns 0 in
 * non-blocking mode; otherwise it waits for readability, up to the time-out, and tries again.
 */
#include "tqcore/base/rdr/FdInStream.h"

#include <unistd.h>

#include <cerrno>
#include <utility>

#include "tqcore/base/plat/Select.h"

namespace rdr {

FdInStream::FdInStream(int fd_, int bufferSize)
    : BufferedNonBlockableInStream(bufferSize), timeoutMs(-1), fd(fd_), timedOut(false) {
  // A new stream starts out not rewindable.
  rewindable = false;
}

FdInStream::FdInStream(FdInStream&& other) noexcept
    : BufferedNonBlockableInStream(std::move(other)), timeoutMs(other.timeoutMs), fd(other.fd),
      ownedFd(std::move(other.ownedFd)), timedOut(other.timedOut) {
  // The moved-from stream reports -1 from getFd, and its own ownedFd is empty after the move.
  other.fd = -1;
}

FdInStream::~FdInStream() {}

int FdInStream::readData(uint8_t* buffer, int maxLen) {
  // The owner's expired timer wins over any data that may be waiting on the descriptor.
  if (timedOut) throw plat::TimedOut("Timed out");
  for (;;) {
    ssize_t n = ::read(fd, buffer, size_t(maxLen));
    if (n > 0) return int(n);
    if (n == 0) throw EndOfStream("End of IO stream");
    if (errno == EINTR) continue;
    if (errno == EAGAIN || errno == EWOULDBLOCK) {
      // 0 tells the buffered base that nothing is available now.
      if (nonBlocking) return 0;
      if (!io::waitFd(fd, timeoutMs, true, false)) throw plat::TimedOut("Timed out");
      continue;
    }
    throw plat::SystemException("read", errno);
  }
}

}  // namespace rdr
