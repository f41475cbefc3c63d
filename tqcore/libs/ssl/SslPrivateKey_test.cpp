#include "tqcore/libs/ssl/SslPrivateKey.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "testsupport/Expect.h"
#include "testsupport/TempDir.h"
#include "testsupport/TestPki.h"
#include "tqcore/base/crypto/EcKey.h"
#include "tqcore/base/crypto/RsaKey.h"
#include "tqcore/base/rdr/MemInStream.h"
#include "tqcore/base/rdr/MemOutStream.h"
#include "tqcore/libs/ssl/SslException.h"

using ssl::SslException;
using ssl::SslPrivateKey;

namespace {

using testsupport::thrownText;

std::string pem(const char* name) {
  return testsupport::readFile(testsupport::testPkiFile(name));
}

}  // namespace

TEST(ssl_SslException, MessagesFollowTheTable) {
  EXPECT_STREQ("SSL Error: SSL Connection Closed", SslException(8).str());
  EXPECT_STREQ("X.509 Error: Invalid certificate: key not substring",
               SslException(0, "key not substring").str());
  EXPECT_STREQ("", SslException(0).typeName());
  EXPECT_EQ(8, SslException(8).code());
  EXPECT_STREQ("X.509 Error: OCSP responser is not a responder for this certificate",
               SslException::message(23));
  EXPECT_EQ(nullptr, SslException::message(24));
  EXPECT_EQ(nullptr, SslException::message(-1));
  EXPECT_STREQ("", SslException(24, "detail").str());

  // A long detail is cut whole characters at a time (U+00E9 is two bytes).
  std::string detail;
  for (int i = 0; i < 200; ++i)
    detail += "\xC3\xA9";
  SslException e(17, detail.c_str());
  size_t len = strlen(e.str());
  EXPECT_LE(len, 255u);
  EXPECT_GE(len, 254u);
  EXPECT_EQ(0u, (len - strlen("X.509 Error: Invalid key: ")) % 2);
}

TEST(ssl_SslPrivateKey, RsaKeysInEveryForm) {
  crypto::RsaPublicKey pub;
  pub.setFromPem(pem("rsa-pub.pem").c_str());
  struct Case {
    const char* file;
    const char* password;
  } cases[] = {{"rsa.pem", nullptr}, {"rsa-trad.pem", nullptr}, {"rsa-enc.pem", "secret"}};
  for (const Case& c : cases) {
    std::unique_ptr<SslPrivateKey> key = SslPrivateKey::create(pem(c.file).c_str(), c.password);
    ASSERT_TRUE(key) << c.file;
    EXPECT_EQ(SslPrivateKey::Rsa, key->kind());
    std::unique_ptr<crypto::RsaPrivateKey> rsa = key->getRsaPrivateKey();
    rsa->checkPrivate();
    rdr::MemOutStream sig;
    const uint8_t data[] = "data";
    rsa->signPss(sig, {data, 4}, 256);
    rdr::MemInStream in(sig.data(), sig.length());
    EXPECT_TRUE(pub.readAndVerifyPss(in, {data, 4}, 256, false)) << c.file;
    EXPECT_EQ("Private key is not an ECDSA key",
              thrownText([] {
                SslPrivateKey::create(pem("rsa.pem").c_str(), nullptr)->getEcPrivateKey();
              }));
  }
}

TEST(ssl_SslPrivateKey, PasswordsAndBrokenKeys) {
  std::string enc = pem("rsa-enc.pem");
  EXPECT_FALSE(SslPrivateKey::create(enc.c_str(), "wrong"));
  EXPECT_FALSE(SslPrivateKey::create(enc.c_str(), nullptr));
  try {
    ssl::MbedTlsPrivateKey key(enc.c_str(), "wrong");
    ADD_FAILURE() << "a wrong password must fail";
  } catch (const SslException& e) {
    EXPECT_EQ(17, e.code());
    EXPECT_STREQ("BadPassword", e.typeName());
  }
  try {
    SslPrivateKey::create("-----BEGIN PRIVATE KEY-----\nAAAA\n-----END PRIVATE KEY-----\n", nullptr);
    ADD_FAILURE() << "a broken key must fail";
  } catch (const SslException& e) {
    EXPECT_EQ(17, e.code());
    EXPECT_STREQ("", e.typeName());
    EXPECT_EQ(0, strncmp(e.str(), "X.509 Error: Invalid key: ", 26)) << e.str();
  }
}

TEST(ssl_SslPrivateKey, EcKeys) {
  for (const char* file : {"ec.pem", "ec-trad.pem"}) {
    std::unique_ptr<SslPrivateKey> key = SslPrivateKey::create(pem(file).c_str(), nullptr);
    ASSERT_TRUE(key);
    EXPECT_EQ(SslPrivateKey::Ec, key->kind());
    std::unique_ptr<crypto::EcKey> ec = key->getEcPrivateKey();
    EXPECT_EQ(crypto::EcKey::Secp256r1, ec->curve());
    rdr::MemOutStream sig;
    const uint8_t data[] = "data";
    ec->sign(sig, {data, 4}, 256);
    rdr::MemInStream in(sig.data(), sig.length());
    EXPECT_TRUE(ec->verify(in, {data, 4}, 256));
  }
  EXPECT_EQ("Private key is not an RSA key", thrownText([] {
              SslPrivateKey::create(pem("ec.pem").c_str(), nullptr)->getRsaPrivateKey();
            }));
  std::unique_ptr<SslPrivateKey> k1 = SslPrivateKey::create(pem("ec-k1.pem").c_str(), nullptr);
  ASSERT_TRUE(k1);
  EXPECT_EQ(SslPrivateKey::Ec, k1->kind());
  EXPECT_EQ("Unsupported curve", thrownText([] {
              SslPrivateKey::create(pem("ec-k1.pem").c_str(), nullptr)->getEcPrivateKey();
            }));
}
