/*
 * Tests EcKey's Montgomery key agreement against published RFC 7748 vectors and against the
 * openssl tool, checks the public, private and signature stream forms with their error texts, and
 * checks ECDSA signing and verifying on P-256. Helpers build stream forms from raw bytes (a length
 * byte before a Montgomery public value, a two-byte big-endian length before a private scalar) and
 * read them into keys, so each test works in the forms the header describes.
 */
#include "tqcore/base/crypto/EcKey.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "testsupport/Expect.h"
#include "testsupport/TempDir.h"
#include "testsupport/TestPki.h"
#include "tqcore/base/plat/AssertionFail.h"
#include "tqcore/base/plat/Hex.h"
#include "tqcore/base/rdr/MemInStream.h"
#include "tqcore/base/rdr/MemOutStream.h"

using crypto::EcKey;

namespace {

using testsupport::thrownText;

std::string written(rdr::MemOutStream& out) {
  return std::string(reinterpret_cast<const char*>(out.data()), size_t(out.length()));
}

std::string unhex(const std::string& hex) {
  // Reads two hex digits per byte; a trailing odd digit is dropped because the loop needs both
  // digits of a pair.
  std::string out;
  for (size_t i = 0; i + 1 < hex.size(); i += 2)
    out += char(std::stoi(hex.substr(i, 2), nullptr, 16));
  return out;
}

std::string hex(const std::string& s) {
  return plat::binToHex(reinterpret_cast<const unsigned char*>(s.data()), int(s.size())).str();
}

std::string hex(const plat::MBuf<unsigned char>& b) {
  return plat::binToHex(b.data(), b.length()).str();
}

crypto::ByteView view(const std::string& s) {
  return {reinterpret_cast<const uint8_t*>(s.data()), int(s.size())};
}

// The private form of an RFC 7748 scalar (little-endian bytes), clamped as
// X25519 and X448 use it.
std::string montgomeryPrivate(EcKey::Curve curve, const std::string& scalarLe) {
  // Reverses the little-endian scalar into the big-endian order of the private form, so d[0] is
  // the most significant byte.
  std::string d(scalarLe.rbegin(), scalarLe.rend());
  if (curve == EcKey::Curve25519) {
    // X25519 clamping in big-endian order: byte 0 loses bit 255 and gains bit 254, and byte 31
    // loses its low three bits; X448 sets the top bit and clears the low two bits. Clamping here
    // makes the stored scalar the one the curve function uses, so shared secrets match the
    // vectors.
    d[0] = char((d[0] & 0x7f) | 0x40);
    d[31] = char(d[31] & 0xf8);
  } else {
    d[0] = char(d[0] | 0x80);
    d[55] = char(d[55] & 0xfc);
  }
  // Prepends the U16 length big-endian; the size (32 or 56) fits one byte, so the high byte is 0.
  return std::string{char(0), char(d.size())} + d;
}

// The bool result is ignored; a failing read shows up as an exception.
void readPrivate(EcKey& key, const std::string& form) {
  rdr::MemInStream in(form.data(), int(form.size()));
  key.readPrivate(in);
}

void readPublic(EcKey& key, const std::string& form) {
  rdr::MemInStream in(form.data(), int(form.size()));
  key.readPublic(in);
}

std::string publicForm(const EcKey& key) {
  rdr::MemOutStream out;
  key.writePublic(out);
  return written(out);
}

struct Rfc7748 {
  EcKey::Curve curve;
  const char* alicePrivate;
  const char* alicePublic;
  const char* bobPublic;
  const char* shared;
};

const Rfc7748 kVectors[] = {
    {EcKey::Curve25519, "77076d0a7318a57d3c16c17251b26645df4c2f87ebc0992ab177fba51db92c2a",
     "8520f0098930a754748b7ddcb43ef75a0dbf3a0d26381af4eba4a98eaa9b4e6a",
     "de9edb7d7b7dc1b4d35b61c2ece435373f8343c85b78674dadfc7e146f882b4f",
     "4a5d9d5ba4ce2de1728e3bf480350f25e07e21c947d19e3376f09b3c1e161742"},
    {EcKey::Curve448,
     "9a8f4925d1519f5775cf46b04b5800d4ee9ee8bae8bc5565d498c28dd9c9baf574a9419744897391006382a6f127"
     "ab1d9ac2d8c0a598726b",
     "9b08f7cc31b7e3e67d22d5aea121074a273bd2b83de09c63faa73d2c22c5d9bbc836647241d953d40c5b12da88"
     "120d53177f80e532c41fa0",
     "3eb7a829b0cd20f5bcfc0b599b6feccf6da4627107bdb0d4f345b43027d8b972fc3e34fb4232a13ca706dcb57a"
     "ec3dae07bdc1c67bf33609",
     "07fff4181ac6cc95ec1c16a94a0f74d12da232ce40a77552281d282bb60c0b56fd2464c335543936521c2440"
     "3085d59a449a5037514a879d"},
};

}  // namespace

