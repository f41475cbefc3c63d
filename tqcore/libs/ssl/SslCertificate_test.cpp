/*
 * Tests certificate parsing against files from the test PKI and against what the openssl command
 * prints for them: name texts, fingerprints, key and name fields, public keys, validity, PEM chain
 * splitting and display name order. The helpers load a PEM file, cut one field from openssl's
 * output, turn byte views into strings, and return the code of an SslException.
 */
#include "tqcore/libs/ssl/SslCertificate.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "testsupport/TempDir.h"
#include "testsupport/TestPki.h"
#include "tqcore/base/crypto/EcKey.h"
#include "tqcore/base/rdr/MemOutStream.h"
#include "tqcore/libs/ssl/SslException.h"
#include "tqcore/libs/ssl/SslPrivateKey.h"

using ssl::SslCertificate;
using testsupport::runCommand;
using testsupport::testPkiFile;

namespace {

std::string pem(const char* name) {
  return testsupport::readFile(testPkiFile(name));
}

std::unique_ptr<SslCertificate> load(const char* name) {
  return SslCertificate::create(pem(name).c_str());
}

// What openssl prints after "<label>=" for the certificate file.
std::string opensslField(const char* name, const std::string& options) {
  std::string out = runCommand("openssl x509 -in " + testPkiFile(name) + " -noout " + options);
  // Everything through the first '=' is removed; without '=', npos + 1 wraps to 0 and nothing is
  // erased.
  out.erase(0, out.find('=') + 1);
  while (!out.empty() && (out.back() == '\n' || out.back() == '\r'))
    out.pop_back();
  return out;
}

std::string bytes(crypto::ByteView v) {
  return std::string(reinterpret_cast<const char*>(v.data), size_t(v.length));
}

template <typename F>
int thrownCode(F f, std::string* text = nullptr) {
  try {
    f();
  } catch (const ssl::SslException& e) {
    if (text)
      *text = e.str();
    return e.code();
  }
  return -1;
}

}  // namespace

TEST(ssl_SslCertificate, SubjectTextsMatchOpensslRfc2253) {
  for (const char* name : {"names.crt", "leaf.crt", "root.crt", "inter.crt"}) {
    std::unique_ptr<SslCertificate> cert = load(name);
    EXPECT_EQ(opensslField(name, "-subject -nameopt RFC2253"), cert->subjectText()) << name;
    EXPECT_EQ(opensslField(name, "-issuer -nameopt RFC2253"), cert->issuerText()) << name;
  }
  // Checks the escaping of special characters and of leading and trailing blanks in a multi-valued
  // name.
  EXPECT_EQ("OU=x\\\"y\\;z\\<w\\>v\\\\u+CN=a\\, b,OU=\\ edge blanks\\ ,O=\\#lead,C=DE",
            load("names.crt")->subjectText());
  // A BMPString value (U+03A9) is written as its content bytes in hex.
  EXPECT_EQ("CN=#03a9", load("bmp.crt")->subjectText());
  std::unique_ptr<SslCertificate> bmp = load("bmp.crt");
  ASSERT_EQ(1u, bmp->subjectAttributes().size());
  EXPECT_EQ("2.5.4.3", bmp->subjectAttributes()[0].oid);
  // The BMPString is not a text value, so the attribute keeps its OID with an empty value.
  EXPECT_EQ("", bmp->subjectAttributes()[0].value);
}

TEST(ssl_SslCertificate, FingerprintIsOpensslsSha1) {
  for (const char* name : {"leaf.crt", "root.crt"}) {
    std::string expected = opensslField(name, "-fingerprint -sha1");
    // openssl prints colon-separated upper-case hex, so it is brought to fingerprint()'s form.
    expected.erase(std::remove(expected.begin(), expected.end(), ':'), expected.end());
    std::transform(expected.begin(), expected.end(), expected.begin(), ::tolower);
    EXPECT_EQ(expected, load(name)->fingerprint()) << name;
  }
}

