/*
 * Tests VendorConfig and HostedConfig against packages that makeCloudConfigPkg builds from a test
 * root certificate and bootstrap parameters. They check the loaded trust, bootstrap values, links
 * and checksum, and how a command-line product address interacts with later loads. They also cover
 * the skipping of bad certificates, the mapping of failures to ConfigPkg errors, and
 * HostedConfig's client certificate, key and operation id. The product address and portalUri are
 * process-wide, so tests reset or restore them.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "libs/hosted/HostedConfig.h"
#include "libs/hosted/HostedException.h"
#include "libs/hosted/VendorConfig.h"
#include "libs/hosted/testdata/CloudConfigGen.h"
#include "testsupport/LogCapture.h"
#include "testsupport/TempDir.h"
#include "testsupport/TestPki.h"
#include "tqcore/base/plat/ConfigParameter.h"
#include "tqcore/base/plat/Configuration.h"
#include "tqcore/base/plat/Time.h"
#include "tqcore/libs/ssl/SslCertificate.h"
#include "tqcore/libs/ssl/SslTrustManager.h"

using hosted::HostedConfig;
using hosted::HostedException;
using hosted::VendorConfig;
using hosted::test::CloudConfigContents;

namespace {

// The product links' base address, which the vendor configuration sets.
plat::StringParameter productUri("_ProductUri", "", "");

std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// One trusted certificate and the three bootstrap parameters the tests look for; load reads the
// portal and website links from them.
CloudConfigContents goodContents() {
  CloudConfigContents contents;
  contents.certificates = {readFile(testsupport::testPkiFile("root.crt"))};
  contents.bootstrap.parameters = {{"enterprise/website-uri", "https://www.example.com"},
                               {"enterprise/portal-uri", "https://portal.example.com/signin"},
                               {"auth/uris", "https://127.0.0.1:1/auth"}};
  return contents;
}

// Looked up in the global configuration by the same name and flag that load uses.
plat::ConfigParameter& productUriParam() {
  plat::ConfigParameter* p = plat::Configuration::global().findParam("_ProductUri", true);
  EXPECT_NE(nullptr, p);
  return *p;
}

// Expects a Configuration/ConfigPkg failure whose message ends in detail.
template <typename F>
void expectConfigPkg(F f, const std::string& detail) {
  try {
    f();
    FAIL() << "no exception";
  } catch (const HostedException& e) {
    EXPECT_EQ(HostedException::Configuration, e.kind());
    EXPECT_STREQ("ConfigPkg", e.code());
    EXPECT_EQ("Hosted Configuration error: " + detail, e.str());
  }
}

TEST(VendorConfig, LoadsCertificatesBootstrapLinksAndChecksum) {
  plat::MBuf<unsigned char> pkg = hosted::test::makeCloudConfigPkg(goodContents());
  testsupport::LogCapture log("hostedtest", "VendorConfig", 100);
  // Cleared first, so the check below sees the value load set and not one left by another test.
  productUriParam().setParam("", 0);
  VendorConfig config(pkg.data(), pkg.length());

  EXPECT_EQ("https://portal.example.com/signin", std::string(hosted::portalUri.str()));
  EXPECT_EQ("https://www.example.com", std::string(productUriParam().getValueStr().str()));
  EXPECT_STREQ("https://127.0.0.1:1/auth", config.bootstrapConfig().parameter("auth/uris"));
  EXPECT_FALSE(config.bootstrapConfig().isSigned());
  hosted::PackageReader reader(pkg.length(), pkg.data());
  plat::MBuf<unsigned char> sum = hosted::packageChecksum(reader.package());
  // SHA-1 digests are 20 bytes.
  ASSERT_EQ(20, config.checksum().length());
  EXPECT_EQ(0, memcmp(sum.data(), config.checksum().data(), 20));
  EXPECT_EQ(1, log.count("Reading VendorConfig from configData"));

  // The trust manager holds the root: a chain through it verifies.
  std::string pems = readFile(testsupport::testPkiFile("leaf-chain.crt"));
  ssl::SslCertificateChain chain = ssl::SslCertificate::parsePemChain(pems.c_str(), int(pems.size()));
  ASSERT_EQ(2u, chain.size());
  // The chain holds two certificates that lead to the package's root, so verification succeeds
  // only if that root was trusted.
  EXPECT_NO_THROW(config.trustManager().verify(chain[0], chain, plat::timeNow()));
}

TEST(VendorConfig, ProductUriFromCommandLineWinsAndLinksFollowTheLastLoad) {
  plat::ConfigParameter& product = productUriParam();
  // A command-line value outranks the priority 0 value that load writes.
  product.setParam("https://cmdline.example", plat::ConfigParameter::PriorityCommandLine);
  CloudConfigContents contents = goodContents();
  plat::MBuf<unsigned char> pkg = hosted::test::makeCloudConfigPkg(contents);
  { VendorConfig config(pkg.data(), pkg.length()); }
  EXPECT_EQ("https://cmdline.example", std::string(product.getValueStr().str()));
  // Slot 0 still received the website link; only the effective value stays on the command-line
  // one.
  EXPECT_EQ("https://www.example.com", std::string(product.getValueStrAt(0).str()));
  product.setParam("", plat::ConfigParameter::PriorityCommandLine);
  // The command-line value is blanked and a priority 0 value stored, so the next load's effect on
  // slot 0 can be seen.
  product.setParam("https://kept.example", 0);

  // Without the two links: the portal is emptied, the product address kept.
  contents.bootstrap.parameters.clear();
  pkg = hosted::test::makeCloudConfigPkg(contents);
  { VendorConfig config(pkg.data(), pkg.length()); }
  EXPECT_STREQ("", hosted::portalUri.str());
  EXPECT_EQ("https://kept.example", std::string(product.getValueStrAt(0).str()));
  product.unset(plat::ConfigParameter::PriorityCommandLine, false);  // left as found
}

TEST(VendorConfig, BadCertificateIsSkippedAndNamedByItsIndex) {
  CloudConfigContents contents = goodContents();
  // An unparsable certificate is put first. Its creation fails, so the log names it by index 0,
  // and the root after it still loads.
  contents.certificates.insert(contents.certificates.begin(), "-----BEGIN CERTIFICATE-----\nnot\n");
  plat::MBuf<unsigned char> pkg = hosted::test::makeCloudConfigPkg(contents);
  testsupport::LogCapture log("hostedtest", "VendorConfig", 100);
  VendorConfig config(pkg.data(), pkg.length());
  auto errors = log.find("VendorConfig", "Error in Certificate");
  ASSERT_EQ(1u, errors.size()) << log.all();
  EXPECT_EQ(0, errors[0].level);
  EXPECT_EQ(0u, errors[0].text.find("Error in Certificate \"0\": ")) << errors[0].text;
}

TEST(VendorConfig, FailuresBecomeConfigPkgErrors) {
  CloudConfigContents empty = goodContents();
  empty.certificates.clear();
  // With no certificates none is added, which load turns into an exception that the constructor
  // logs and wraps.
  plat::MBuf<unsigned char> pkg = hosted::test::makeCloudConfigPkg(empty);
  testsupport::LogCapture log("hostedtest", "VendorConfig", 100);
  expectConfigPkg([&] { VendorConfig c(pkg.data(), pkg.length()); },
                  "Could not load any certificates from VendorConfig");
  EXPECT_EQ(1, log.count("Unable to read VendorConfig: Could not load any certificates"));

  hosted::PackageWriter writer;
  writer.addSection("vendorCfg.BootstrapConfig", "x", 1);
  // A package lacking the certificates section; the Package constructor maps this throw to
  // ConfigPkg as well.
  expectConfigPkg([&] { VendorConfig c(writer.package()); },
                  "vendorCfg.Certificates package does not exist");

  const char junk[] = "this is no package at all";
  // In memory the first 8 bytes, "this is ", are skipped as a header. The next four text bytes
  // read as a name length far above 63, and that PackageException comes back as a HostedException.
  EXPECT_THROW(VendorConfig(junk, int(sizeof junk)), HostedException);

  testsupport::TempDir dir;
  // The file reader's open error passes through with the path and the system error in its message.
  expectConfigPkg([&] { VendorConfig c((dir.path() + "/missing.pkg").c_str()); },
                  "Error opening \"" + dir.path() + "/missing.pkg\": No such file or directory (2)");

  // A bad initial bootstrap configuration keeps its own kind from bytes.
  CloudConfigContents badBoot = goodContents();
  // A config count of zero makes the bootstrap configuration itself throw a HostedException of
  // kind Bootstrap, which the bytes constructor rethrows untouched.
  badBoot.bootstrap.configCount = 0;
  pkg = hosted::test::makeCloudConfigPkg(badBoot);
  try {
    VendorConfig c(pkg.data(), pkg.length());
    FAIL();
  } catch (const HostedException& e) {
    EXPECT_EQ(HostedException::Bootstrap, e.kind());
    EXPECT_STREQ("Hosted Bootstrap error: Invalid \"btp/config-count\", must be >= 1", e.str());
  }
}

TEST(HostedConfig, ClientCertificateAndKeyOnlyTogether) {
  CloudConfigContents contents = goodContents();
  contents.clientCertificate = "CERT";
  plat::MBuf<unsigned char> pkg = hosted::test::makeCloudConfigPkg(contents);
  // A certificate without a key leaves both empty.
  HostedConfig onlyCert(nullptr, pkg, nullptr, nullptr, nullptr, nullptr);
  EXPECT_EQ(0, onlyCert.clientCertificate().length());
  EXPECT_EQ(0, onlyCert.clientKey().length());

  contents.clientKey = "KEY";
  pkg = hosted::test::makeCloudConfigPkg(contents);
  HostedConfig both("user", pkg, nullptr, "pw", "tok", "op-1");
  EXPECT_EQ("CERT", std::string(reinterpret_cast<const char*>(both.clientCertificate().data()), 4));
  EXPECT_EQ("KEY", std::string(reinterpret_cast<const char*>(both.clientKey().data()), 3));
  EXPECT_TRUE(both.clientKey().isSecure());
  EXPECT_STREQ("user", both.user());
  EXPECT_STREQ("pw", both.password());
  EXPECT_STREQ("tok", both.bearerToken());
  EXPECT_STREQ("op-1", both.operationId());

  // From a file the package is read once, by the vendor configuration, which
  // hands its sections on with the key still secure.
  testsupport::TempDir dir;
  std::string path = dir.path() + "/CloudConfig.pkg";
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(pkg.data()), pkg.length());
  HostedConfig fromFile(nullptr, path.c_str(), nullptr, nullptr, nullptr, "op-2");
  EXPECT_EQ("CERT", std::string(reinterpret_cast<const char*>(fromFile.clientCertificate().data()),
                                size_t(fromFile.clientCertificate().length())));
  EXPECT_EQ("KEY", std::string(reinterpret_cast<const char*>(fromFile.clientKey().data()),
                               size_t(fromFile.clientKey().length())));
  EXPECT_TRUE(fromFile.clientKey().isSecure());
  hosted::Package sections;
  // A pre-existing entry without the secure flag; the swap in load replaces it with the buffer
  // read from the package.
  sections["client.key"] = plat::MBuf<unsigned char>();  // replaced, flag and all
  VendorConfig vendor(path.c_str(), &sections);
  ASSERT_EQ(1u, sections.count("client.key"));
  EXPECT_TRUE(sections["client.key"].isSecure());
  EXPECT_EQ(1u, sections.count("vendorCfg.BootstrapConfig"));
}

TEST(HostedConfig, RandomOperationIdAndSharedVendorConfig) {
  plat::MBuf<unsigned char> pkg = hosted::test::makeCloudConfigPkg(goodContents());
  testsupport::TempDir dir;
  std::string path = dir.path() + "/CloudConfig.pkg";
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(pkg.data()), pkg.length());

  std::unique_ptr<HostedConfig> first(new HostedConfig(nullptr, path.c_str(), nullptr, nullptr, nullptr, nullptr));
  HostedConfig other(nullptr, path.c_str(), nullptr, nullptr, nullptr, nullptr);
  std::string id = first->operationId();
  // 36 characters, with '4' at index 14 and one of 8, 9, a or b at index 19: the layout of a
  // random (version 4) UUID string.
  ASSERT_EQ(36u, id.size());
  EXPECT_EQ('4', id[14]);
  EXPECT_NE(std::string::npos, std::string("89ab").find(id[19]));
  // Two configurations built separately get different ids.
  EXPECT_NE(id, other.operationId());
  EXPECT_EQ(nullptr, first->user());
  EXPECT_EQ(nullptr, first->password());

  HostedConfig copy(*first);
  // A copy shares the same VendorConfig object and keeps the id.
  EXPECT_EQ(&first->vendorConfig(), &copy.vendorConfig());
  EXPECT_EQ(id, copy.operationId());
  first.reset();
  EXPECT_STREQ("https://127.0.0.1:1/auth", copy.vendorConfig().bootstrapConfig().parameter("auth/uris"));
  // With first gone, copy holds the only reference, and the vendor configuration is still usable.
  EXPECT_TRUE(copy.vendorConfigHandle().isUnique());
}

}  // namespace