TEST(crypto_EcKey, MontgomeryAgreementMatchesRfc7748) {
  for (const Rfc7748& v : kVectors) {
    // Traces the curve's enum value, so a failure names the vector set it came from.
    SCOPED_TRACE(v.curve);
    EcKey alice(v.curve), bob(v.curve);
    readPrivate(alice, montgomeryPrivate(v.curve, unhex(v.alicePrivate)));
    std::string bobPub = unhex(v.bobPublic);
    // A Montgomery public form is the key length byte followed by the raw little-endian value.
    readPublic(bob, char(bobPub.size()) + bobPub);
    // Alice's public value is computed from her private scalar on read, so her written form must
    // equal the vector's public value.
    EXPECT_EQ(std::string(1, char(bobPub.size())) + unhex(v.alicePublic), publicForm(alice));
    plat::MBuf<unsigned char> shared;
    alice.computeSharedSecret(shared, bob);
    EXPECT_EQ(v.shared, hex(shared));
  }
}

TEST(crypto_EcKey, MontgomeryAgreementMatchesOpensslDerive) {
  testsupport::TempDir tmp;
  for (const char* alg : {"X25519", "X448"}) {
    EcKey::Curve curve = std::string(alg) == "X25519" ? EcKey::Curve25519 : EcKey::Curve448;
    size_t len = curve == EcKey::Curve25519 ? 32 : 56;
    std::string a = tmp.file("a.pem"), b = tmp.file("b.pem"), bPub = tmp.file("bpub.pem");
    int status = -1;
    testsupport::runCommand(std::string("openssl genpkey -algorithm ") + alg + " -out " + a +
                                " && openssl genpkey -algorithm " + alg + " -out " + b +
                                " && openssl pkey -in " + b + " -pubout -out " + bPub,
                            &status);
    // openssl generates two keys and writes the second one's public key; a nonzero status ends
    // this test here.
    ASSERT_EQ(0, status);
    std::string theirs = testsupport::runCommand("openssl pkeyutl -derive -inkey " + a +
                                                 " -peerkey " + bPub);
    // The raw key bytes sit at the end of both DER encodings, so the last len bytes are taken as
    // the scalar and the u value.
    std::string aDer = testsupport::runCommand("openssl pkey -in " + a + " -outform DER");
    std::string bDer = testsupport::runCommand("openssl pkey -in " + b + " -pubout -outform DER");
    ASSERT_GE(aDer.size(), len);
    ASSERT_GE(bDer.size(), len);

    EcKey ours(curve), peer(curve);
    // openssl's raw private key is unclamped; montgomeryPrivate clamps it as X25519 and X448 do,
    // so the derived secret matches openssl's.
    readPrivate(ours, montgomeryPrivate(curve, aDer.substr(aDer.size() - len)));
    readPublic(peer, char(len) + bDer.substr(bDer.size() - len));
    plat::MBuf<unsigned char> shared;
    ours.computeSharedSecret(shared, peer);
    EXPECT_EQ(hex(theirs), hex(shared)) << alg;
  }
}

TEST(crypto_EcKey, TwoGeneratedPartiesAgree) {
  EcKey a(EcKey::Curve25519), b(EcKey::Curve25519);
  a.generate();
  b.generate();
  EcKey aPub(EcKey::Curve25519);
  // b derives from a key rebuilt from a's written public form while a uses b directly, so
  // agreement also checks the public form's round trip.
  readPublic(aPub, publicForm(a));
  plat::MBuf<unsigned char> ab, ba;
  a.computeSharedSecret(ab, b);
  b.computeSharedSecret(ba, aPub);
  EXPECT_EQ(32, ab.length());
  EXPECT_EQ(hex(ab), hex(ba));
}

TEST(crypto_EcKey, MontgomeryPublicFormAndItsErrors) {
  EcKey key(EcKey::Curve25519);
  key.generate();
  std::string form = publicForm(key);
  // 33 bytes: the length byte 32 and the 32-byte value.
  ASSERT_EQ(33u, form.size());
  EXPECT_EQ(32, form[0]);
  EcKey back(EcKey::Curve25519);
  plat::MBuf<unsigned char> raw;
  rdr::MemInStream in(form.data(), int(form.size()));
  back.readPublic(in, &raw);
  // raw receives every byte read for the form, the length byte included.
  EXPECT_EQ(hex(form), hex(raw));
  EXPECT_EQ(form, publicForm(back));

  // A length byte of 31 on Curve25519 does not match the 32-byte key length.
  std::string shortForm = char(31) + std::string(31, '\x05');
  EXPECT_EQ("Bad length", thrownText([&] { readPublic(back, shortForm); }));
  EXPECT_EQ("Operation not supported for key type", thrownText([&] {
              rdr::MemOutStream out;
              key.sign(out, view("x"), 256);
            }));
  EcKey other(EcKey::Curve448);
  // The assertion text names the failed condition, so only its presence is checked.
  EXPECT_NE(std::string::npos, thrownText([&] { key.getPublicKey(other); })
                                   .find("pubKey->impl->curve == impl->curve"));
}

