// The hosted-service configuration of this installation: the credentials
// and operation identifier every hosted request carries, the optional
// client certificate and key from the vendor package, and the shared vendor
// configuration.
#pragma once

#include "libs/hosted/BootstrapCache.h"
#include "libs/hosted/Package.h"
#include "libs/hosted/VendorConfig.h"
#include "tqcore/base/plat/LinkedPtr.h"
#include "tqcore/base/plat/MBuf.h"
#include "tqcore/base/plat/String.h"

namespace os {
class PersistentStore;
}

namespace hosted {

class HostedConfig {
public:
  // The vendor configuration comes from a package file, package bytes or a
  // package already read. Every text may be null; without an operation
  // identifier a random version-4 UUID text is made. store (not owned) may
  // be null.
  HostedConfig(const char* user, const char* vendorPath, os::PersistentStore* store,
               const char* password, const char* bearerToken, const char* operationId);
  HostedConfig(const char* user, const plat::MBuf<unsigned char>& vendorData,
               os::PersistentStore* store, const char* password, const char* bearerToken,
               const char* operationId);
  HostedConfig(const char* user, const Package& vendorPackage, os::PersistentStore* store,
               const char* password, const char* bearerToken, const char* operationId);
  // Copies the texts and buffers and shares the vendor configuration.
  HostedConfig(const HostedConfig& other);
  HostedConfig& operator=(const HostedConfig&) = delete;

  // Null when not set.
  const char* user() const { return user_.isNull() ? nullptr : user_.str(); }
  const char* password() const { return password_.empty() ? nullptr : password_.str(); }
  const char* bearerToken() const { return bearerToken_.empty() ? nullptr : bearerToken_.str(); }
  const char* operationId() const { return operationId_.str(); }
  os::PersistentStore* store() const { return store_; }
  const plat::MBuf<unsigned char>& clientCertificate() const { return clientCertificate_; }
  const plat::MBuf<unsigned char>& clientKey() const { return clientKey_; }
  VendorConfig& vendorConfig() const { return *vendorConfig_; }
  const plat::LinkedPtr<VendorConfig>& vendorConfigHandle() const { return vendorConfig_; }
  // Shared by every copy of this configuration.
  BootstrapCache* bootstrapCache() const { return bootstrapCache_.get(); }

private:
  void finish(const Package& package, const char* user, const char* password,
              const char* bearerToken, const char* operationId);

  plat::String user_;
  plat::SecureString password_;
  plat::SecureString bearerToken_;
  plat::String operationId_;
  os::PersistentStore* store_;
  plat::MBuf<unsigned char> clientCertificate_;
  // Secure whatever the package's buffer was, so that every copy is wiped
  // when freed.
  plat::MBuf<unsigned char> clientKey_{true};
  // Declared last so that it is released before the buffers are wiped.
  plat::LinkedPtr<VendorConfig> vendorConfig_;
  // Released before the vendor configuration it refers to.
  plat::LinkedPtr<BootstrapCache> bootstrapCache_;
};

// Marks a section of a package read here to be wiped when it is freed (the
// client key).
void markSecure(const Package& package, const char* section);

}  // namespace hosted
