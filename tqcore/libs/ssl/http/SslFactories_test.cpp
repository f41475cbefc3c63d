/*
 * Tests CustomSslFactory: PEM text without a usable certificate, damaged blocks skipped among good
 * ones, duplicate handling with and without ignoreAddErrors, and real handshakes against an
 * OpenSSL test server where only the factory trusting the root gets a connection. trusts() probes
 * the store by adding a certificate again.
 */
#include "tqcore/libs/ssl/http/SslFactories.h"

#include <gtest/gtest.h>

#include <functional>

#include "testsupport/TestPki.h"
#include "testsupport/TlsTestServer.h"
#include "tqcore/base/io/FdSelectManager.h"
#include "tqcore/libs/ssl/SslTrustManager.h"

namespace ssl {
namespace {

using testsupport::testPkiFile;

// A file of the test PKI.
std::string readFile(const std::string& name) { return testsupport::readFile(testPkiFile(name)); }

// Whether factory trusts the certificate: adding it again is refused as a
// duplicate exactly when it is stored.
bool trusts(CustomSslFactory& factory, const std::string& name) {
  // The probe adds a certificate that was not stored, so a false result leaves the factory
  // trusting it; later probes of the same file then return true.
  try {
    factory.addTrustedPem(readFile(name).c_str(), -1, false);
  } catch (const plat::Exception& e) {
    return std::string(e.str()) == "Attempted to add duplicate certificate to store";
  }
  return false;
}

TEST(CustomSslFactory, AddTrustedPemSkipsDamagedBlocksAndDuplicatesOnRequest) {
  const std::string root = readFile("root.crt"), self = readFile("self.crt");
  std::string damaged = root;
  // Overwriting a middle character damages the block's encoded data.
  damaged[damaged.size() / 2] = '!';

  for (const std::string& text :
       {damaged, std::string("no certificate here"), root.substr(0, root.find("-----END"))}) {
    CustomSslFactory factory;
    try {
      factory.addTrustedPem(text.c_str(), -1, true);
      ADD_FAILURE() << "no exception for " << text.substr(0, 40);
    } catch (const plat::Exception& e) {
      EXPECT_STREQ("No certificates found in PEM file", e.str());
    }
  }

  CustomSslFactory good;
  good.addTrustedPem((root + damaged + self).c_str(), -1, false);
  EXPECT_TRUE(trusts(good, "root.crt"));
  EXPECT_TRUE(trusts(good, "self.crt"));

  // The same certificate twice, as a bundle may list it.
  CustomSslFactory twice;
  // The second copy of root is skipped, so self.crt is still added.
  twice.addTrustedPem((root + root + self).c_str(), -1, true);
  EXPECT_TRUE(trusts(twice, "self.crt"));
  CustomSslFactory strict;
  // The second root throws, so self.crt after it is never added while root stays.
  EXPECT_THROW(strict.addTrustedPem((root + root + self).c_str(), -1, false), plat::Exception);
  EXPECT_TRUE(trusts(strict, "root.crt"));
  EXPECT_FALSE(trusts(strict, "self.crt"));
}

TEST(CustomSslFactory, ConnectorsTrustOnlyTheAddedCertificates) {
  testsupport::OpensslServer server({"-cert", testPkiFile("leaf.crt"), "-key", testPkiFile("leaf.key"),
                                 "-cert_chain", testPkiFile("inter.crt")});
  io::FdSelectManager manager;
  CustomSslFactory trusting, empty;
  trusting.addTrustedPem(readFile("root.crt").c_str(), -1, true);
  for (CustomSslFactory* factory : {&trusting, &empty}) {
    testsupport::ConnectOutcome outcome;
    std::unique_ptr<io::IoConnector> connector(factory->makeConnector(
        new testsupport::LoopbackConnector(server.port(), server.endpoint()),
        server.endpoint().c_str()));
    connector->start(&outcome);
    // Polls up to 400 × 50 ms until the outcome is reported.
    for (int i = 0; i < 400 && outcome.calls == 0; ++i) manager.processEvents(50);
    EXPECT_EQ(1, outcome.calls);
    if (factory == &trusting) {
      EXPECT_NE(nullptr, outcome.conn) << outcome.error;
    } else {
      EXPECT_EQ("X.509 Error: Unknown issuer or bad signature", outcome.error);
    }
    if (outcome.conn) outcome.conn->shutdown(false, false);
    // The connector is released and events run briefly so its teardown finishes before the next
    // factory connects.
    connector.reset();
    for (int i = 0; i < 5; ++i) manager.processEvents(10);
  }
}

}  // namespace
}  // namespace ssl
