// The answers an HTTP proxy sends to CONNECT, fed to the connector over a
// socket pair: no crash, and exactly one result (a connection or a proxy
// error). The first byte chooses stored credentials or a prompt that
// answers at once; a reconnect after "Connection: close" goes to a closed
// port and fails.
// fuzz-link: http
#include <cstdint>

#include "fuzz/ProxyAnswerFuzz.h"
#include "tqcore/base/http/HttpConnectConnector.h"
#include "tqcore/base/io/FdIo.h"
#include "tqcore/base/io/FdSelectManager.h"
#include "tqcore/base/os/AppInfo.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  os::AppInfo::setApp("ploxaconnectsetup");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > 4096)
    return 0;
  io::FdSelectManager manager;
  fuzz::ProxyAnswer answer(data + 1, size - 1);
  fuzz::InstantPrompt prompt;
  bool usePrompt = data[0] & 1;
  fuzz::ConnectResults result(false);
  http::HttpConnectConnector connector("host.example", 443, "127.0.0.1:1",
                                       new io::FdIo(answer.connectorEnd()),
                                       usePrompt ? &prompt : nullptr);
  if (!usePrompt)
    connector.setUserPassword("u", "p");
  connector.start(&result);
  for (int i = 0; i < 500 && result.reports == 0; ++i)
    manager.processEvents(i < 20 ? 0 : 10);
  FUZZ_CHECK(result.reports == 1);
  return 0;
}
