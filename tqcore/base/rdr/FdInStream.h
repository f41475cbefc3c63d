// rdr::FdInStream: the buffered input stream over a file descriptor (sockets
// and pipes of connections, child-process pipes), blocking with an optional
// time-out or non-blocking; rdr::FdInStreamOwn closes its descriptor.
// Non-blocking mode and time-outs take effect on an O_NONBLOCK descriptor.
#pragma once

#include "tqcore/base/plat/UniqueFd.h"
#include "tqcore/base/rdr/BufferedInStream.h"

namespace rdr {

class FdInStream : public BufferedNonBlockableInStream {
public:
  // Does not own fd; no time-out; not rewindable until made non-blocking.
  explicit FdInStream(int fd, int bufferSize = -1);
  // Takes over buffer, descriptor, time-out and flags; other's descriptor
  // becomes -1.
  FdInStream(FdInStream&& other) noexcept;
  // Closes an owned descriptor (a failing close is ignored).
  ~FdInStream() override;

  int getFd() const { return fd; }
  // Time-out in milliseconds for blocking reads; -1 means none.
  void setTimeout(int ms) { timeoutMs = ms; }
  int getTimeout() const { return timeoutMs; }
  // Set by the owning connection when its timer expires: the next read
  // throws plat::TimedOut "Timed out".
  void setTimedOut(bool flag) { timedOut = flag; }
  bool isTimedOut() const { return timedOut; }

protected:
  // One read: end of data throws rdr::EndOfStream "End of IO stream"; in
  // non-blocking mode a read that would block returns 0, otherwise it waits
  // (plat::TimedOut "Timed out" after the time-out); other errors throw
  // plat::SystemException "read".
  int readData(uint8_t* buffer, int maxLen) override;

  int timeoutMs;
  int fd;
  // Holds fd when the stream owns it, else empty.
  plat::UniqueFd ownedFd;
  bool timedOut;
};

class FdInStreamOwn : public FdInStream {
public:
  explicit FdInStreamOwn(int fd, int bufferSize = -1) : FdInStream(fd, bufferSize) {
    ownedFd.reset(fd);
  }
};

}  // namespace rdr
