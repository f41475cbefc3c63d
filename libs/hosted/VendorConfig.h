// What the system knows of the hosted service before talking to it, read
// from the vendor's package "CloudConfig.pkg": the certificates the
// service's servers and bootstrap configurations must chain to, the initial
// bootstrap configuration, the package checksum, and the product web site
// and sign-in portal links it publishes.
#pragma once

#include <memory>

#include "libs/hosted/BootstrapConfig.h"
#include "libs/hosted/Package.h"
#include "tqcore/base/plat/MBuf.h"
#include "tqcore/base/plat/String.h"

namespace ssl {
class SslTrustManager;
}

namespace hosted {

class VendorConfig {
public:
  // From the package file at path, from package bytes, or from a package
  // already read. Failures are HostedException of kind Configuration with
  // code "ConfigPkg" (a HostedException of the file or bytes forms passes
  // unchanged). The file and bytes forms hand the package they read to
  // sections when it is given, so that a caller needing other sections of
  // it (the client certificate and key) need not read it again.
  explicit VendorConfig(const char* path, Package* sections = nullptr);
  VendorConfig(const void* data, int length, Package* sections = nullptr);
  explicit VendorConfig(const Package& package);
  ~VendorConfig();
  VendorConfig(const VendorConfig&) = delete;
  VendorConfig& operator=(const VendorConfig&) = delete;

  ssl::SslTrustManager& trustManager() const { return *trustManager_; }
  const BootstrapConfig& bootstrapConfig() const { return *bootstrapConfig_; }
  const plat::MBuf<unsigned char>& checksum() const { return checksum_; }

private:
  void load(const Package& package, Package* sections);

  std::unique_ptr<ssl::SslTrustManager> trustManager_;
  std::unique_ptr<BootstrapConfig> bootstrapConfig_;
  plat::MBuf<unsigned char> checksum_;
};

// The sign-in portal of the last vendor configuration loaded ("" when it
// named none); the signing-in page's default address.
extern plat::String portalUri;

}  // namespace hosted
