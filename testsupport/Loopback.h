// Loopback sockets for tests and benchmarks (no test framework needed): a
// listener on a port the system picks, a port nobody listens on, blocking
// and non-blocking connections to a loopback port, and the blocking write
// and header-block read of small servers on a thread.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <string>

namespace testsupport {

// Listens on 127.0.0.1 at a free port, stored in *port; the descriptor
// (close-on-exec), or -1 with errno set.
inline int listenOnLoopback(int backlog, int* port) {
  int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof addr;
  if (bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || listen(fd, backlog) != 0 ||
      getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
    int error = errno;
    close(fd);
    errno = error;
    return -1;
  }
  *port = ntohs(addr.sin_port);
  return fd;
}

// A connection to 127.0.0.1:port (close-on-exec) of a socket made with
// extra type flags; a connect still in progress is no failure. The
// descriptor, or -1 with errno set.
inline int dialLoopback(int port, int typeFlags) {
  int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | typeFlags, 0);
  if (fd < 0) return -1;
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(uint16_t(port));
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 && errno != EINPROGRESS) {
    int error = errno;
    close(fd);
    errno = error;
    return -1;
  }
  return fd;
}

// A blocking connection to 127.0.0.1:port (close-on-exec), or -1 with errno
// set.
inline int connectToLoopback(int port) { return dialLoopback(port, 0); }

// A loopback port nobody listens on: a free one, taken and given back.
inline int unusedLoopbackPort() {
  int port = 0;
  int fd = listenOnLoopback(1, &port);
  if (fd >= 0) close(fd);
  return port;
}

// A non-blocking connection to 127.0.0.1:port begun (close-on-exec); the
// descriptor, or -1 with errno set when the system refused at once.
inline int startConnectToLoopback(int port) { return dialLoopback(port, SOCK_NONBLOCK); }

// Writes all n bytes; false when the descriptor fails first.
inline bool writeAll(int fd, const char* p, size_t n) {
  while (n > 0) {
    ssize_t k = write(fd, p, n);
    if (k <= 0) return false;
    p += k;
    n -= size_t(k);
  }
  return true;
}

// Reads from fd into buffer until it holds a header block ending in an empty
// line, then moves that block (with the empty line) into block. Waits in
// steps of 50 ms; false once stop is set or the peer ended or failed.
inline bool readHeaderBlock(int fd, std::string& buffer, std::string& block,
                            const std::atomic<bool>& stop) {
  size_t end;
  while ((end = buffer.find("\r\n\r\n")) == std::string::npos) {
    pollfd p = {fd, POLLIN, 0};
    if (stop) return false;
    if (poll(&p, 1, 50) <= 0) continue;
    char chunk[4096];
    ssize_t n = read(fd, chunk, sizeof chunk);
    if (n <= 0) return false;
    buffer.append(chunk, size_t(n));
  }
  block = buffer.substr(0, end + 4);
  buffer.erase(0, end + 4);
  return true;
}

}  // namespace testsupport
