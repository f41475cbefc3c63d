// The answers a SOCKS5 proxy sends, fed to the connector over a socket
// pair: no crash, and exactly one result (a connection or a proxy error).
// The connector always has credentials to offer, so no answer makes it
// connect anywhere else.
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>

#include "fuzz/FuzzCheck.h"
#include "tqcore/base/io/FdIo.h"
#include "tqcore/base/io/FdSelectManager.h"
#include "tqcore/base/io/ProxyTcpConnector.h"
#include "tqcore/base/io/SocketUtil.h"

namespace {

struct Prompt : io::ProxyPasswdPrompt {
  void askCredentials(const char*, Callback* cb) override { cb->setCredentials("user", "pw"); }
  void withdraw(Callback*) override {}
};

struct Result : io::IoConnected {
  void ioConnected(io::IoConnector&, io::Io* io) override {
    ++reports;
    io->shutdown(false, false);
  }
  void ioConnectFailed(io::IoConnector&, const plat::Exception& e) override {
    ++reports;
    FUZZ_CHECK(dynamic_cast<const io::ProxyError*>(&e) != nullptr);
  }
  int reports = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > 2048)
    return 0;
  io::FdSelectManager manager;
  int fds[2];
  os::makeSocketPair(fds);
  if (write(fds[1], data + 1, size - 1) != ssize_t(size - 1))
    abort();
  shutdown(fds[1], SHUT_WR);

  Prompt prompt;
  bool usePrompt = data[0] & 1;
  const char* target = (data[0] & 2) ? "::1" : (data[0] & 4) ? "192.0.2.1" : "host.example";
  Result result;
  {
    io::Socks5Connector connector(target, 443, "127.0.0.1:1080", new io::FdIo(fds[0]),
                                  usePrompt ? &prompt : nullptr);
    if (!usePrompt)
      connector.setUserPassword("u", "p");
    connector.start(&result);
    for (int i = 0; i < 50 && result.reports == 0; ++i)
      manager.processEvents(0);
    FUZZ_CHECK(result.reports == 1);
  }
  close(fds[1]);
  return 0;
}
