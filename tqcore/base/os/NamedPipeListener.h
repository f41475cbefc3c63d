// os::NamedPipeListener: listens on a local named endpoint (NamedPipe.h)
// and keeps its socket file alive: every "_UnixSocketRefreshInterval"
// seconds the file's times are renewed, or, when someone removed it, the
// socket is made again at the same path.
#pragma once

#include <sys/types.h>

#include "tqcore/base/io/FdListener.h"
#include "tqcore/base/plat/String.h"
#include "tqcore/base/plat/Timer.h"

namespace plat {
class IntParameter;
}

namespace os {

class NamedPipeListener : public io::FdListener {
public:
  struct Options {
    const char* path = nullptr;
    // The uid the socket (and a directory made for it) is given when
    // running as root; -1: none.
    int owner = -1;
    // Make the path's directory (private) when missing.
    bool createDir = true;
    // File mode 0600 instead of 0666.
    bool privateSocket = true;
    // Skip the "already bound" check.
    bool allowRebind = false;
    bool datagram = false;
  };

  // The "_UnixSocketRefreshInterval" setting (seconds, default 3600).
  static plat::IntParameter& refreshInterval();

  // Unless allowRebind, a path something listens on throws
  // plat::SystemException "name already bound" (EADDRINUSE). A path too
  // long throws "NamedPipeListener" (ENAMETOOLONG) before any socket is
  // made; then the failing call's name.
  explicit NamedPipeListener(const Options& options);
  // Removes the socket file.
  ~NamedPipeListener() override;

  // One pending connection as a server os::UnixIo, or null.
  io::Io* acceptIo();
  io::Io* acceptConnection() override { return acceptIo(); }
  bool handleTimeout(plat::Timer* timer) override;

  const char* getPath() const { return options_.path; }

private:
  static int createSocket(const Options& options, bool checkBound);
  void refresh();

  plat::String pathCopy_;
  Options options_;
  plat::Timer refreshTimer_;
};

}  // namespace os
