// FindProxyForURL answers of any text ("PROXY h:p; DIRECT"): no crash, at
// most one proxy per ';'-separated entry, and the chosen fetcher answers
// direct, an HTTP or a SOCKS proxy.
// fuzz-link: http CFNetwork
#include <algorithm>
#include <cstdint>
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
  void proxyFetchFailed(io::ProxyFetcher*, const plat::Exception&) override {}
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  if (text.find('\0') != std::string::npos) return 0;
  CFArrayRef list = CFNetworkStandInCopyProxiesFromPacAnswer(text.c_str());
  FUZZ_CHECK(CFArrayGetCount(list) <= CFIndex(std::count(text.begin(), text.end(), ';') + 1));
  try {
    std::unique_ptr<io::ProxyFetcher> f =
        http::MacProxySettings::PacFetcher::fetcherFromPacResult(list, io::ProxyCredentials());
    Answer a;
    f->fetch(&a);
    FUZZ_CHECK(a.uri == "direct://" || a.uri.compare(0, 7, "http://") == 0 ||
               a.uri.compare(0, 8, "socks://") == 0);
  } catch (const plat::Exception&) {
    CFRelease(list);
    return 0;
  }
  CFRelease(list);
  return 0;
}
