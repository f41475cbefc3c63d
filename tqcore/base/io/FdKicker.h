// io::FdKicker: a self-pipe that wakes the loop of the thread that made it
// and hands it one-byte codes. kick is safe from a signal handler and from
// any thread; the codes are read on the owning thread by the kicker's
// io::FdKickerCallback. The signal handling of os and the log destination
// that forwards records over IPC use it.
#pragma once

#include <memory>

#include "tqcore/base/io/FdHandler.h"
#include "tqcore/base/plat/UniqueFd.h"

namespace rdr {
class FdInStream;
class InStream;
}  // namespace rdr

namespace io {

class FdKicker;
class FdManager;

class FdKickerCallback {
public:
  // Bytes arrived: read the waiting codes from in. Reading past them
  // throws rdr::BlockException, which the kicker swallows (nothing is
  // lost: the stream goes back to where the call began).
  virtual void kicked(FdKicker& kicker, rdr::InStream& in) = 0;
  virtual ~FdKickerCallback() {}
};

class FdKicker : public FdHandler {
public:
  // Makes the close-on-exec, non-blocking pipe and registers its read end
  // with the calling thread's fd manager (none: fatal assertion "fdMgr").
  // callback is not owned. Throws plat::SystemException when the pipe
  // cannot be made.
  explicit FdKicker(FdKickerCallback* callback);
  // Leaves the manager (if it still exists) and closes both ends.
  ~FdKicker() override;

  // Writes the byte code into the pipe with one write call and returns its
  // result; nothing else, so that a signal handler may call it. A full pipe
  // drops the byte, which is harmless: the loop is already due to wake.
  int kick(unsigned char code) const;
  // True when bytes are buffered or waiting in the pipe.
  bool hasData();
  // False once the fd manager it registered with has gone: no loop reads
  // the codes any more.
  bool hasManager() const { return fdManager_ != nullptr; }
  // Reads and discards every waiting byte without blocking.
  void drain();

  void fdReadable() override;
  void fdManagerGone() override;

private:
  FdKickerCallback* callback_;
  FdManager* fdManager_;
  plat::UniqueFd writeFd_;
  std::unique_ptr<rdr::FdInStream> in_;
};

}  // namespace io
