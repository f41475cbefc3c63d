// For the fuzz targets of proxy answers: the answer on one end of a socket
// pair whose other end has sent it and shut its writing, a password prompt
// that answers at once, and the count of the connector's results.
#pragma once

#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>

#include "fuzz/FuzzCheck.h"
#include "tqcore/base/io/Io.h"
#include "tqcore/base/io/ProxyError.h"
#include "tqcore/base/io/ProxyFetcher.h"
#include "tqcore/base/io/SocketUtil.h"

namespace fuzz {

// The proxy's answer, already sent: the connector reads it from
// connectorEnd() (hand that to an io::FdIo, which owns it then).
class ProxyAnswer {
public:
  ProxyAnswer(const uint8_t* data, size_t size) {
    os::makeSocketPair(fds_);
    if (write(fds_[1], data, size) != ssize_t(size))
      abort();
    shutdown(fds_[1], SHUT_WR);
  }
  ~ProxyAnswer() { close(fds_[1]); }
  ProxyAnswer(const ProxyAnswer&) = delete;
  ProxyAnswer& operator=(const ProxyAnswer&) = delete;
  int connectorEnd() const { return fds_[0]; }

private:
  int fds_[2];
};

struct InstantPrompt : io::ProxyPasswdPrompt {
  void askCredentials(const char*, Callback* cb) override { cb->setCredentials("user", "pw"); }
  void withdraw(Callback*) override {}
};

// Counts the connector's results; a connection is shut down at once. With
// onlyProxyErrors every failure must be an io::ProxyError.
struct ConnectResults : io::IoConnected {
  explicit ConnectResults(bool onlyProxyErrors) : onlyProxyErrors(onlyProxyErrors) {}
  void ioConnected(io::IoConnector&, io::Io* io) override {
    ++reports;
    io->shutdown(false, false);
  }
  void ioConnectFailed(io::IoConnector&, const plat::Exception& e) override {
    ++reports;
    if (onlyProxyErrors)
      FUZZ_CHECK(dynamic_cast<const io::ProxyError*>(&e) != nullptr);
  }
  const bool onlyProxyErrors;
  int reports = 0;
};

}  // namespace fuzz
