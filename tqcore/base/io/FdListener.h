// io::FdListener: the base of listening endpoints. It watches a listening
// descriptor through the thread's io::FdManager, accepts connections
// through acceptConnection (supplied by the subclass), marks each one
// "incoming" and hands it to an io::IoAcceptor. When the process runs out
// of descriptors it backs off for 100 ms instead of spinning. The local
// named-pipe listener derives from it.
#pragma once

#include "tqcore/base/io/FdHandler.h"
#include "tqcore/base/plat/Timer.h"

namespace io {

class FdManager;
class Io;
class IoAcceptor;

// A listening endpoint: the acceptor receives its connections; none makes
// it inactive.
class Listener {
public:
  virtual void setAcceptor(IoAcceptor* acceptor) = 0;
  virtual ~Listener() {}
};

class FdListener : public Listener, public plat::Timer::Callback, public FdHandler {
public:
  // Takes the listening descriptor (closed with the listener) and prepares
  // sockets for the process.
  explicit FdListener(int fd);
  // setAcceptor(none), then the descriptor is closed.
  ~FdListener() override;

  // Stores the acceptor; with one the listener is registered with the
  // thread's manager (none: fatal assertion "fdMgr") and its descriptor
  // made non-blocking, without one it leaves the manager and the pause.
  // Nothing happens when both the old and the new acceptor are none.
  void setAcceptor(IoAcceptor* acceptor) override;
  // Watches for connections or stops; enabling also accepts at once what
  // arrived meanwhile.
  void setEnabled(bool enabled);
  bool isEnabled() const { return enabled_; }
  // Disables for 100 ms, then enables again (when an acceptor is set).
  void pause();

  // Accepts one pending connection; null when none is pending. Throws on
  // failure.
  virtual Io* acceptConnection() = 0;
  // acceptConnection, then the connection marked "incoming" goes to the
  // acceptor. A failure for lack of descriptors (EMFILE, ENFILE) pauses
  // the listener; other failures are logged and pause it too, so that a
  // broken descriptor cannot make the loop spin.
  virtual void acceptAndDeliver();

  void fdReadable() override { acceptAndDeliver(); }
  // The manager is going: the listener becomes inactive.
  void fdManagerGone() override;
  bool handleTimeout(plat::Timer* timer) override;

protected:
  IoAcceptor* acceptor() const { return acceptor_; }
  FdManager* fdManager() const { return fdManager_; }
  // Applies enabled_ to the manager's interest.
  void applyInterest();

private:
  FdManager* fdManager_ = nullptr;
  IoAcceptor* acceptor_ = nullptr;
  bool enabled_ = true;
  plat::Timer pauseTimer_;
};

}  // namespace io
