// The named-pipe launch: the parent listens on a private local socket and
// the launched child connects back by path, proving that it reached the
// right listener by checking a hash of the secret the parent sends first.
// os::LaunchPipeListener is the parent's listening end;
// os::LaunchWithNamedPipe starts the child and hands over the connection.
#pragma once

#include <sys/types.h>

#include <memory>

#include "tqcore/base/io/Io.h"
#include "tqcore/base/io/IoPtr.h"
#include "tqcore/base/os/LaunchProcess.h"
#include "tqcore/base/os/LaunchWithPipe.h"
#include "tqcore/base/plat/Timer.h"

namespace plat {
class BoolParameter;
}

namespace os {

class NamedPipeListener;

class LaunchPipeListener : public io::IoAcceptor {
public:
  // The "_lppDebug" setting: the child writes a debug log.
  static plat::BoolParameter& lppDebug();

  // Draws a socket number and a 32-byte secret, extends cfg's arguments
  // ("-lppDebug" when set, "-hash" and the SHA-256 of the secret in
  // hexadecimal, "-fork" when elevated, the socket path, then the trailing
  // arguments, which are emptied) and listens on the path. With cb, each
  // accepted connection goes to cb->launched.
  LaunchPipeListener(LaunchProcess::Config& cfg, LaunchWithPipeCallback* cb);
  ~LaunchPipeListener() override;

  // The only peer given the secret: a process of the expected user (root
  // when elevated, else cfg.uid or this process's user) and, once known,
  // with this process id.
  void setExpectedPid(pid_t pid) { expectedPid_ = pid; }

  // A connection from the listener: refused peers are closed (the listener
  // goes on); an accepted one gets the secret and goes to the callback,
  // empty when sending failed.
  void accept(io::Io* io) override;
  // Takes one pending connection and sends the secret. Nothing pending
  // throws LaunchFailed "Launch failed: acceptIo() failed for <program>";
  // a refused peer gives an empty holder.
  io::IoPtr acceptIo();

  // The listening descriptor, to wait on.
  int listenFd() const;
  const char* path() const { return path_.str(); }

private:
  bool peerAllowed(io::Io* io);
  // Writes and flushes the secret; false (logged, connection shut down)
  // on failure.
  bool sendSecret(io::Io* io);

  LaunchWithPipeCallback* callback_;
  std::unique_ptr<NamedPipeListener> listener_;
  plat::String path_;
  plat::String program_;
  unsigned char secret_[32];
  uid_t expectedUid_;
  pid_t expectedPid_ = -1;
};

class LaunchWithNamedPipe : public plat::Timer::Callback, public LaunchWithPipeCallback {
public:
  explicit LaunchWithNamedPipe(const LaunchProcess::Config& cfg);
  ~LaunchWithNamedPipe() override;

  // Starts the child and later hands the connection (or an empty holder
  // when the child failed or ended without connecting) to cb->launched,
  // once, from the loop.
  void start(LaunchWithPipeCallback* cb);
  // For an elevated configuration (fatal assertion otherwise): starts the
  // child and waits for its connection. Throws ElevateCancelled when the
  // start failed, LaunchFailed when the child failed or did not connect
  // within 5 seconds of ending with 0.
  io::IoPtr launchSync();

  bool handleTimeout(plat::Timer* timer) override;
  void launched(io::IoPtr& io) override;

private:
  bool launch(bool async);
  void report();

  LaunchProcess::Config cfg_;
  LaunchWithPipeCallback* callback_ = nullptr;
  std::unique_ptr<LaunchPipeListener> lpl_;
  std::unique_ptr<LaunchProcess> process_;
  io::IoPtr io_;
  plat::Timer timer_;
};

}  // namespace os
