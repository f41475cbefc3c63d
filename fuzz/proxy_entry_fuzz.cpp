// Proxy entries as a proxy-settings fetcher hands them over: no crash; an
// entry that parses names its proxy as "host:port" text that splits again
// into a host and a port in range.
#include <cstdint>
#include <string>

#include "fuzz/FuzzCheck.h"
#include "tqcore/base/io/EndpointName.h"
#include "tqcore/base/io/ProxyFetcherConnector.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  io::ProxyCredentials credentials;
  credentials.user.assign("settings-user");
  io::ProxySelection choice;
  try {
    io::parseProxyEntry(text.c_str(), credentials, choice);
  } catch (const io::EndpointInvalid&) {
    return 0;
  }
  if (choice.type == io::ProxySelection::Http || choice.type == io::ProxySelection::Socks5) {
    plat::String host;
    int port = -1;
    io::parseEndpointName(choice.proxyName.str(), host, &port);
    FUZZ_CHECK(port >= 1 && port <= 65535);
  }
  return 0;
}
