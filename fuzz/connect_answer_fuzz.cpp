// The answers an HTTP proxy sends to CONNECT, fed to the connector over a
// socket pair: no crash, and exactly one result (a connection or a proxy
// error). The first byte chooses stored credentials or a prompt that
// answers at once; a reconnect after "Connection: close" goes to a closed
// port and fails.
// fuzz-link: http
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>

#include "fuzz/FuzzCheck.h"
#include "tqcore/base/http/HttpConnectConnector.h"
#include "tqcore/base/io/FdIo.h"
#include "tqcore/base/io/FdSelectManager.h"
#include "tqcore/base/io/SocketUtil.h"
#include "tqcore/base/os/AppInfo.h"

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
  void ioConnectFailed(io::IoConnector&, const plat::Exception&) override { ++reports; }
  int reports = 0;
};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  os::AppInfo::setApp("ploxaconnectsetup");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > 4096)
    return 0;
  io::FdSelectManager manager;
  int fds[2];
  os::makeSocketPair(fds);
  if (write(fds[1], data + 1, size - 1) != ssize_t(size - 1))
    abort();
  shutdown(fds[1], SHUT_WR);

  Prompt prompt;
  bool usePrompt = data[0] & 1;
  Result result;
  {
    http::HttpConnectConnector connector("host.example", 443, "127.0.0.1:1",
                                         new io::FdIo(fds[0]), usePrompt ? &prompt : nullptr);
    if (!usePrompt)
      connector.setUserPassword("u", "p");
    connector.start(&result);
    for (int i = 0; i < 500 && result.reports == 0; ++i)
      manager.processEvents(i < 20 ? 0 : 10);
    FUZZ_CHECK(result.reports == 1);
  }
  close(fds[1]);
  return 0;
}
