// The pipe launch and its synchronous forms.
#include "tqcore/base/os/LaunchWithPipe.h"

#include <sys/socket.h>
#include <unistd.h>

#include "tqcore/base/io/FdIo.h"
#include "tqcore/base/os/Authorization.h"
#include "tqcore/base/plat/AssertionFail.h"
#include "tqcore/base/rdr/InStream.h"
#include "tqcore/base/rdr/OutStream.h"

namespace os {

LaunchWithPipe::LaunchWithPipe(const LaunchProcess::Config& cfg) : cfg_(cfg), timer_(this) {
  if (cfg_.dl == 0) cfg_.dl = 1;
}

LaunchWithPipe::~LaunchWithPipe() { timer_.cancel(); }

io::IoPtr LaunchWithPipe::launch() {
  // An elevated configuration in a non-root process takes the separate elevated launch. The
  // arguments below are not added on that path.
  if (cfg_.elevate && geteuid() != 0) return launchViaAewp(cfg_);
  LaunchProcess::Config cfg = cfg_;
  // "0" names descriptor 0 as the pipe to the child.
  if (!cfg.noPipeArg) cfg.args.push_back("0");
  cfg.args.insert(cfg.args.end(), cfg.trailingArgs.begin(), cfg.trailingArgs.end());
  cfg.trailingArgs.clear();
  // Destroyed at once: with detach level 1 the reaper takes the child.
  LaunchProcess process(cfg);
  // The process object is destroyed on return, while the returned connection stays open. The child
  // gets one socket end on both descriptor 0 and descriptor 1.
  return process.startWithPipeIo({0, 1});
}

void LaunchWithPipe::start(LaunchWithPipeCallback* cb) {
  PLAT_ASSERT(!timerDeferredIo_);
  callback_ = cb;
  // A launch that throws leaves timerDeferredIo_ empty and starts no timer, so no callback
  // follows.
  timerDeferredIo_ = launch();
  timer_.start(0);
}

bool LaunchWithPipe::handleTimeout(plat::Timer*) {
  io::IoPtr holder(std::move(timerDeferredIo_));
  callback_->launched(holder);
  return false;
}

std::string LaunchWithPipe::readToEnd(io::IoPtr& io) {
  std::string out;
  rdr::InStream* in = io->getInStream();
  try {
    // The text is read byte by byte until the child closes its end, which ends the loop with
    // EndOfStream.
    for (;;) out.push_back(char(in->readU8()));
  } catch (const rdr::EndOfStream&) {
  }
  return out;
}

void LaunchWithPipe::runWithInput(const void* data, int length) {
  io::IoPtr io = launch();
  rdr::OutStream* out = io->getOutStream();
  out->writeBytes(data, length);
  out->flush();
  // Half-closing the writing side lets the child see end of input while the reply is still read.
  // Only descriptor-based connections are half-closed.
  if (io::FdIo* fdIo = dynamic_cast<io::FdIo*>(io.get())) ::shutdown(fdIo->fd, SHUT_WR);
  readToEnd(io);
}

plat::String LaunchWithPipe::runForOutput(bool stripNewline) {
  io::IoPtr io = launch();
  std::string text = readToEnd(io);
  // Only one trailing newline is removed: "a\n\n" gives "a\n".
  if (stripNewline && !text.empty() && text.back() == '\n') text.pop_back();
  return plat::String(text.c_str());
}

}  // namespace os
