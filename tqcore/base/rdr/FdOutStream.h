// rdr::FdOutStream: the buffered output stream over a file descriptor, with
// lazy (non-blocking) writing and a callback that learns when output is
// blocked and when the stream is shut down.
#pragma once

#include "tqcore/base/plat/UniqueFd.h"
#include "tqcore/base/rdr/BufferedOutStream.h"

namespace rdr {

class FdOutStream : public BufferedLazyOutStream {
public:
  class Callback {
  public:
    // After every write attempt; blocked is true when nothing was written.
    virtual void outputBlocked(FdOutStream* stream, bool blocked) = 0;
    // When the stream is shut down.
    virtual void shutdownWrite(FdOutStream* stream) = 0;
    virtual ~Callback() {}
  };

  // Default buffer size; maxBufferSize negative means "MaxOutBufferSize".
  // No callback; fd is not owned.
  explicit FdOutStream(int fd, int maxBufferSize = -1);
  // Tries once more to write pending data without waiting (errors are
  // ignored), then closes an owned descriptor.
  ~FdOutStream() override;

  // With nothing pending: shutdown(fd, SHUT_WR) (failure throws
  // plat::SystemException "shutdown(SHUT_WR)"). Then tells the callback.
  // With bytes pending the half-close is left to the callback's owner.
  bool shutdown() override;

  int getFd() const { return fd; }
  // Whether the stream closes fd when it goes.
  void setOwnsFd(bool flag) {
    if (!flag) ownedFd.release();
    else if (!ownedFd && fd >= 0) ownedFd.reset(fd);
  }
  void setCallback(Callback* cb) { callback = cb; }

protected:
  int writeData(const uint8_t* data, int len, bool wait) override;

  int fd;
  // Holds fd when the stream owns it, else empty.
  plat::UniqueFd ownedFd;
  Callback* callback;
};

}  // namespace rdr
