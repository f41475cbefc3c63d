/*
 * Checks Hmac against RFC 4231 vectors and against mbedTLS's own HMAC for keys on both sides of
 * the 64- and 128-byte block sizes, then checks that reset and a saved state keep the key so later
 * MACs still match.
 */
#include "tqcore/base/crypto/Hmac.h"

#include <gtest/gtest.h>
#include <mbedtls/md.h>
#include <string>

#include "tqcore/base/plat/Hex.h"
#include "tqcore/base/rdr/MemInStream.h"
#include "tqcore/base/rdr/MemOutStream.h"

namespace {

std::string hex(const void* p, int n) {
  return plat::binToHex(static_cast<const unsigned char*>(p), n).get();
}

std::string mac(int bits, const std::string& key, const std::string& data) {
  crypto::Hmac h(bits, static_cast<int>(key.size()), key.data());
  h.update(static_cast<int>(data.size()), data.data());
  // 64 bytes fits the largest digest; the hex takes only digestBytes() of it.
  unsigned char out[64];
  h.finish(out, sizeof(out));
  return hex(out, h.digestBytes());
}

std::string mbedtlsMac(int bits, const std::string& key, const std::string& data) {
  // Maps the digest size to mbedTLS's type; any other value falls through to SHA-512.
  mbedtls_md_type_t type = bits == 160   ? MBEDTLS_MD_SHA1
                           : bits == 224 ? MBEDTLS_MD_SHA224
                           : bits == 256 ? MBEDTLS_MD_SHA256
                           : bits == 384 ? MBEDTLS_MD_SHA384
                                         : MBEDTLS_MD_SHA512;
  unsigned char out[64];
  mbedtls_md_hmac(mbedtls_md_info_from_type(type),
                  reinterpret_cast<const unsigned char*>(key.data()), key.size(),
                  reinterpret_cast<const unsigned char*>(data.data()), data.size(), out);
  return hex(out, bits / 8);
}

}  // namespace

TEST(crypto_Hmac, MatchesRfc4231Vectors) {
  const std::string key1(20, '\x0b'), data1 = "Hi There";
  const std::string key2 = "Jefe", data2 = "what do ya want for nothing?";
  // A 131-byte key is longer than both block sizes, so it is hashed before padding.
  const std::string key6(131, '\xaa'), data6 = "Test Using Larger Than Block-Size Key - Hash Key First";
  struct Case {
    int bits;
    const std::string& key;
    const std::string& data;
    const char* expected;
  } cases[] = {
      {224, key1, data1, "896fb1128abbdf196832107cd49df33f47b4b1169912ba4f53684b22"},
      {256, key1, data1, "b0344c61d8db38535ca8afceaf0bf12b881dc200c9833da726e9376c2e32cff7"},
      {384, key1, data1,
       "afd03944d84895626b0825f4ab46907f15f9dadbe4101ec682aa034c7cebc59c"
       "faea9ea9076ede7f4af152e8b2fa9cb6"},
      {512, key1, data1,
       "87aa7cdea5ef619d4ff0b4241a1d6cb02379f4e2ce4ec2787ad0b30545e17cde"
       "daa833b7d6b8a702038b274eaea3f4e4be9d914eeb61f1702e696c203a126854"},
      {256, key2, data2, "5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843"},
      {512, key2, data2,
       "164b7a7bfcf819e2e395fbe73b56e0a387bd64222e831fd610270cd7ea250554"
       "9758bf75c05a994a6d034f65f8f0e6fdcaeab1a34d4a6b4b636e070a38bce737"},
      {256, key6, data6, "60e431591ee0b67f0d8a26aacbf5b77f8e0bc6213728c5140546040f0ee37f54"},
      {512, key6, data6,
       "80b24263c7c1a3ebb71493c1dd7be8b49b46d1f41b4aeec1121b013783f8f352"
       "6b56d037e05f2598bd0fd2215d6a1e5295e64f73f63f0aec8b915a985d786598"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(c.expected, mac(c.bits, c.key, c.data)) << c.bits << " bits, key of " << c.key.size();
}

TEST(crypto_Hmac, KeysAroundTheBlockSizeMatchMbedTls) {
  const std::string data = "message";
  for (int bits : {160, 224, 256, 384, 512}) {
    // 63, 64 and 65 straddle the 64-byte block of SHA-1 to SHA-256, and 127, 128 and 129 the
    // 128-byte block of SHA-384 and SHA-512; 0 is the empty key and 200 is longer than either.
    for (int keyLen : {0, 1, 63, 64, 65, 127, 128, 129, 200}) {
      std::string key(static_cast<size_t>(keyLen), 'k');
      for (int i = 0; i < keyLen; ++i)
        key[static_cast<size_t>(i)] = static_cast<char>(i * 13 + 1);
      EXPECT_EQ(mbedtlsMac(bits, key, data), mac(bits, key, data)) << bits << " bits, key " << keyLen;
    }
  }
}

TEST(crypto_Hmac, ResetAfterFinishGivesTheSameResultAsAFreshObject) {
  const std::string key = "secret key";
  // Built without a key, so setKey must start the inner hash before any update.
  crypto::Hmac h(256);
  h.setKey(static_cast<int>(key.size()), key.data());
  unsigned char first[32], second[32];
  h.update(5, "first");
  h.finish(first, sizeof(first));
  // Without this reset the second update would continue the outer hash of the first message.
  h.reset();
  h.update(6, "second");
  h.finish(second, sizeof(second));
  EXPECT_EQ(mac(256, key, "first"), hex(first, 32));
  EXPECT_EQ(mac(256, key, "second"), hex(second, 32));
  // A 31-byte buffer is smaller than SHA-256's 32-byte MAC, which is a fatal assertion.
  EXPECT_DEATH(h.finish(second, 31), "bufSize >= digestBits/8");
}

TEST(crypto_Hmac, SavedStateContinuesInAnotherObject) {
  const std::string key = "key", first = "first half, ", second = "second half";
  crypto::Hmac mac(512, static_cast<int>(key.size()), key.data());
  mac.update(static_cast<int>(first.size()), first.data());
  rdr::MemOutStream saved;
  mac.writeState(saved);

  // No key here: readState brings the hash state and both pad blocks, so the resumed MAC equals
  // one over the whole message.
  crypto::Hmac resumed(512);
  rdr::MemInStream in(saved.data(), saved.length());
  resumed.readState(in);
  resumed.update(static_cast<int>(second.size()), second.data());
  unsigned char a[64], b[64];
  resumed.finish(a, sizeof(a));
  crypto::Hmac whole(512, static_cast<int>(key.size()), key.data());
  whole.update(static_cast<int>((first + second).size()), (first + second).data());
  whole.finish(b, sizeof(b));
  EXPECT_EQ(hex(b, 64), hex(a, 64));
}
