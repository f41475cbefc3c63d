// The last verified bootstrap configuration, kept on disk in
// "BootstrapCache.pkg" so that a later run can answer without the network
// while it is fresh and can prefer the server that answered last. The file
// is read once, when the cache is made; nothing here throws to the caller.
#pragma once

#include <cstdint>

#include "libs/hosted/BootstrapConfig.h"
#include "tqcore/base/plat/LinkedPtr.h"
#include "tqcore/base/plat/String.h"

namespace os {
class PersistentStore;
}

namespace hosted {

class VendorConfig;

class BootstrapCache {
public:
  // store (not owned) may be null: then nothing is read or written.
  // vendorConfig (not owned) must outlive the cache.
  BootstrapCache(os::PersistentStore* store, const VendorConfig* vendorConfig);
  BootstrapCache(const BootstrapCache&) = delete;
  BootstrapCache& operator=(const BootstrapCache&) = delete;

  static const char* const FileName;

  // A configuration is held and its expiry time lies ahead.
  bool isValid() const;
  // The server that produced the configuration is to be tried first.
  bool isPreferred() const;
  const plat::LinkedPtr<BootstrapConfig>& config() const { return config_; }
  // Null when none.
  const char* sourceUrl() const { return sourceUrl_.isNull() ? nullptr : sourceUrl_.str(); }
  int64_t expiryTime() const { return expiryTime_; }
  int64_t preferUntil() const { return preferUntil_; }

  // Keeps a freshly verified, signed configuration and writes the file;
  // an unsigned one changes nothing. body is the document as received.
  void update(const plat::LinkedPtr<BootstrapConfig>& config, const void* body, int length,
              const char* sourceUrl, int64_t expiryTime, int64_t preferUntil);
  // Erases the file and forgets everything.
  void clear();

  // now + span, held at the 64-bit limits.
  static int64_t addSaturated(int64_t now, int64_t span);

private:
  void read();

  int64_t expiryTime_ = 0;
  int64_t preferUntil_ = 0;
  plat::LinkedPtr<BootstrapConfig> config_;
  plat::String sourceUrl_;
  os::PersistentStore* store_;
  const VendorConfig* vendorConfig_;
};

}  // namespace hosted
