// System proxy settings of any text, read as a settings file and as the
// proxy environment: no crash, and the decision for a destination is always
// direct, an HTTP proxy, a SOCKS proxy or a PAC run.
// fuzz-link: http CFNetwork
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <string>

#include "CFNetwork/CFNetworkStandIn.h"
#include "fuzz/FuzzCheck.h"
#include "tqcore/base/http/MacProxySettings.h"

namespace {

struct Answer : io::ProxyFetcherCallback {
  std::string uri;
  void proxiesFetched(io::ProxyFetcher*, const char* proxyUri, const io::ProxyCredentials&) override {
    uri = proxyUri;
  }
  void proxyFetchFailed(io::ProxyFetcher*, const plat::Exception&) override { uri = "<failed>"; }
};

void decide(CFDictionaryRef dict, const char* host, int port) {
  CFNetworkStandInSetSystemProxySettings(dict);
  http::ProxyTarget target;
  target.host.assign(host);
  target.port = port;
  std::unique_ptr<io::ProxyFetcher> f;
  try {
    f.reset(http::MacProxySettings::makeSystemFetcher(target, io::ProxyCredentials()));
  } catch (const plat::Exception&) {
    CFNetworkStandInSetSystemProxySettings(nullptr);
    return;
  }
  CFNetworkStandInSetSystemProxySettings(nullptr);
  FUZZ_CHECK(f != nullptr);
  if (dynamic_cast<http::MacProxySettings::PacFetcher*>(f.get())) return;
  Answer a;
  f->fetch(&a);
  FUZZ_CHECK(a.uri == "direct://" || a.uri.compare(0, 7, "http://") == 0 ||
             a.uri.compare(0, 8, "socks://") == 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  CFDictionaryRef fromFile = CFNetworkStandInCopySettingsFromText(text.c_str());
  decide(fromFile, "host.example", 443);
  decide(fromFile, "10.1.2.3", 80);
  CFRelease(fromFile);

  // The same text as environment values, one per line.
  std::map<std::string, std::string> env;
  const char* names[] = {"http_proxy", "HTTPS_PROXY", "all_proxy", "no_proxy"};
  size_t start = 0;
  for (const char* name : names) {
    size_t nl = text.find('\n', start);
    env[name] = text.substr(start, nl == std::string::npos ? std::string::npos : nl - start);
    if (nl == std::string::npos) break;
    start = nl + 1;
  }
  CFDictionaryRef fromEnv = CFNetworkStandInCopySettingsFromEnvironment([&](const char* n) {
    auto it = env.find(n);
    return it == env.end() ? nullptr : it->second.c_str();
  });
  decide(fromEnv, "intranet", 8080);
  CFRelease(fromEnv);
  return 0;
}
