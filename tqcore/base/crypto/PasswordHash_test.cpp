/*
 * Checks password records: the key in a binary record against the openssl tool's PBKDF2,
 * acceptance of only the right password, the limits on rounds and the "PasswordHashRounds"
 * setting, rejection of altered binary records, and the layout and strictness of text records.
 */
#include "tqcore/base/crypto/PasswordHash.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "tqcore/base/plat/Configuration.h"
#include "tqcore/base/plat/ConfigParameter.h"
#include "tqcore/base/plat/Hex.h"

namespace crypto {
namespace {

uint32_t roundsOf(const plat::MBuf<unsigned char>& record) {
  // Reads the 32-bit big-endian count at offsets 3 to 6.
  return uint32_t(record[3]) << 24 | uint32_t(record[4]) << 16 | uint32_t(record[5]) << 8 | record[6];
}

// PBKDF2-HMAC-SHA-512 as the openssl tool derives it, in lower-case hex.
std::string opensslKey(const char* password, const unsigned char* salt, uint32_t rounds) {
  // openssl takes the salt as hex and prints the key; the loop below keeps only hex digits,
  // lower-cased, so separators in its output drop out.
  std::string command = std::string("openssl kdf -keylen 64 -kdfopt digest:SHA512 -kdfopt pass:") + password +
                        " -kdfopt hexsalt:" + plat::binToHex(salt, 16).str() +
                        " -kdfopt iter:" + std::to_string(rounds) + " PBKDF2";
  FILE* pipe = popen(command.c_str(), "r");
  EXPECT_TRUE(pipe);
  std::string hex;
  for (int c; pipe && (c = fgetc(pipe)) != EOF;)
    if (isxdigit(c)) hex += char(tolower(c));
  if (pipe) {
    EXPECT_EQ(0, pclose(pipe));
  }
  return hex;
}

TEST(PasswordHash, RecordHoldsTheOpensslKey) {
  plat::MBuf<unsigned char> record;
  makePasswordHash(record, "Secret1", 1000);
  ASSERT_EQ(PasswordHashLength, record.length());
  EXPECT_TRUE(record.isSecure());
  EXPECT_EQ(0, memcmp(record.data(), "P2a", 3));
  EXPECT_EQ(1000u, roundsOf(record));
  EXPECT_EQ(opensslKey("Secret1", record.data() + 7, 1000),
            std::string(plat::binToHex(record.data() + 23, 64).str()));
}

TEST(PasswordHash, CheckAcceptsOnlyThePassword) {
  plat::MBuf<unsigned char> record;
  makePasswordHash(record, "Secret1", 1000);
  EXPECT_TRUE(checkPasswordHash("Secret1", record.length(), record.data()));
  // A case change, a shorter and a longer password, and the empty password are all refused.
  for (const char* other : {"secret1", "Secret", "Secret12", ""}) EXPECT_FALSE(checkPasswordHash(other, record.length(), record.data())) << other;
  EXPECT_FALSE(checkPasswordHash(nullptr, record.length(), record.data()));
  plat::MBuf<unsigned char> none;
  makePasswordHash(none, nullptr, 1000);
  EXPECT_TRUE(none.empty());
}

TEST(PasswordHash, RoundsAreClamped) {
  struct Case {
    int rounds;
    uint32_t written;
  } cases[] = {{0, 20000}, {-3, 20000}, {5, 5}};
  for (const Case& c : cases) {
    EXPECT_EQ(c.written, uint32_t(newPasswordHashRounds(c.rounds))) << c.rounds;
    plat::MBuf<unsigned char> record;
    makePasswordHash(record, "x", c.rounds);
    EXPECT_EQ(c.written, roundsOf(record)) << c.rounds;
  }
  // Counts too large to derive here are cut without deriving.
  EXPECT_EQ(20000000, newPasswordHashRounds(30000000));
  EXPECT_EQ(20000000, newPasswordHashRounds(20000000));
  // The setting gives the rounds of new records.
  ASSERT_TRUE(plat::Configuration::global().set("PasswordHashRounds", "1500", 30));
  plat::MBuf<unsigned char> record;
  makePasswordHash(record, "x");
  // The setting is removed again after one record, so later tests see the default.
  plat::Configuration::global().getIntParam("PasswordHashRounds")->unset(30, false);
  EXPECT_EQ(1500u, roundsOf(record));
  // 999 is below the parameter's minimum of 1000, so the set fails.
  EXPECT_FALSE(plat::Configuration::global().set("PasswordHashRounds", "999", 30));
}

TEST(PasswordHash, MalformedRecordsCheckFalse) {
  plat::MBuf<unsigned char> good;
  makePasswordHash(good, "pw", 1000);
  auto changed = [&](int index, unsigned char value) {
    plat::MBuf<unsigned char> copy(good);
    copy[index] = value;
    return copy;
  };
  // Each changed marker byte, and a flipped bit in the first key byte at 23, must fail the check.
  std::vector<plat::MBuf<unsigned char>> bad = {changed(0, 'p'), changed(1, '3'), changed(2, 'b'),
                                                 changed(23, good[23] ^ 1)};
  // A zero count, one past the maximum, and records one byte short or long must fail too.
  plat::MBuf<unsigned char> zeroRounds(good), tooMany(good), shorter(good), longer(good);
  zeroRounds[3] = zeroRounds[4] = zeroRounds[5] = zeroRounds[6] = 0;
  // 20000001 = 0x01312d01
  tooMany[3] = 0x01, tooMany[4] = 0x31, tooMany[5] = 0x2d, tooMany[6] = 0x01;
  shorter.resize(86);
  longer.resize(88);
  bad.push_back(zeroRounds);
  bad.push_back(tooMany);
  bad.push_back(shorter);
  bad.push_back(longer);
  for (const plat::MBuf<unsigned char>& record : bad) {
    EXPECT_FALSE(checkPasswordHash("pw", record.length(), record.data()));
  }
  EXPECT_FALSE(isPasswordHash(86, good.data()));
  EXPECT_TRUE(isPasswordHash(87, good.data()));
}

TEST(PasswordHash, TextRecords) {
  plat::String text = makePasswordHashText("pw", 1000);
  std::string record = text.str();
  ASSERT_EQ(std::string("a$1000$"), record.substr(0, 7));
  // 7 characters of "a$1000$", 24 Base64 characters for the 16-byte salt, the '$', then 88 for the
  // 64-byte key.
  ASSERT_EQ(7u + 24 + 1 + 88, record.size());
  EXPECT_EQ('$', record[7 + 24]);
  EXPECT_TRUE(checkPasswordHashText(text.str(), "pw"));
  EXPECT_FALSE(checkPasswordHashText(text.str(), "pW"));
  EXPECT_FALSE(checkPasswordHashText(text.str(), nullptr));
  EXPECT_FALSE(checkPasswordHashText(nullptr, "pw"));
  EXPECT_TRUE(makePasswordHashText(nullptr).isNull());
  // Each entry differs from the good record in one way: wrong marker, a leading zero in the count,
  // text after the count, zero rounds, an extra '=', a missing last character, a salt that is not
  // Base64, and records cut off after the marker or the count.
  const std::string bad[] = {
      "b" + record.substr(1),
      "a$01000" + record.substr(6),  // a leading zero reads back differently
      "a$1000x" + record.substr(6),
      "a$0" + record.substr(6),
      record + "=",
      record.substr(0, record.size() - 1),
      "a$1000$!!!$" + record.substr(7 + 25),
      "a",
      "a$1000",
  };
  for (const std::string& b : bad) EXPECT_FALSE(checkPasswordHashText(b.c_str(), "pw")) << b;
}

}  // namespace
}  // namespace crypto
