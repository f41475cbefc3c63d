// Bootstrap configurations as received from a bootstrap server: decoded and
// checked with a trust manager and a source URL, signature required or not.
// No crash; failures only as HostedException of kind Bootstrap; an accepted
// signed configuration is impossible without a trusted signer.
// fuzz-link: hosted ssl
#include <cstdint>
#include <memory>

#include "fuzz/FuzzCheck.h"
#include "libs/hosted/BootstrapConfig.h"
#include "libs/hosted/HostedException.h"
#include "tqcore/libs/ssl/SslTrustManager.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > 1 << 16) return 0;
  static std::unique_ptr<ssl::SslTrustManager> trust = ssl::SslTrustManager::create();
  static const char* const urls[] = {"https://localhost/btp/0", "http://127.0.0.1:8080/btp/1", nullptr,
                                     "no url"};
  const char* url = urls[data[0] & 3];
  bool require = data[0] & 4;
  try {
    hosted::BootstrapConfig config(data + 1, int(size - 1), trust.get(), url, require);
    FUZZ_CHECK(!config.isSigned());
    FUZZ_CHECK(!require);
    FUZZ_CHECK(config.configCount() >= 1);
    FUZZ_CHECK(config.maxBackoffSecs() <= 2147483647u);
    hosted::BootstrapConfig copy(config);
    FUZZ_CHECK(copy.parameters() == config.parameters());
  } catch (const hosted::HostedException& e) {
    FUZZ_CHECK(e.kind() == hosted::HostedException::Bootstrap);
  }
  return 0;
}
