/*
 * Builds the hosted configuration from a vendor package given as a path, as bytes or as a package
 * already read. Each constructor first makes the VendorConfig; the path and bytes forms let it
 * fill a local package. Then finish copies the credentials, takes the client certificate and key
 * out of that package, and creates the bootstrap cache on the store and the vendor configuration.
 */
#include "libs/hosted/HostedConfig.h"

#include "tqcore/base/crypto/RandomUuid.h"

namespace hosted {

HostedConfig::HostedConfig(const char* user, const char* vendorPath, os::PersistentStore* store,
                           const char* password, const char* bearerToken,
                           const char* operationId)
    : store_(store) {
  Package package;
  vendorConfig_.reset(new VendorConfig(vendorPath, &package));
  finish(package, user, password, bearerToken, operationId);
}

HostedConfig::HostedConfig(const char* user, const plat::MBuf<unsigned char>& vendorData,
                           os::PersistentStore* store, const char* password,
                           const char* bearerToken, const char* operationId)
    : store_(store) {
  Package package;
  vendorConfig_.reset(new VendorConfig(vendorData.data(), vendorData.length(), &package));
  finish(package, user, password, bearerToken, operationId);
}

HostedConfig::HostedConfig(const char* user, const Package& vendorPackage,
                           os::PersistentStore* store, const char* password,
                           const char* bearerToken, const char* operationId)
    : store_(store), vendorConfig_(new VendorConfig(vendorPackage)) {
  finish(vendorPackage, user, password, bearerToken, operationId);
}

// The vendor configuration and bootstrap cache handles are shared, so every copy uses one cache.
// An empty password or token copies as null, which reads the same as unset.
HostedConfig::HostedConfig(const HostedConfig& other)
    : user_(other.user_),
      password_(other.password_.empty() ? nullptr : other.password_.str()),
      bearerToken_(other.bearerToken_.empty() ? nullptr : other.bearerToken_.str()),
      operationId_(other.operationId_),
      store_(other.store_),
      clientCertificate_(other.clientCertificate_),
      clientKey_(other.clientKey_),
      vendorConfig_(other.vendorConfig_),
      bootstrapCache_(other.bootstrapCache_) {}

void markSecure(const Package& package, const char* section) {
  Package::const_iterator it = package.find(section);
  // Only the wipe-on-free flag changes, never the bytes.
  if (it != package.end()) const_cast<plat::MBuf<unsigned char>&>(it->second).setSecure(true);
}

void HostedConfig::finish(const Package& package, const char* user, const char* password,
                          const char* bearerToken, const char* operationId) {
  user_.assign(user);
  password_.assign(password);
  bearerToken_.assign(bearerToken);
  // Without an identifier, a new random UUID text is used, so every configuration has one.
  if (operationId)
    operationId_.assign(operationId);
  else
    operationId_ = crypto::randomUuid().toString(true);

  Package::const_iterator cert = package.find("client.certificate");
  Package::const_iterator key = package.find("client.key");
  // Both sections are needed; either one alone leaves the certificate and key empty.
  if (cert != package.end() && key != package.end()) {
    clientCertificate_ = cert->second;
    // Copied into the buffer that is secure from the start (the package's
    // own key section was marked by the vendor configuration).
    clientKey_.assign(key->second, 0);
  }
  // Comes last because it takes the store and the vendor configuration set above.
  bootstrapCache_.reset(new BootstrapCache(store_, vendorConfig_.get()));
}

}  // namespace hosted
