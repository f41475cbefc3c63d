// Proxy bypass lists of any text, for a destination on the first line:
// no crash, with and without a trailing "*" token.
// fuzz-link: http CFNetwork
#include <cstdint>
#include <cstring>
#include <string>

#include "fuzz/FuzzCheck.h"
#include "tqcore/base/http/MacProxySettings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  size_t nl = text.find('\n');
  std::string host = text.substr(0, nl);
  std::string list = nl == std::string::npos ? "" : text.substr(nl + 1);
  if (host.find('\0') != std::string::npos || list.find('\0') != std::string::npos) return 0;
  for (const std::string& l : {list, list + " *"}) {
    std::map<http::ProxyKind, http::ProxyEntry> entries;
    entries[http::ProxyKindBypass].text.assign(l.c_str());
    http::MacProxySettings settings(host.c_str(), 443, std::move(entries));
    settings.isBypassed();
  }
  return 0;
}
