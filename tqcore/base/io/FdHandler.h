// io::FdHandler: an object that owns one descriptor and receives its
// events from the thread's io::FdManager (connections, listeners, the
// kicker pipe, the resolver's channel).
#pragma once

namespace io {

class FdHandler {
public:
  FdHandler() = default;
  // Takes fd; it is closed with the handler when ownsFd.
  explicit FdHandler(int fd, bool ownsFd = true) : fd(fd), ownsFd(ownsFd) {}
  // Closes fd when ownsFd, then sets it to -1. The handler must have left
  // its manager (unregistered) before it goes.
  virtual ~FdHandler();
  FdHandler(const FdHandler&) = delete;
  FdHandler& operator=(const FdHandler&) = delete;

  // The descriptor is readable (or at end of stream, or in error).
  virtual void fdReadable() = 0;
  // The descriptor is writable (also after a finished connect).
  virtual void fdWritable() {}
  // A non-blocking connect finished with this error number; fdWritable
  // follows.
  virtual void fdConnectError(int error) { (void) error; }
  virtual void fdNotify() {}
  // The manager is being destroyed and will not call again: forget it.
  virtual void fdManagerGone() {}

  int fd = -1;
  bool ownsFd = true;
  // A non-blocking connect is in progress, so a run-loop manager also asks
  // for the connect completion.
  bool connecting = false;
};

// Blocks until the handler's descriptor is readable; true when ready,
// false on time-out (negative: no limit). Throws as io::waitFd.
bool waitFd(const FdHandler& handler, int timeoutMs);

}  // namespace io
