/*
 * Exercises SslTrustManager with certificates from the test PKI: building the path from unordered
 * extra certificates, the SslException code of each kind of verify failure, the rules
 * addCertificate keeps, and lookup managers that fetch a missing anchor once and keep it. The
 * helpers load a certificate by file name (cert), reduce a chain to its subject texts (subjects)
 * and turn a verify outcome into a code (verifyCode). Log captures over kSslLogSources let tests
 * count the store's lookup failures and read the manager's validation messages. The last test
 * checks that MacCertificateStore finds a subject whose PrintableString letters differ in case.
 */
#include "tqcore/libs/ssl/SslTrustManager.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>

#include "testsupport/TempDir.h"
#include "testsupport/TestPki.h"
#include "tqcore/base/plat/AssertionFail.h"
#include "tqcore/base/plat/Time.h"
#include "tqcore/libs/ssl/MacCertificateStore.h"
#include "tqcore/libs/ssl/MbedTlsTrustManager.h"
#include "tqcore/libs/ssl/SslException.h"
#include "testsupport/LogCapture.h"

using ssl::SslCertificate;
using ssl::SslCertificateChain;
using ssl::SslCertificateRef;
using ssl::SslTrustManager;

namespace {

// The sources whose messages the tests look for.
const char kSslLogSources[] = "SslEngine,SslTrustManager,MacCertificateStore";

// Each call parses the file again, so tests compare certificates by subject text or fingerprint,
// never by pointer.
SslCertificateRef cert(const char* name) {
  return SslCertificate::create(testsupport::readFile(testsupport::testPkiFile(name)).c_str());
}

// Turning a chain into subject texts lets one EXPECT_EQ against kLeafPath check both the content
// and the order of a verified chain.
std::vector<std::string> subjects(const SslCertificateChain& chain) {
  std::vector<std::string> out;
  for (const SslCertificateRef& c : chain)
    out.push_back(c->subjectText());
  return out;
}

// The chain verify returns for leaf.crt: leaf, intermediate, then the anchor from the store.
const std::vector<std::string> kLeafPath = {"CN=localhost,O=Test Org,C=DE",
                                            "O=Test,CN=Test Intermediate CA",
                                            "O=Test,CN=Test Root CA"};

// A manager from create() starts empty, so root.crt is its only anchor.
std::unique_ptr<SslTrustManager> trusting(const char* root) {
  std::unique_ptr<SslTrustManager> tm = SslTrustManager::create();
  tm->addCertificate(*cert(root));
  return tm;
}

// The code of the SslException verify throws, -1 when it succeeds.
int verifyCode(SslTrustManager& tm, const char* leaf, const SslCertificateChain& others,
               int64_t time = plat::timeNow()) {
  // Only SslException is caught; any other exception escapes and fails the test.
  try {
    tm.verify(cert(leaf), others, time);
  } catch (const ssl::SslException& e) {
    return e.code();
  }
  return -1;
}

// One 365-day year in the 100-ns ticks verify takes: 365 × 86400 s × 10^7 = 315,360,000,000,000
// ticks.
const int64_t kYear = 365LL * 86400 * 10000000;

}  // namespace

// Duplicates and unrelated certificates (self.crt, other.crt) among the others are skipped, and
// every call gives the same three subjects.
TEST(ssl_SslTrustManager, BuildsThePathFromTheOthersInAnyOrder) {
  std::unique_ptr<SslTrustManager> tm = trusting("root.crt");
  SslCertificateRef inter = cert("inter.crt");
  EXPECT_EQ(kLeafPath, subjects(tm->verify(cert("leaf.crt"), {inter}, plat::timeNow())));
  EXPECT_EQ(kLeafPath, subjects(tm->verify(cert("leaf.crt"), {inter, inter}, plat::timeNow())));
  EXPECT_EQ(kLeafPath, subjects(tm->verify(cert("leaf.crt"), {cert("self.crt"), cert("other.crt"),
                                                              inter},
                                           plat::timeNow())));
  // The anchor comes from the store, the root in others is not needed.
  EXPECT_EQ(kLeafPath, subjects(tm->verify(cert("leaf.crt"), {cert("root.crt"), inter},
                                           plat::timeNow())));
}

