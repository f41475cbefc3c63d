// os::NamedPipeListener: listens on a local named endpoint (NamedPipe.h)
// and keeps its socket file alive: every "_UnixSocketRefreshInterval"
// seconds the file's times are renewed, or, when someone removed it, the
// socket is made again at the same path.
//
// The directory is opened once per socket and every step inside it (bind,
// chown, chmod, times, unlink) goes through that descriptor and touches
// the socket file only while it is still the one bound (same device and
// inode, no other link). So a root listener for a user, whose directory
// that user owns, never acts on a name the user swapped for a link. In
// such a directory the socket is bound through "/proc/self/fd/<dir>/<name>",
// which is then the address a client's getpeername shows.
#pragma once

#include <sys/types.h>

#include <string>

#include "tqcore/base/io/FdListener.h"
#include "tqcore/base/plat/String.h"
#include "tqcore/base/plat/Timer.h"
#include "tqcore/base/plat/UniqueFd.h"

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
  // made; then the failing call's name. A socket file that is not the one
  // just bound by the time it is checked throws plat::Exception "Refusing
  // socket file %s".
  explicit NamedPipeListener(const Options& options);
  // Removes the socket file when it is still the one bound.
  ~NamedPipeListener() override;

  // One pending connection as a server os::UnixIo, or null.
  io::Io* acceptIo();
  io::Io* acceptConnection() override { return acceptIo(); }
  bool handleTimeout(plat::Timer* timer) override;

  const char* getPath() const { return options_.path; }

private:
  // A bound socket, the directory it was bound in and its file's identity.
  struct Socket {
    plat::UniqueFd fd;
    plat::UniqueFd dir;
    dev_t dev = 0;
    ino_t ino = 0;
  };

  NamedPipeListener(const Options& options, Socket socket);
  static Socket createSocket(const Options& options, bool checkBound);
  // The socket file opened without following it (O_PATH), or empty when
  // the name no longer holds the socket bound.
  plat::UniqueFd openOwnFile() const;
  void refresh();

  plat::String pathCopy_;
  Options options_;
  std::string name_;  // the last component of the path
  plat::UniqueFd dir_;
  dev_t dev_;
  ino_t ino_;
  plat::Timer refreshTimer_;
};

}  // namespace os
