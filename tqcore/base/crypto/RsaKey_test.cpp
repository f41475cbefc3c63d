/*
 * Tests the RSA key classes against a fixed test PKI and the openssl command-line tool. They cover
 * stream forms read back in pieces, the key-length marker and bounds, PSS and PKCS#1 v1.5
 * signatures, OAEP and PKCS#1 v1.5 encryption, and PEM and DER conversion. The fixture loads one
 * 2048-bit pair: the private key through a stream form built from mbedTLS's export, the public key
 * from PEM. TrickleInStream releases bytes like a socket to drive the resumable reads. What one
 * side writes is checked by the other side or by openssl, through temporary files.
 */
#include "tqcore/base/crypto/RsaKey.h"

#include <gtest/gtest.h>
#include <mbedtls/pk.h>
#include <mbedtls/rsa.h>

#include <algorithm>
#include <memory>
#include <string>

#include "testsupport/Expect.h"
#include "testsupport/TempDir.h"
#include "testsupport/TestPki.h"
#include "tqcore/base/crypto/BigNum.h"
#include "tqcore/base/crypto/MbedTlsException.h"
#include "tqcore/base/crypto/Mpi.h"
#include "tqcore/base/crypto/Sha.h"
#include "tqcore/base/rdr/MemInStream.h"
#include "tqcore/base/rdr/MemOutStream.h"

using testsupport::runCommand;
using testsupport::testPkiFile;

namespace {

using testsupport::thrownText;

std::string written(rdr::MemOutStream& out) {
  return std::string(reinterpret_cast<const char*>(out.data()), size_t(out.length()));
}

crypto::ByteView view(const std::string& s) {
  return {reinterpret_cast<const uint8_t*>(s.data()), int(s.size())};
}

// Hands out its bytes only as far as the test allows, like a socket.
class TrickleInStream : public rdr::InStream {
public:
  // Nothing is readable at first: ptr, end and the checkpoint all start at the beginning of the
  // data.
  explicit TrickleInStream(std::string data) : data_(std::move(data)), limit_(0) {
    ptr = end = checkpointPtr = begin();
  }
  // Widens the readable prefix by n, capped at the size of the data.
  void allow(size_t n) { limit_ = std::min(data_.size(), limit_ + n); }
  int pos() override { return int(ptr - begin()); }

protected:
  // Moves end up to the allowed limit. It returns false once the limit is already reached, which
  // the key reads report as an incomplete form.
  bool overrun(int) override {
    if (end >= begin() + limit_)
      return false;
    end = begin() + limit_;
    return true;
  }

private:
  const uint8_t* begin() const { return reinterpret_cast<const uint8_t*>(data_.data()); }
  std::string data_;
  size_t limit_;
};

using crypto::Mpi;

// The private stream form of a PEM key file, written from mbedTLS's export.
std::string privateForm(const std::string& path) {
  mbedtls_pk_context pk;
  mbedtls_pk_init(&pk);
  EXPECT_EQ(0, mbedtls_pk_parse_keyfile(&pk, path.c_str(), nullptr));
  Mpi N, P, Q, D, E, DP, DQ, QP;
  mbedtls_rsa_context* rsa = mbedtls_pk_rsa(pk);
  EXPECT_EQ(0, mbedtls_rsa_export(rsa, &N.n, &P.n, &Q.n, &D.n, &E.n));
  EXPECT_EQ(0, mbedtls_rsa_export_crt(rsa, &DP.n, &DQ.n, &QP.n));
  int bits = int(mbedtls_mpi_bitlen(&N.n));
  // m and h are the modulus and half widths of the header's layout. For 2048 bits, m = 256 and h =
  // (1024 + 7) / 8 = 128.
  int m = (bits + 7) / 8, h = ((bits + 1) / 2 + 7) / 8;
  rdr::MemOutStream out;
  // The order matches readPrivate: bits, then N, E and D at m bytes each, then P, Q, DP, DQ and QP
  // at h bytes each.
  out.writeU32(uint32_t(bits));
  for (Mpi* x : {&N, &E, &D})
    crypto::bigNumWriteF(out, x->n, m);
  for (Mpi* x : {&P, &Q, &DP, &DQ, &QP})
    crypto::bigNumWriteF(out, x->n, h);
  mbedtls_pk_free(&pk);
  return written(out);
}

class RsaKeyTest : public ::testing::Test {
protected:
  void SetUp() override {
    std::string form = privateForm(testPkiFile("rsa.pem"));
    rdr::MemInStream in(form.data(), int(form.size()));
    ASSERT_TRUE(priv.readPrivate(in));
    // The stream read does no checking of its own, so the fixture checks the numbers here.
    priv.checkPrivate();
    pub.setFromPem(testsupport::readFile(testPkiFile("rsa-pub.pem")).c_str());
  }

