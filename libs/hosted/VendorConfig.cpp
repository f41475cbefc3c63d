/*
 * Builds the vendor configuration from a package given as a file path, as bytes, or already read.
 * Each constructor hands the package to load, which fills the trust manager from the certificates
 * section and parses the bootstrap configuration section. load then publishes the product and
 * portal links and keeps the package checksum. The constructors log exceptions that are not
 * HostedException and rewrap them as Configuration errors with code "ConfigPkg".
 */
#include "libs/hosted/VendorConfig.h"

#include "libs/hosted/BedReader.h"
#include "libs/hosted/BedValue.h"
#include "libs/hosted/HostedConfig.h"
#include "libs/hosted/HostedException.h"
#include "tqcore/base/plat/ConfigParameter.h"
#include "tqcore/base/plat/Configuration.h"
#include "tqcore/base/plat/LogSrc.h"
#include "tqcore/libs/ssl/SslCertificate.h"
#include "tqcore/libs/ssl/SslTrustManager.h"

namespace hosted {

plat::String portalUri;

namespace {

plat::LogSrc vlog("VendorConfig");

// Logs the failure once and returns the exception for the caller to throw.
HostedException configError(const plat::Exception& e) {
  vlog.error("Unable to read VendorConfig: %s", e.str());
  return HostedException(HostedException::Configuration, "ConfigPkg", e.str());
}

}  // namespace

VendorConfig::VendorConfig(const char* path, Package* sections) {
  vlog.debug("Reading VendorConfig from %s", path ? path : "(null)");
  try {
    PackageReader reader(path);
    load(reader.package(), sections);
  } catch (const HostedException&) {
    throw;
  } catch (const plat::Exception& e) {
    throw configError(e);
  }
}

VendorConfig::VendorConfig(const void* data, int length, Package* sections) {
  vlog.debug("Reading VendorConfig from configData");
  try {
    PackageReader reader(length, data);
    load(reader.package(), sections);
  } catch (const HostedException&) {
    throw;
  } catch (const plat::Exception& e) {
    throw configError(e);
  }
}

VendorConfig::VendorConfig(const Package& package) {
  try {
    load(package, nullptr);
  } catch (const plat::Exception& e) {
    throw configError(e);
  }
}

VendorConfig::~VendorConfig() {
  bootstrapConfig_.reset();
  trustManager_.reset();
}

// Reads the configuration from package, then copies package to sections
// when given (the client key's copy stays marked secure).
void VendorConfig::load(const Package& package, Package* sections) {
  markSecure(package, "client.key");
  trustManager_ = ssl::SslTrustManager::create();

  Package::const_iterator certs = package.find("vendorCfg.Certificates");
  if (certs == package.end())
    throw PackageException("%s package does not exist", "vendorCfg.Certificates");
  BedReader reader(certs->second.data(), certs->second.length());
  BedPtr root = reader.read(nullptr, true);
  BedSeq& list = root->asMap().get("certificates")->asSeq();
  int added = 0;
  // A certificate that fails to parse or to be added is logged and skipped; loading fails only
  // when none was added.
  for (size_t i = 0; i < list.size(); i++) {
    const char* pem = list.at(int(i))->asMap().get("ploxa/PEM-certificate")->asString().str();
    std::unique_ptr<ssl::SslCertificate> cert;
    try {
      cert = ssl::SslCertificate::create(pem);
      trustManager_->addCertificate(*cert);
      added++;
    } catch (const plat::Exception& e) {
      // A certificate that parsed is named by its subject, one that did not
      // by its place in the list.
      plat::String name = cert ? plat::String(cert->subjectText().c_str())
                               : plat::String::format("%zu", i);
      vlog.error("Error in Certificate \"%s\": %s", name.str(), e.str());
    }
  }
  if (added == 0) throw plat::Exception("Could not load any certificates from VendorConfig");

  Package::const_iterator boot = package.find("vendorCfg.BootstrapConfig");
  if (boot == package.end())
    throw PackageException("%s package does not exist", "vendorCfg.BootstrapConfig");
  bootstrapConfig_.reset(
      new BootstrapConfig(boot->second.data(), boot->second.length(), nullptr, nullptr, false));

  // The website link is stored at priority 0, so it does not displace a value set on the command
  // line. Without the link, the parameter is left as it was.
  if (const char* website = bootstrapConfig_->parameter("enterprise/website-uri")) {
    plat::ConfigParameter* param = plat::Configuration::global().findParam("_ProductUri", true);
    if (param) param->setParam(website, 0);
  }
  const char* portal = bootstrapConfig_->parameter("enterprise/portal-uri");
  // portalUri is overwritten on every load, and emptied when the bootstrap configuration names no
  // portal.
  portalUri.assign(portal ? portal : "");

  // The checksum covers every section, the signature included.
  checksum_ = packageChecksum(package);

  if (sections) {
    // Built as a copy, then swapped in: copying into sections' existing
    // buffers would not carry their secure flag over.
    Package copy(package);
    sections->swap(copy);
  }
}

}  // namespace hosted
