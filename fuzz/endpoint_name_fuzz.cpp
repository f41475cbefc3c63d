// Endpoint names of any text, with and without a default port and offset
// range: no crash, a parsed port lies in 1..65535, and a parsed host and
// port written out again parse back to the same host and port.
#include <cstdint>
#include <cstring>
#include <string>

#include "fuzz/FuzzCheck.h"
#include "tqcore/base/io/EndpointName.h"

namespace {

void roundTrip(const char* text, int defaultPort, int range) {
  plat::String host;
  int port = 0;
  try {
    io::parseEndpointName(text, host, &port, defaultPort, range);
  } catch (const io::EndpointInvalid&) {
    return;
  }
  FUZZ_CHECK(port >= 1 && port <= 65535);
  FUZZ_CHECK(!host.empty());
  plat::String bare = io::unbracketHost(host.str());
  plat::String written = io::formatEndpointName(bare.str(), port, defaultPort, range);
  plat::String host2;
  int port2 = 0;
  io::parseEndpointName(written.str(), host2, &port2, defaultPort, range);
  FUZZ_CHECK(port2 == port);
  plat::String bare2 = io::unbracketHost(host2.str());
  FUZZ_CHECK(strcmp(bare.str(), bare2.str()) == 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  roundTrip(text.c_str(), -1, 0);
  roundTrip(text.c_str(), 5900, 100);
  roundTrip(text.c_str(), 443, 0);
  plat::String host;
  try {
    io::parseEndpointName(text.c_str(), host, nullptr, -1, 0);
  } catch (const io::EndpointInvalid&) {
  }
  try {
    io::unbracketHost(text.c_str());
  } catch (const io::EndpointInvalid&) {
  }
  try {
    FUZZ_CHECK(!io::canonicalEndpointName(text.c_str(), 443).empty());
  } catch (const io::EndpointInvalid&) {
  }
  io::escapeEndpointText(text.c_str());
  return 0;
}