  // openssl pkeyutl signs and verifies a ready digest, so the tests write this SHA-256 value to a
  // file for it.
  std::string sha256(const std::string& data) {
    plat::MBuf<unsigned char> out;
    crypto::shaDigest(256, int(data.size()), data.data(), out);
    return std::string(reinterpret_cast<const char*>(out.data()), size_t(out.length()));
  }

  crypto::RsaPrivateKey priv;
  crypto::RsaPublicKey pub;
  testsupport::TempDir tmp;
};

}  // namespace

TEST_F(RsaKeyTest, StreamFormsHaveTheirSizesAndReadBackInPieces) {
  ASSERT_EQ(2048, pub.bits());
  rdr::MemOutStream fixed, variable;
  pub.write(fixed, false);
  pub.write(variable, true);
  // E = 65537 takes three bytes after its U16 count in the variable form, but a full 256 bytes in
  // the fixed form.
  EXPECT_EQ(4 + 256 + 256, fixed.length());
  EXPECT_EQ(4 + 256 + 2 + 3, variable.length());

  for (bool var : {false, true}) {
    std::string form = written(var ? variable : fixed);
    TrickleInStream in(form);
    crypto::RsaPublicKey key;
    EXPECT_FALSE(key.read(in, var));
    // The bits field comes first, then 37-byte pieces that do not line up with the field
    // boundaries. Every read before the last byte must report incomplete.
    in.allow(4);
    size_t given = 4;
    while (given < form.size()) {
      EXPECT_FALSE(key.read(in, var)) << "after " << given << " bytes";
      size_t piece = std::min<size_t>(37, form.size() - given);
      in.allow(piece);
      given += piece;
    }
    EXPECT_TRUE(key.read(in, var));
    EXPECT_TRUE(key == pub) << "variable exponent " << var;
  }

  rdr::MemOutStream privOut;
  priv.writePrivate(privOut);
  // The size is 4 + 3 * 256 for N, E and D, plus 5 * 128 for the half-width numbers.
  EXPECT_EQ(4 + 3 * 256 + 5 * 128, privOut.length());
  std::string form = written(privOut);
  TrickleInStream in(form);
  crypto::RsaPrivateKey copy;
  for (size_t given = 0; given < form.size(); given += 100) {
    EXPECT_FALSE(copy.readPrivate(in));
    in.allow(100);
  }
  EXPECT_TRUE(copy.readPrivate(in));
  copy.checkPrivate();
}

TEST_F(RsaKeyTest, KeyLengthMarkerAndLimits) {
  for (uint32_t bits : {511u, 8193u}) {
    rdr::MemOutStream out;
    out.writeU32(bits);
    // 1100 filler bytes exceed the 1025 modulus bytes of 8193 bits, so the outcome comes from the
    // bounds check and not from a wait for more bytes.
    out.writeBytes(std::string(1100, '\x11').data(), 1100);
    std::string form = written(out);
    rdr::MemInStream in(form.data(), int(form.size()));
    crypto::RsaPublicKey key;
    EXPECT_EQ("Unsupported RSA key length", thrownText([&] { key.read(in); })) << bits;
  }
  // The all-ones bits field means no key: the read completes with bits 0, and writing reproduces
  // exactly the four marker bytes.
  const char none[] = "\xff\xff\xff\xff";
  rdr::MemInStream in(none, 4);
  crypto::RsaPublicKey key;
  EXPECT_TRUE(key.read(in));
  EXPECT_EQ(0, key.bits());
  rdr::MemOutStream out;
  key.write(out);
  EXPECT_EQ(std::string(none, 4), written(out));
}

