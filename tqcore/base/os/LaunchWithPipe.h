// os::LaunchWithPipe starts a helper process with a private two-way
// channel to it, ready for io::MsgIpc: the child's descriptors 0 and 1 are
// one end of a socket pair, or, when the configuration asks for elevation
// and this process is not root, the channel of the elevated launch. The
// wizard starts its privileged helper this way.
#pragma once

#include <string>

#include "tqcore/base/io/IoPtr.h"
#include "tqcore/base/os/LaunchProcess.h"
#include "tqcore/base/plat/String.h"
#include "tqcore/base/plat/Timer.h"

namespace os {

class LaunchWithPipeCallback {
public:
  // The new connection; the callee may move it out of the holder, and what
  // it leaves is shut down after the call. An empty holder: the launch
  // failed.
  virtual void launched(io::IoPtr& io) = 0;
  virtual ~LaunchWithPipeCallback() {}
};

class LaunchWithPipe : public plat::Timer::Callback {
public:
  // Copies cfg; a detach level of 0 becomes 1 (the reaper takes the child).
  explicit LaunchWithPipe(const LaunchProcess::Config& cfg);
  // Shuts down a connection not yet handed over.
  ~LaunchWithPipe() override;

  // Starts the child now: cfg.args, then "0" (unless noPipeArg), then the
  // trailing arguments. The connection reaches cb->launched from a 0 ms
  // timer, never inside this call. Launch failures are thrown from here
  // (plat::SystemException, LaunchFailed, ElevateCancelled). A second start
  // while a connection waits for its hand-over is a fatal assertion.
  void start(LaunchWithPipeCallback* cb);

  // Synchronous forms: launch as start does, write length bytes of input
  // and close the writing side / just read, then read everything the child
  // writes until it closes the channel.
  void runWithInput(const void* data, int length);
  // The output as text, without one final newline when stripNewline.
  plat::String runForOutput(bool stripNewline);

  bool handleTimeout(plat::Timer* timer) override;

private:
  io::IoPtr launch();
  std::string readToEnd(io::IoPtr& io);

  LaunchProcess::Config cfg_;
  LaunchWithPipeCallback* callback_ = nullptr;
  plat::Timer timer_;
  io::IoPtr timerDeferredIo_;
};

}  // namespace os