// The priority of codes shows here: a leaf checked before its notBefore gives 1 even with an empty
// manager, so the time failure wins over the trust failure; a chain ending in an untrusted
// self-signed root gives 4, while a chain that cannot reach any root gives 3.
TEST(ssl_SslTrustManager, FailuresHaveTheirCodes) {
  std::unique_ptr<SslTrustManager> tm = trusting("root.crt");
  std::unique_ptr<SslTrustManager> empty = SslTrustManager::create();
  SslCertificateChain inter = {cert("inter.crt")};
  // Used to place the check time one year before the leaf becomes valid.
  int64_t leafStart = cert("leaf.crt")->notBefore();
  struct Case {
    const char* what;
    SslTrustManager* manager;
    const char* leaf;
    SslCertificateChain others;
    int64_t time;
    int code;
  } cases[] = {
      {"valid", tm.get(), "leaf.crt", inter, plat::timeNow(), -1},
      {"not yet valid", tm.get(), "future.crt", inter, plat::timeNow(), 1},
      {"expired", tm.get(), "expired.crt", inter, plat::timeNow(), 2},
      {"valid now, expired later", tm.get(), "leaf.crt", inter, plat::timeNow() + 3 * kYear, 2},
      {"before notBefore and untrusted", empty.get(), "leaf.crt", inter, leafStart - kYear, 1},
      {"untrusted self-signed", tm.get(), "self.crt", {}, plat::timeNow(), 4},
      {"untrusted chain ending in a self-signed root", empty.get(), "leaf.crt",
       {cert("inter.crt"), cert("root.crt")}, plat::timeNow(), 4},
      {"incomplete chain", tm.get(), "leaf.crt", {}, plat::timeNow(), 3},
      {"untrusted intermediate", empty.get(), "leaf.crt", inter, plat::timeNow(), 3},
      {"SHA-1 signature", tm.get(), "sha1.crt", inter, plat::timeNow(), 7},
      {"RSA-1024 key", tm.get(), "weak.crt", inter, plat::timeNow(), 7},
  };
  // On a mismatch the case's what names it.
  for (const Case& c : cases)
    EXPECT_EQ(c.code, verifyCode(*c.manager, c.leaf, c.others, c.time)) << c.what;
}

TEST(ssl_SslTrustManager, AddingCertificates) {
  std::unique_ptr<SslTrustManager> tm = trusting("root.crt");
  try {
    tm->addCertificate(*cert("root.crt"));
    ADD_FAILURE() << "a duplicate must be refused";
  } catch (const plat::Exception& e) {
    EXPECT_STREQ("Attempted to add duplicate certificate to store", e.str());
  }
  // storeCount exists only on MbedTlsTrustManager; the dynamic_cast to a reference throws
  // std::bad_cast if create() returned another type.
  EXPECT_EQ(1, dynamic_cast<ssl::MbedTlsTrustManager&>(*tm).storeCount());
  try {
    tm->addCertificate(*cert("expired.crt"));
    ADD_FAILURE() << "an expired certificate must be refused";
  } catch (const ssl::SslException& e) {
    EXPECT_EQ(2, e.code());
  }
  // The refused expired certificate leaves the count at one, just as the duplicate did.
  EXPECT_EQ(1, dynamic_cast<ssl::MbedTlsTrustManager&>(*tm).storeCount());
  SslCertificateRef root = cert("root.crt");
  // Lookup goes by raw subject bytes; an unknown subject ("abc") gives an empty reference.
  SslCertificateRef found = tm->lookup(root->rawSubject().length, root->rawSubject().data);
  ASSERT_TRUE(found);
  EXPECT_EQ(root->fingerprint(), found->fingerprint());
  EXPECT_FALSE(tm->lookup(3, reinterpret_cast<const uint8_t*>("abc")));

  // A system manager refuses any addition with an assertion, not with an exception from the store.
  std::unique_ptr<SslTrustManager> system = SslTrustManager::createSystem();
  try {
    system->addCertificate(*cert("root.crt"));
    ADD_FAILURE() << "a system manager takes no certificates";
  } catch (const plat::AssertionFail& e) {
    EXPECT_STREQ("!immutable", e.expression());
  }
}