TEST_F(RsaKeyTest, PssSignaturesInteroperateWithOpenssl) {
  std::string data = "data to be signed";
  testsupport::writeFile(tmp.file("hash.bin"), sha256(data));
  std::string pss = " -pkeyopt rsa_padding_mode:pss -pkeyopt digest:sha256";

  rdr::MemOutStream out;
  priv.signPss(out, view(data), 256);
  std::string sig = written(out);
  ASSERT_EQ(2u + 256, sig.size());
  // The U16 length prefix is stripped, because openssl wants the bare 256-byte signature.
  // Verifying with a 32-byte salt shows that signPss uses a salt as long as the SHA-256 digest.
  testsupport::writeFile(tmp.file("sig.bin"), sig.substr(2));
  int status = -1;
  runCommand("openssl pkeyutl -verify -pubin -inkey " + testPkiFile("rsa-pub.pem") + " -in " +
                 tmp.file("hash.bin") + " -sigfile " + tmp.file("sig.bin") + pss +
                 " -pkeyopt rsa_pss_saltlen:32",
             &status);
  EXPECT_EQ(0, status);
  rdr::MemInStream sigIn(sig.data(), int(sig.size()));
  EXPECT_TRUE(pub.readAndVerifyPss(sigIn, view(data), 256, false));

  // openssl signs with a 32-byte salt and with the largest salt. anySaltLength accepts both, while
  // false accepts only the 32-byte one.
  for (const char* salt : {"32", "max"}) {
    runCommand("openssl pkeyutl -sign -inkey " + testPkiFile("rsa.pem") + " -in " +
                   tmp.file("hash.bin") + " -out " + tmp.file("theirs.bin") + pss +
                   " -pkeyopt rsa_pss_saltlen:" + salt,
               &status);
    ASSERT_EQ(0, status);
    std::string theirs = testsupport::readFile(tmp.file("theirs.bin"));
    pub.verifyPss(view(theirs), view(data), 256, true);
    if (std::string(salt) == "32")
      pub.verifyPss(view(theirs), view(data), 256, false);
    else
      EXPECT_NE("(nothing thrown)",
                thrownText([&] { pub.verifyPss(view(theirs), view(data), 256, false); }));
    EXPECT_EQ(0u, thrownText([&] { pub.verifyPss(view(theirs), view("other data"), 256, true); })
                      .find("RSA verify error: "));
  }

  // A signature one byte short of the modulus is refused by its length before any RSA operation,
  // with both lengths in the message.
  std::string shortSig(255, 'x');
  EXPECT_EQ("RSA verify error: bad length 255 (should be 256)",
            thrownText([&] { pub.verifyPss(view(shortSig), view(data), 256, false); }));
}

TEST_F(RsaKeyTest, Pkcs1SignaturesVerifyForEveryDigest) {
  // One signature and check for each of 160, 256 and 512 digest bits. A one-letter change in the
  // data must fail the check.
  for (int bits : {160, 256, 512}) {
    rdr::MemOutStream out;
    priv.signPkcs1(out, view("message"), bits);
    std::string sig = written(out);
    rdr::MemInStream in(sig.data(), int(sig.size()));
    EXPECT_TRUE(pub.readAndVerifyPkcs1(in, view("message"), bits)) << bits;
    rdr::MemInStream again(sig.data(), int(sig.size()));
    EXPECT_NE("(nothing thrown)",
              thrownText([&] { pub.readAndVerifyPkcs1(again, view("massage"), bits); }));
    // The block is read before verifying, so the stream stands past it even when the check throws.
    EXPECT_EQ(int(sig.size()), again.pos()) << "a failed check still consumes its block";
  }
}

TEST_F(RsaKeyTest, OaepCiphertextDecryptsWithOpensslAndBack) {
  std::string secret = "the secret text";
  rdr::MemOutStream out;
  // OAEP here pairs the SHA-256 hash with SHA-256 MGF1, which is why openssl needs both options to
  // decrypt.
  pub.encryptOaep(out, view(secret), 256);
  std::string cipher = written(out);
  ASSERT_EQ(2u + 256, cipher.size());
  testsupport::writeFile(tmp.file("c.bin"), cipher.substr(2));
  int status = -1;
  std::string plain = runCommand(
      "openssl pkeyutl -decrypt -inkey " + testPkiFile("rsa.pem") + " -in " + tmp.file("c.bin") +
          " -pkeyopt rsa_padding_mode:oaep -pkeyopt rsa_oaep_md:sha256 -pkeyopt rsa_mgf1_md:sha256",
      &status);
  EXPECT_EQ(0, status);
  EXPECT_EQ(secret, plain);

  rdr::MemInStream in(cipher.data(), int(cipher.size()));
  plat::MBuf<unsigned char> back;
  EXPECT_TRUE(priv.decryptOaep(in, back, 256));
  EXPECT_EQ(secret, std::string(reinterpret_cast<char*>(back.data()), size_t(back.length())));
}