TEST(ssl_SslCertificate, LeafFields) {
  std::unique_ptr<SslCertificate> leaf = load("leaf.crt");
  EXPECT_EQ(SslCertificate::KeyRsa, leaf->keyKind());
  std::vector<SslCertificate::AltName> want = {
      {SslCertificate::AltDns, "localhost", ""},
      {SslCertificate::AltIp, "127.0.0.1", ""},
      {SslCertificate::AltIp, "::1", ""},
      {SslCertificate::AltEmail, "admin@example.com", ""},
      {SslCertificate::AltOther, "user@example.com", "1.3.6.1.4.1.311.20.2.3"},
  };
  ASSERT_EQ(want.size(), leaf->altNames().size());
  for (size_t i = 0; i < want.size(); ++i) {
    EXPECT_EQ(want[i].type, leaf->altNames()[i].type) << i;
    EXPECT_EQ(want[i].value, leaf->altNames()[i].value) << i;
    EXPECT_EQ(want[i].second, leaf->altNames()[i].second) << i;
  }
  EXPECT_TRUE(leaf->hasKeyUsage());
  // 5 sets bits 0 and 2 of the KeyUsage bit string.
  EXPECT_EQ(5, leaf->keyUsage());
  EXPECT_TRUE(load("root.crt")->hasKeyUsage());
  // 0x20 | 0x40 sets bits 5 and 6.
  EXPECT_EQ(0x20 | 0x40, load("root.crt")->keyUsage());
  EXPECT_EQ((std::vector<std::string>{"1.3.6.1.5.5.7.3.1", "1.3.6.1.5.5.7.3.2"}),
            leaf->extKeyUsage());
  EXPECT_TRUE(leaf->hasAllExtendedKeyUsages({"1.3.6.1.5.5.7.3.2", "1.3.6.1.5.5.7.3.1"}));
  // False because the second OID is not in the leaf's list.
  EXPECT_FALSE(leaf->hasAllExtendedKeyUsages({"1.3.6.1.5.5.7.3.1", "1.3.6.1.5.5.7.3.3"}));
  EXPECT_TRUE(load("root.crt")->hasAllExtendedKeyUsages({}));

  EXPECT_EQ((std::vector<std::string>{"C=DE", "O=Test Org", "CN=localhost"}).size(),
            leaf->subjectAttributes().size());
  EXPECT_STREQ("localhost", SslCertificate::getNameValue(leaf->subjectAttributes(), "2.5.4.3"));
  EXPECT_STREQ("DE", SslCertificate::getNameValue(leaf->subjectAttributes(), "2.5.4.6"));
  EXPECT_EQ(nullptr, SslCertificate::getNameValue(leaf->subjectAttributes(), "2.5.4.11"));
  // 825 days of 86400 seconds, at 10^7 ticks per second.
  EXPECT_EQ(825LL * 86400 * 10000000, leaf->notAfter() - leaf->notBefore());
  EXPECT_FALSE(leaf->isSelfIssued());
  EXPECT_TRUE(load("root.crt")->isSelfIssued());
  EXPECT_EQ(bytes(load("inter.crt")->rawSubject()), bytes(leaf->rawIssuer()));

  EXPECT_EQ((std::vector<std::string>{"ldap://ldap.example.com/cn=crl",
                                      "http://crl.example.com/ca.crl"}),
            leaf->getCrlUrls());
  EXPECT_EQ(std::vector<std::string>{"http://ocsp.example.com/"}, leaf->getOcspUrls());
  EXPECT_TRUE(load("root.crt")->getCrlUrls().empty());
  EXPECT_TRUE(load("root.crt")->getOcspUrls().empty());
  std::string text;
  // This certificate's distribution points yield SslException code 10 with the quoted text.
  EXPECT_EQ(10, thrownCode([] { load("reasons.crt")->getCrlUrls(); }, &text));
  EXPECT_EQ("X.509 Error: The CRL distribution points do not contain a supported endpoint: "
            "no CRL found with all reasons",
            text);
}

TEST(ssl_SslCertificate, PublicKeysMatchTheirPrivateKeys) {
  std::unique_ptr<SslCertificate> leaf = load("leaf.crt");
  std::unique_ptr<crypto::RsaPublicKey> rsa = leaf->getRsaPublicKey();
  std::unique_ptr<ssl::SslPrivateKey> leafKey = ssl::SslPrivateKey::create(pem("leaf.key").c_str(), nullptr);
  rdr::MemOutStream sig;
  leafKey->getRsaPrivateKey()->signPkcs1(sig, {reinterpret_cast<const uint8_t*>("abc"), 3}, 256);
  rsa->verifyPkcs1({sig.data() + 2, sig.length() - 2}, {reinterpret_cast<const uint8_t*>("abc"), 3},
                   256);
  rdr::MemOutStream der;
  rsa->writeDer(der);
  // The key re-encoded as DER must equal the certificate's raw public key bytes.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(der.data()), size_t(der.length())),
            bytes(leaf->publicKeyBytes()));
  EXPECT_THROW(leaf->getEcPublicKey(), plat::Exception);

  std::unique_ptr<SslCertificate> ec = load("ecleaf.crt");
  EXPECT_EQ(SslCertificate::KeyEc, ec->keyKind());
  std::unique_ptr<crypto::EcKey> pub = ec->getEcPublicKey();
  std::unique_ptr<crypto::EcKey> priv =
      ssl::SslPrivateKey::create(pem("ecleaf.key").c_str(), nullptr)->getEcPrivateKey();
  EXPECT_EQ(crypto::EcKey::Secp384r1, pub->curve());
  EXPECT_TRUE(*pub == *priv);
  try {
    ec->getRsaPublicKey();
    ADD_FAILURE() << "an EC key is no RSA key";
  } catch (const plat::Exception& e) {
    EXPECT_STREQ("Certificate public key is not an RSA key", e.str());
  }
}