TEST(crypto_EcKey, EcdsaIsDeterministicAndChecksTheData) {
  EcKey key(EcKey::Secp256r1);
  key.generate();
  std::string form = publicForm(key);
  // The four marker bytes, a length byte of 65 (0x41), then the uncompressed point, which starts
  // with 04 under SEC1.
  ASSERT_EQ(4u + 1 + 65, form.size());
  EXPECT_EQ("fffecd5a4104", hex(form.substr(0, 6)));

  std::string data = "signed data";
  rdr::MemOutStream s1, s2;
  // The same key and data under SHA-384 give a second signature, verified below.
  key.sign(s1, view(data), 256);
  key.sign(s2, view(data), 384);
  rdr::MemOutStream again;
  key.sign(again, view(data), 256);
  std::string sig = written(s1);
  // Deterministic ECDSA gives the same bytes for the same key, data and digest.
  EXPECT_EQ(sig, written(again));

  EcKey pub(EcKey::Secp256r1);
  key.getPublicKey(pub);
  // Equality compares curve and public point only, so a public-only copy equals the full key.
  EXPECT_TRUE(pub == key);
  rdr::MemInStream in(sig.data(), int(sig.size()));
  EXPECT_TRUE(pub.verify(in, view(data), 256));
  std::string sig384 = written(s2);
  rdr::MemInStream in384(sig384.data(), int(sig384.size()));
  EXPECT_TRUE(pub.verify(in384, view(data), 384));

  std::string changed = data;
  changed[3] ^= 1;
  rdr::MemInStream bad(sig.data(), int(sig.size()));
  // The thrown text begins with the caller's message, then ": " and mbedTLS's description of the
  // code.
  EXPECT_EQ(0u, thrownText([&] { pub.verify(bad, view(changed), 256); })
                    .find("Invalid signature: "));

  // A P-256 signature is 2n = 64 bytes; 0, 65 and 66 are all refused, and only the two length
  // bytes are consumed before the throw.
  for (int len : {0, 65, 66}) {
    std::string form = std::string{char(0), char(len)} + std::string(size_t(len), '\x01');
    rdr::MemInStream lenIn(form.data(), int(form.size()));
    EXPECT_EQ("Invalid signature length", thrownText([&] { pub.verify(lenIn, view(data), 256); }))
        << len;
    EXPECT_EQ(2, lenIn.pos()) << len;
  }
}

TEST(crypto_EcKey, PrivateFormLimits) {
  EcKey p521(EcKey::Secp521r1);
  // A 66-byte scalar of value 1, the most bytes P-521 takes.
  std::string one = std::string{char(0), char(66)} + std::string(65, '\0') + '\x01';
  readPrivate(p521, one);
  rdr::MemOutStream out;
  p521.writePrivate(out);
  // Leading zero bytes are dropped on write: length 1, then the single byte 1.
  EXPECT_EQ(std::string("\x00\x01\x01", 3), written(out));

  std::string tooLong = std::string{char(0), char(67)} + std::string(67, '\x01');
  // 67 bytes is past the length limit and is refused before mbedTLS sees the value.
  EXPECT_EQ("Invalid private key", thrownText([&] { readPrivate(p521, tooLong); }));
  EcKey p256(EcKey::Secp256r1);
  std::string zero = std::string{char(0), char(1)} + '\0';
  // A zero scalar passes the length check but mbedTLS rejects it, so its description follows the
  // message.
  EXPECT_EQ(0u, thrownText([&] { readPrivate(p256, zero); }).find("Invalid private key: "));
}

TEST(crypto_EcKey, SeedDerivation) {
  // The two seeds differ only in their first byte, 0xc3 against 0x01.
  std::string high(32, '\x5a'), low(32, '\x5a');
  high[0] = char(0xc3);
  low[0] = 0x01;
  auto derived = [](const std::string& seed, bool flag) {
    EcKey k(EcKey::Curve25519);
    k.setFromNcwSeed(view(seed), flag);
    return publicForm(k);
  };
  // For the 0xc3 seed the flag makes no difference to the derived key; for the 0x01 seed it does.
  EXPECT_EQ(derived(high, false), derived(high, true));
  EXPECT_NE(derived(low, false), derived(low, true));
  EcKey k(EcKey::Curve25519);
  k.setFromNcwSeed(view(high), false);
  rdr::MemOutStream priv;
  k.writePrivate(priv);
  std::string d = written(priv).substr(2);
  // The derived scalar is clamped: the top two bits of the first big-endian byte are 01, and the
  // low three bits of the last byte are 0.
  EXPECT_EQ(0x40, d[0] & 0xc0);
  EXPECT_EQ(0, d[31] & 0x07);
}
