// The bootstrap cache as read from disk: the input is "BootstrapCache.pkg"
// in a store held in memory, read under a vendor configuration whose
// certificate is made once with the openssl command line. Reading never
// throws; a file that is refused is erased and leaves an empty cache.
// fuzz-link: hosted ssl
#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>
#include <string>

#include "fuzz/FuzzCheck.h"
#include "libs/hosted/BootstrapCache.h"
#include "libs/hosted/HostedException.h"
#include "libs/hosted/VendorConfig.h"
#include "libs/hosted/testdata/CloudConfigGen.h"
#include "tqcore/base/os/PersistentStore.h"

namespace {

class MemoryStore : public os::PersistentStore {
public:
  bool read(const char* name, plat::MBuf<unsigned char>& buffer) override {
    auto it = files.find(name);
    if (it == files.end()) {
      buffer.assign(nullptr, 0);
      return false;
    }
    buffer.assign(reinterpret_cast<const unsigned char*>(it->second.data()), int(it->second.size()));
    return true;
  }
  void write(const char* name, const void* data, size_t length) override {
    files[name].assign(static_cast<const char*>(data), length);
  }
  void remove(const char* name) override { files.erase(name); }
  std::map<std::string, std::string> files;
};

std::unique_ptr<hosted::VendorConfig> vendor;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  FILE* p = popen("openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:P-256 -nodes "
                  "-keyout /dev/null -subj /CN=fuzz -days 2 2>/dev/null",
                  "r");
  std::string pem;
  char buf[4096];
  size_t n;
  while (p && (n = fread(buf, 1, sizeof buf, p)) > 0) pem.append(buf, n);
  if (p) pclose(p);
  hosted::test::CloudConfigContents contents;
  contents.certificates = {pem};
  plat::MBuf<unsigned char> pkg = hosted::test::makeCloudConfigPkg(contents);
  vendor.reset(new hosted::VendorConfig(pkg.data(), pkg.length()));
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 1 << 16) return 0;
  MemoryStore store;
  store.write(hosted::BootstrapCache::FileName, data, size);
  hosted::BootstrapCache cache(&store, vendor.get());
  bool kept = store.files.count(hosted::BootstrapCache::FileName) != 0;
  FUZZ_CHECK(kept == bool(cache.config()));
  if (!kept) {
    FUZZ_CHECK(!cache.isValid());
    FUZZ_CHECK(cache.expiryTime() == 0 && cache.preferUntil() == 0);
  } else {
    FUZZ_CHECK(cache.config()->isSigned());
  }
  return 0;
}
