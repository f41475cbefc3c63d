/*
 * Checks the password blob functions against an independent DES computation, the marker and length
 * rules, the stream form's limits and the key setting. All of these tests share the global key
 * setting; the last test changes it and unsets it again at its end, so the others see the default
 * key that the reference computation uses.
 */
#include "tqcore/base/rdr/ObfPasswd.h"

#include <gtest/gtest.h>
#include <mbedtls/des.h>

#include <string>
#include <vector>

#include "tqcore/base/plat/Configuration.h"
#include "tqcore/base/plat/DesKeySchedule.h"
#include "tqcore/base/plat/Exception.h"
#include "tqcore/base/rdr/MemInStream.h"
#include "tqcore/base/rdr/MemOutStream.h"

namespace {

using plat::MBuf;
using plat::SecureString;

// Must equal the setting's default, because the reference blobs are computed with it directly.
const unsigned char Key[8] = {0x5c, 0x0e, 0x91, 0xd3, 0x27, 0xa8, 0x4f, 0x6b};

// The blob computed independently: the bits of each key byte mirrored, then
// the published DES in ECB mode over the zero-padded password.
std::vector<unsigned char> referenceBlob(const std::string& password) {
  unsigned char key[8];
  for (int i = 0; i < 8; i++) {
    unsigned char r = 0;
    // Reverses the bit order of each key byte: bit b of the input becomes bit 7-b of r.
    for (int b = 0; b < 8; b++) r = static_cast<unsigned char>(r << 1 | (Key[i] >> b & 1));
    key[i] = r;
  }
  mbedtls_des_context des;
  mbedtls_des_init(&des);
  mbedtls_des_setkey_enc(&des, key);
  size_t padded = password.size() < 8 ? 8 : (password.size() + 7) / 8 * 8;
  std::vector<unsigned char> blob(padded, 0);
  memcpy(blob.data(), password.data(), password.size());
  for (size_t off = 0; off < padded; off += 8) mbedtls_des_crypt_ecb(&des, &blob[off], &blob[off]);
  mbedtls_des_free(&des);
  bool nonAscii = false;
  for (unsigned char c : password) nonAscii |= c > 127;
  // The marker is appended after enciphering, so it stays plain as in the code under test.
  if (nonAscii) blob.insert(blob.end(), {'U', 'T', 'F', '8'});
  return blob;
}

// Returns the message of the plat::Exception that f throws, or "no error"; exceptions of other
// types pass through.
std::string errorOf(void (*f)()) {
  try {
    f();
  } catch (plat::Exception& e) {
    return e.str();
  }
  return "no error";
}

TEST(rdr_ObfPasswd, BlobsMatchDesAndReadBack) {
  const struct {
    std::string password;
    int length;
  } cases[] = {
      {"", 8}, {"a", 8}, {"12345678", 8}, {"123456789", 16}, {"p\xc3\xa4ss", 12}, {std::string(17, 'x'), 24},
  };
  // Expected lengths: 0, 1 and 8 bytes give one block and 9 give two; "p\xc3\xa4ss" is 5 bytes,
  // two of them above 127, so 8 plus the 4-byte marker; 17 bytes give three blocks.
  for (const auto& c : cases) {
    MBuf<unsigned char> blob;
    plat::obfuscatePasswd(blob, c.password.c_str());
    EXPECT_TRUE(blob.isSecure());
    ASSERT_EQ(blob.length(), c.length) << c.password;
    EXPECT_EQ(std::vector<unsigned char>(blob.begin(), blob.end()), referenceBlob(c.password)) << c.password;
    SecureString back;
    plat::deobfuscatePasswd(back, blob);
    ASSERT_NE(back.get(), nullptr);
    EXPECT_STREQ(back.str(), c.password.c_str());
  }
  MBuf<unsigned char> none;
  plat::obfuscatePasswd(none, nullptr);
  EXPECT_EQ(none.length(), 0);
  // An empty blob replaces an earlier value with null.
  SecureString back("old");
  plat::deobfuscatePasswd(back, none);
  EXPECT_EQ(back.get(), nullptr);
}

TEST(rdr_ObfPasswd, MarkerAndLengthRules) {
  SecureString out;
  plat::deobfuscatePasswd(out, MBuf<unsigned char>(reinterpret_cast<const unsigned char*>("UTF8"), 4));
  ASSERT_NE(out.get(), nullptr);
  EXPECT_STREQ(out.str(), "");

  // 12 bytes that do not end in the marker break the length rule; the exception leaves out with
  // its old value.
  MBuf<unsigned char> twelve(reinterpret_cast<const unsigned char*>("0123456789ab"), 12);
  SecureString kept("kept");
  try {
    plat::deobfuscatePasswd(kept, twelve);
    FAIL() << "no throw";
  } catch (plat::Exception& e) {
    EXPECT_STREQ(e.str(), "bad obfuscated password length");
  }
  EXPECT_STREQ(kept.str(), "kept");

  // The parity bit (value 128) of each key byte does not count.
  unsigned char key[8], flipped[8], block[8] = {1, 2, 3, 4, 5, 6, 7, 8}, a[8], b[8];
  memcpy(key, Key, 8);
  for (int i = 0; i < 8; i++) flipped[i] = key[i] ^ 0x80;
  plat::DesKeySchedule(key, true).process(block, a);
  plat::DesKeySchedule(flipped, true).process(block, b);
  EXPECT_EQ(memcmp(a, b, 8), 0);
}

TEST(rdr_ObfPasswd, StreamFormAndItsLimits) {
  rdr::MemOutStream out;
  plat::writeObfPasswd(out, nullptr);
  plat::writeObfPasswd(out, "secret");
  plat::writeObfPasswd(out, std::string(512, 'a').c_str());
  plat::writeObfPasswd(out, (std::string(502, 'a') + "\xc3\xa4").c_str());
  // Each blob has a 2-byte length prefix: null gives length 0 and no blob; "secret" gives one
  // block; 512 ASCII bytes give 512; 502 bytes plus two above 127 pad to 504, plus the 4-byte
  // marker, for 508.
  ASSERT_EQ(out.length(), 2 + 2 + 8 + 2 + 512 + 2 + 508);
  EXPECT_EQ(out.data()[0], 0);
  EXPECT_EQ(out.data()[1], 0);

  rdr::MemInStream in(out.data(), out.length());
  SecureString p;
  plat::readObfPasswd(p, in);
  EXPECT_EQ(p.get(), nullptr);
  plat::readObfPasswd(p, in);
  EXPECT_STREQ(p.str(), "secret");
  plat::readObfPasswd(p, in);
  EXPECT_EQ(std::string(p.str()), std::string(512, 'a'));
  plat::readObfPasswd(p, in);
  EXPECT_EQ(std::string(p.str()), std::string(502, 'a') + "\xc3\xa4");

  EXPECT_EQ(errorOf([] {
              rdr::MemOutStream o;
              // 513 bytes pad to 520, which is over 512.
              plat::writeObfPasswd(o, std::string(513, 'a').c_str());
            }),
            "writeObfPasswd: password too long");
  EXPECT_EQ(errorOf([] {
              rdr::MemOutStream o;
              // 505 bytes pad to 512, and the marker makes 516.
              plat::writeObfPasswd(o, (std::string(503, 'a') + "\xc3\xa4").c_str());
            }),
            "writeObfPasswd: password too long");
  EXPECT_EQ(errorOf([] {
              // The length prefix 0x0201 is 513, one over the limit, so the call throws before it
              // reads the bytes that follow.
              const unsigned char tooLong[] = {0x02, 0x01, 0, 0};
              rdr::MemInStream i(tooLong, 4);
              SecureString s;
              plat::readObfPasswd(s, i);
            }),
            "readObfPasswd: password too long");
  // The prefix promises 8 bytes, but only 3 follow.
  const unsigned char shortStream[] = {0x00, 0x08, 1, 2, 3};
  rdr::MemInStream cut(shortStream, 5);
  EXPECT_THROW(plat::readObfPasswd(p, cut), rdr::EndOfStream);
}

TEST(rdr_ObfPasswd, KeyIsAnInternalSettingWithTheBuiltInDefault) {
  plat::BinaryParameter* key = plat::Configuration::global().getBinaryParam("_PasswdObfuscationKey");
  ASSERT_NE(key, nullptr);
  EXPECT_STREQ(key->getValueStrAt(0).str(), "<binary>");
  // The value text is Key in hexadecimal, so the setting's default and the reference key agree.
  EXPECT_STREQ(key->getValueStr().str(), "5c0e91d327a84f6b");

  MBuf<unsigned char> before;
  plat::obfuscatePasswd(before, "pw");
  // A different 8-byte key changes the blob, and the blob still reads back, because both
  // directions use the current setting.
  ASSERT_TRUE(key->setParam("0102030405060708", 10));
  MBuf<unsigned char> after;
  plat::obfuscatePasswd(after, "pw");
  EXPECT_NE(memcmp(before.data(), after.data(), 8), 0);
  SecureString back;
  plat::deobfuscatePasswd(back, after);
  EXPECT_STREQ(back.str(), "pw");
  // With a 2-byte key, every call throws until the setting is unset.
  ASSERT_TRUE(key->setParam("0102", 10));
  EXPECT_EQ(errorOf([] {
              MBuf<unsigned char> b;
              plat::obfuscatePasswd(b, "pw");
            }),
            "_PasswdObfuscationKey must hold 8 bytes");
  // Restores the default so that other tests see the built-in key.
  key->unset(10, false);
}

}  // namespace
