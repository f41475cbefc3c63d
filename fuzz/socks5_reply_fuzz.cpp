// The answers a SOCKS5 proxy sends, fed to the connector over a socket
// pair: no crash, and exactly one result (a connection or a proxy error).
// The connector always has credentials to offer, so no answer makes it
// connect anywhere else.
#include <cstdint>

#include "fuzz/ProxyAnswerFuzz.h"
#include "tqcore/base/io/FdIo.h"
#include "tqcore/base/io/FdSelectManager.h"
#include "tqcore/base/io/ProxyTcpConnector.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > 2048)
    return 0;
  io::FdSelectManager manager;
  fuzz::ProxyAnswer answer(data + 1, size - 1);
  fuzz::InstantPrompt prompt;
  bool usePrompt = data[0] & 1;
  const char* target = (data[0] & 2) ? "::1" : (data[0] & 4) ? "192.0.2.1" : "host.example";
  fuzz::ConnectResults result(true);
  io::Socks5Connector connector(target, 443, "127.0.0.1:1080", new io::FdIo(answer.connectorEnd()),
                                usePrompt ? &prompt : nullptr);
  if (!usePrompt)
    connector.setUserPassword("u", "p");
  connector.start(&result);
  for (int i = 0; i < 50 && result.reports == 0; ++i)
    manager.processEvents(0);
  FUZZ_CHECK(result.reports == 1);
  return 0;
}
