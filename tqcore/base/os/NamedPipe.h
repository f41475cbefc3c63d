// Local named endpoints: stream sockets that processes of one user (or
// root and a chosen user) meet at, in a private per-user directory under
// "/tmp" ("/tmp/.<path component>-<user>"). os::UnixIo is the connection
// over such a socket, os::NamedPipeListener (NamedPipeListener.h) listens
// on one. The single-instance channel, the server control channel client,
// the automation server and the launch pipe name their endpoints this way.
#pragma once

#include <sys/types.h>

#include "tqcore/base/io/FdIo.h"
#include "tqcore/base/plat/String.h"
#include "tqcore/base/plat/UniqueFd.h"

namespace plat {
class IntParameter;
}

namespace os {

// The private directory "/tmp/.<path component>-<user>". Without a user
// it is this process's effective uid, and the directory is made private to
// it: created with mode 0700, or, when it exists, accepted only when it is
// a real directory (not a link) owned by the effective user, whose group
// and other permissions are then cleared. Anything else throws
// plat::Exception "Refusing temporary directory %s" and the directory is
// never used.
plat::String getTempDir(const char* user = nullptr);

// Creates dir with mode 0700 (given to owner when that is not this
// process's user), or accepts an existing one only when it is a real
// directory (not a link) owned by owner, clearing its group and other bits
// through the opened descriptor. Anything else throws plat::Exception
// "Refusing temporary directory %s".
void makePrivateDir(const char* dir, uid_t owner);
// The same, keeping the opened directory (close-on-exec): every later step
// inside it goes through this descriptor, so that renaming the directory
// or putting a link in its place cannot redirect it.
plat::UniqueFd openPrivateDir(const char* dir, uid_t owner);

// The path of endpoint name: the temporary directory of user, "/", app (or
// the application name), ".", name; then ".<pid>" when index > 0 or pid is
// not 0 (pid -1: this process), then ".<index>" when index >= 0.
plat::String getNamedPipePath(const char* name, const char* user = nullptr,
                              const char* app = nullptr, long long pid = 0, int index = -1);

// The longest usable local socket path, in bytes.
int maxNamedPipePath();

// Whether something listens on path: a connect that succeeds (or, for a
// stream socket, would block) means bound; ENOENT, EDESTADDRREQ and
// ECONNREFUSED mean not; anything else throws plat::SystemException.
bool isNamedPipeBound(const char* path, bool datagram = false);

// Removes the socket files nobody listens on: in this user's temporary
// directory or, as root, in every "/tmp/.<path component>-*" directory
// whose name's user owns it (or root does) and that no one else can write.
// Only files whose name is "<app>.<name>[...]" with the given app and name
// (either may be null: any) are considered; files whose test fails are
// left alone. Entries are removed relative to the opened directory.
void removeStaleNamedPipes(const char* name, const char* app = nullptr);

// The effective user and group of the process at the other end of the local
// stream socket fd: the one that listened, or that made the pair.
struct PeerCred {
  uid_t uid;
  gid_t gid;
};
// Throws plat::SystemException "getPeerCred" when fd is no local socket.
PeerCred getPeerCred(int fd);

// Dials the stream socket at path without waiting for room in its
// listener's queue: a listener that does not accept fails at once
// (plat::SystemException "connect", EAGAIN) instead of holding the caller.
// Returns the connected descriptor, close-on-exec.
plat::UniqueFd dialNamedPipeNoWait(const char* path);

// The connection over a local stream socket: dialled by path (fd < 0) or
// adopted (an accepted or inherited descriptor). Its transport is private
// ("secureTransport").
class UnixIo : public io::FdIo {
public:
  // fd < 0 dials path: a path too long throws plat::SystemException
  // "UnixIo" with ENAMETOOLONG, then "socket" or "connect" failures.
  // Otherwise adopts fd; path (may be null) only names it.
  UnixIo(const char* path, int fd = -1, bool datagram = false);

  // The effective uid of the process at the other end (SO_PEERCRED);
  // plat::SystemException "getPeerEuid" on failure.
  uid_t getPeerEuid();

  // "<unix-client-/path-uid-501>", "<unix-server-anon-uid-0>".
  plat::String displayName() override;
  // "[unix:/path]" with each path component escaped, or "".
  plat::String peerEndpoint() override;

private:
  static int dial(const char* path, bool datagram);

  plat::String path_;
  bool client_;
  plat::String name_;
};

// Refuses a connection unless it is an os::UnixIo whose peer runs as
// expected: plat::Exception "namedPipeCredCheck: uid mismatch".
void namedPipeCredCheck(io::Io* io, uid_t expected);

// A connection for an inherited descriptor (made close-on-exec): a local
// stream socket becomes an os::UnixIo without path, an IPv4 or IPv6 stream
// socket an io::TcpIo, anything else an io::FdIo.
io::Io* ioFromFd(int fd);

}  // namespace os