TEST(ssl_SslCertificate, ValidityChecks) {
  load("leaf.crt")->checkValidity();
  EXPECT_EQ(2, thrownCode([] { load("expired.crt")->checkValidity(); }));
  EXPECT_EQ(1, thrownCode([] { load("future.crt")->checkValidity(); }));
}

TEST(ssl_SslCertificate, PemChainsSkipDamagedBlocks) {
  std::string good = pem("leaf.crt"), other = pem("inter.crt");
  std::string damaged = good;
  // Flips one bit 60 characters after the first line break that follows "-----", inside the base64
  // body, so the copied block no longer parses.
  damaged[damaged.find("-----\n") + 60] ^= 0x04;
  // Layout: text, good block, damaged block, text, other block; only the two undamaged blocks are
  // expected.
  std::string text = "preamble\n" + good + damaged + "between\n" + other;
  ssl::SslCertificateChain chain = SslCertificate::parsePemChain(text.c_str(), int(text.size()));
  ASSERT_EQ(2u, chain.size());
  EXPECT_EQ("CN=localhost,O=Test Org,C=DE", chain[0]->subjectText());
  EXPECT_EQ("O=Test,CN=Test Intermediate CA", chain[1]->subjectText());
  // 9 is the length of "preamble\n", so the length covers exactly the first good block.
  EXPECT_EQ(1u, SslCertificate::parsePemChain(text.c_str(), int(good.size()) + 9).size());
  EXPECT_TRUE(SslCertificate::parsePemChain(damaged.c_str(), int(damaged.size())).empty());
  std::string noEnd = good.substr(0, good.find("-----END"));
  // Without an END marker no block is found, so the chain is empty.
  EXPECT_TRUE(SslCertificate::parsePemChain(noEnd.c_str(), int(noEnd.size())).empty());

  std::string detail;
  EXPECT_EQ(0, thrownCode([&] { SslCertificate::create(damaged.c_str()); }, &detail));
  EXPECT_EQ(0u, detail.find("X.509 Error: Invalid certificate: ")) << detail;
  // Three bytes that are not DER throw code 0, as PEM failures do.
  EXPECT_EQ(0, thrownCode([] { SslCertificate::createFromDer(3, reinterpret_cast<const uint8_t*>("abc")); }));
}

TEST(ssl_SslCertificate, DisplayNameOrder) {
  typedef std::vector<SslCertificate::NameAttribute> Attrs;
  std::vector<SslCertificate::AltName> email = {{SslCertificate::AltDns, "host", ""},
                                                {SslCertificate::AltEmail, "me@example.com", ""}};
  // Traces the fallback order: common name, unit, an empty common name skipped for the
  // organisation, the e-mail attribute, the e-mail alternative name, the first attribute without
  // alternative names, and "" for an empty subject.
  struct Case {
    Attrs subject;
    bool withAltNames;
    const char* shown;
  } cases[] = {
      {{{"2.5.4.6", "DE"}, {"2.5.4.10", "Org"}, {"2.5.4.11", "Unit"}, {"2.5.4.3", "Name"}}, true, "Name"},
      {{{"2.5.4.6", "DE"}, {"2.5.4.10", "Org"}, {"2.5.4.11", "Unit"}}, true, "Unit"},
      {{{"2.5.4.3", ""}, {"2.5.4.10", "Org"}}, true, "Org"},
      {{{"2.5.4.6", "DE"}, {"1.2.840.113549.1.9.1", "mail@example.com"}}, true, "mail@example.com"},
      {{{"2.5.4.6", "DE"}}, true, "me@example.com"},
      {{{"2.5.4.6", "DE"}}, false, "DE"},
      {{}, false, ""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(c.shown, SslCertificate::displayName(c.subject, c.withAltNames ? &email : nullptr));
}