TEST_F(RsaKeyTest, Pkcs1DecryptHidesBadPaddingWhenALengthIsExpected) {
  rdr::MemOutStream out;
  pub.encryptPkcs1(out, view("0123456789"));
  std::string good = written(out);
  rdr::MemInStream in(good.data(), int(good.size()));
  plat::MBuf<unsigned char> plain;
  EXPECT_TRUE(priv.decryptPkcs1(in, plain, 10));
  EXPECT_EQ("0123456789", std::string(reinterpret_cast<char*>(plain.data()), 10));

  // A block that is no PKCS#1 v1.5 encryption block.
  std::string bad = std::string("\x01\x00", 2) + std::string(256, '\x01');
  rdr::MemInStream badIn(bad.data(), int(bad.size()));
  // With an expected length of 48, bad padding still counts as success and yields 48 random bytes,
  // so the outcome reveals nothing. A negative expected length lets the error through instead.
  EXPECT_TRUE(priv.decryptPkcs1(badIn, plain, 48));
  EXPECT_EQ(48, plain.length());
  rdr::MemInStream badAgain(bad.data(), int(bad.size()));
  std::string text = thrownText([&] { priv.decryptPkcs1(badAgain, plain, -1); });
  EXPECT_EQ(0u, text.find("RSA decrypt error: RSA - ")) << text;

  // A 16-byte block fails the length check in readBlock before decryption, so the expected length
  // cannot hide it.
  std::string wrongLen = std::string("\x00\x10", 2) + std::string(16, '\x01');
  rdr::MemInStream wrongIn(wrongLen.data(), int(wrongLen.size()));
  EXPECT_EQ("RSA decrypt/check error: bad length 16 (should be 256)",
            thrownText([&] { priv.decryptPkcs1(wrongIn, plain, 10); }));
}

TEST_F(RsaKeyTest, PemAndDer) {
  crypto::RsaPublicKey pkcs1;
  pkcs1.setFromPem(testsupport::readFile(testPkiFile("rsa-pub-pkcs1.pem")).c_str());
  EXPECT_TRUE(pkcs1 == pub);

  // The text joins a certificate, the real key, an incomplete PUBLIC KEY block, and the first 60
  // characters of the PKCS#1 file. Only the complete rsa-pub.pem block yields a key.
  std::string text = testsupport::readFile(testPkiFile("leaf.crt")) +
                     testsupport::readFile(testPkiFile("rsa-pub.pem")) +
                     "-----BEGIN PUBLIC KEY-----\nMIIBIjANBgkqhkiG9w0BAQEFAAOC\n-----END PUBLIC KEY-----\n" +
                     testsupport::readFile(testPkiFile("rsa-pub-pkcs1.pem")).substr(0, 60);
  std::vector<crypto::RsaPublicKey> keys = crypto::RsaPublicKey::readAllFromPem(text.c_str());
  ASSERT_EQ(1u, keys.size());
  EXPECT_TRUE(keys[0] == pub);
  EXPECT_TRUE(crypto::RsaPublicKey::readAllFromPem(nullptr).empty());

  EXPECT_EQ("Invalid key type, expected an RSA public key", thrownText([] {
              std::string ec = runCommand("openssl pkey -pubout -in " + testPkiFile("ec.pem"));
              crypto::RsaPublicKey k;
              k.setFromPem(ec.c_str());
            }));
  EXPECT_EQ(0u, thrownText([] {
              crypto::RsaPublicKey k;
              k.setFromPem("no key here");
            }).find("mbedtls_pk_parse_public_key: "));

  // The DER is parsed back by mbedTLS and compared with pub. It must also match openssl's
  // RSAPublicKey DER byte for byte.
  rdr::MemOutStream der;
  pub.writeDer(der);
  std::string derBytes = written(der);
  mbedtls_pk_context pk;
  mbedtls_pk_init(&pk);
  ASSERT_EQ(0, mbedtls_pk_parse_public_key(
                   &pk, reinterpret_cast<const unsigned char*>(derBytes.data()), derBytes.size()));
  crypto::RsaPublicKey back;
  back.impl().setFromContext(*mbedtls_pk_rsa(pk));
  mbedtls_pk_free(&pk);
  EXPECT_TRUE(back == pub);
  std::string opensslDer = runCommand("openssl rsa -pubin -in " + testPkiFile("rsa-pub.pem") +
                                      " -RSAPublicKey_out -outform DER 2>/dev/null");
  EXPECT_EQ(opensslDer, derBytes);
}