// The bundle-backed store holds the root, the manager does not: the first verify fetches it and
// stores it (count 1), the second reuses it (count stays 1).
TEST(ssl_SslTrustManager, LookupManagersFetchTheMissingAnchorOnce) {
  testsupport::LogCapture log("ssltest", kSslLogSources, 100);
  std::unique_ptr<SslTrustManager> tm = SslTrustManager::createWithLookup(
      std::unique_ptr<ssl::SslCertificateLookup>(
          new ssl::MacCertificateStore(testsupport::testPkiFile("bundle.crt").c_str())));
  ssl::MbedTlsTrustManager& mtm = dynamic_cast<ssl::MbedTlsTrustManager&>(*tm);
  EXPECT_EQ(0, mtm.storeCount());
  SslCertificateChain inter = {cert("inter.crt")};
  EXPECT_EQ(kLeafPath, subjects(tm->verify(cert("leaf.crt"), inter, plat::timeNow())));
  EXPECT_EQ(1, mtm.storeCount());
  EXPECT_EQ(kLeafPath, subjects(tm->verify(cert("leaf.crt"), inter, plat::timeNow())));
  EXPECT_EQ(1, mtm.storeCount());

  // A self-signed certificate the bundle does not hold: one failed lookup.
  size_t failures = log.find("MacCertificateStore", "Certificate lookup failed: ").size();
  EXPECT_EQ(4, verifyCode(*tm, "self.crt", {}));
  EXPECT_EQ(failures + 1, log.find("MacCertificateStore", "Certificate lookup failed: ").size());
  EXPECT_EQ(1, mtm.storeCount());
  EXPECT_FALSE(log.find("SslTrustManager", "Certificate validation failed for certificate:").empty());
  EXPECT_FALSE(log.find("SslTrustManager", "   Subject = CN=localhost").empty());
}

// Finds a bundle root whose subject holds a PrintableString value with capital letters,
// lower-cases those bytes in the encoded subject, and expects lookup to find the root anyway.
TEST(ssl_MacCertificateStore, MatchesPrintableStringsWithoutCase) {
  testsupport::LogCapture log("ssltest", kSslLogSources, 100);
  // A root of the system bundle with a PrintableString value holding letters.
  std::string bundle = testsupport::readFile(ssl::MacCertificateStore::DefaultBundle);
  SslCertificateChain roots = SslCertificate::parsePemChain(bundle.c_str(), int(bundle.size()));
  ASSERT_FALSE(roots.empty());
  SslCertificateRef root;
  std::string lowered;
  for (const SslCertificateRef& r : roots) {
    std::string raw(reinterpret_cast<const char*>(r->rawSubject().data), size_t(r->rawSubject().length));
    for (const SslCertificate::NameAttribute& a : r->subjectAttributes()) {
      size_t at = raw.find(a.value);
      // The value must be preceded by the tag byte checked here and a one-byte length equal to its
      // size, so the found text is that attribute's encoded value and not a chance match elsewhere
      // in the bytes.
      if (a.value.size() > 2 && at >= 2 && raw[at - 2] == 0x13 &&
          size_t(static_cast<unsigned char>(raw[at - 1])) == a.value.size()) {
        lowered = raw;
        for (size_t i = at; i < at + a.value.size(); ++i)
          lowered[i] = char(tolower(static_cast<unsigned char>(lowered[i])));
        // Only a value that lowering changes (one with capital letters) is kept; otherwise the
        // next attribute is tried.
        if (lowered != raw)
          break;
      }
    }
    if (!lowered.empty() && lowered != raw) {
      root = r;
      break;
    }
    // A root without a usable value must not leave its bytes for the next root.
    lowered.clear();
  }
  ASSERT_TRUE(root) << "no root with a PrintableString holding letters in the bundle";
  ssl::MacCertificateStore store;
  SslCertificateRef found =
      store.lookup(int(lowered.size()), reinterpret_cast<const uint8_t*>(lowered.data()));
  ASSERT_TRUE(found) << root->subjectText();
  EXPECT_EQ(root->subjectText(), found->subjectText());

  // Subjects that are missing or malformed give nothing and one log line.
  SslCertificateRef ours = cert("root.crt");
  EXPECT_FALSE(store.lookup(ours->rawSubject().length, ours->rawSubject().data));
  const uint8_t fourByteLength[] = {0x30, 0x84, 0x00, 0x00, 0x00, 0x02, 0x31, 0x00};
  EXPECT_FALSE(store.lookup(int(sizeof(fourByteLength)), fourByteLength));
  std::vector<testsupport::LogRecord> lines =
      log.find("MacCertificateStore", "Certificate lookup failed: ");
  // One failure line for the missing subject, one for the malformed bytes; the second is logged at
  // level 30.
  ASSERT_EQ(2u, lines.size());
  EXPECT_EQ(30, lines[1].level);
  EXPECT_EQ("Certificate lookup failed: invalid ASN.1", lines[1].text);
}
