/*
 * Tests the password helpers against both stored forms, the exact messages they log, and the
 * refusal to return a plain password from a hash record. Log output is collected by
 * testsupport::LogCapture on the "PloxaAuthUtil" source, set up just before the calls whose
 * records are counted.
 */
#include "tqcore/libs/svr/PloxaAuthUtil.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testsupport/LogCapture.h"
#include "tqcore/base/crypto/PasswordHash.h"
#include "tqcore/base/plat/StrUtil.h"
#include "tqcore/base/rdr/ObfPasswd.h"

namespace svr {
namespace {

TEST(PloxaAuthUtil, EncodedPasswordsCheck) {
  // Each check runs once for a hash record and once for the legacy form; SCOPED_TRACE names which
  // one on failure.
  for (bool legacy : {false, true}) {
    SCOPED_TRACE(legacy);
    plat::MBuf<unsigned char> stored = encodePassword("p4ss", legacy);
    EXPECT_TRUE(stored.isSecure());
    // Only the non-legacy encoding is recognised as a hash record.
    EXPECT_EQ(!legacy, crypto::isPasswordHash(stored.length(), stored.data()));
    EXPECT_TRUE(hasPassword(stored.data(), stored.length()));
    EXPECT_TRUE(checkPassword("p4ss", stored.data(), stored.length(), "admin"));
    EXPECT_FALSE(checkPassword("p4ssx", stored.data(), stored.length(), "admin"));
    // A prefix of the password must fail too, which in the legacy form rests on the length check.
    EXPECT_FALSE(checkPassword("p4s", stored.data(), stored.length(), "admin"));
    // A null typed password answers false in both forms.
    EXPECT_FALSE(checkPassword(nullptr, stored.data(), stored.length(), "admin"));
  }
}

TEST(PloxaAuthUtil, HexIsAHashRecordOfTheDefaultRounds) {
  plat::SecureString hex = encodePasswordHex("secret");
  std::string text = hex.str();
  // 174 hex digits are 87 bytes; the test pins only the leading 14 digits and that every digit is
  // lower-case hex.
  EXPECT_EQ(174u, text.size());
  EXPECT_EQ("50326100004e20", text.substr(0, 14));
  EXPECT_EQ(std::string::npos, text.find_first_not_of("0123456789abcdef"));
}

TEST(PloxaAuthUtil, EmptyOrBadStoredValues) {
  plat::MBuf<unsigned char> empty;
  // The legacy form of an empty password decodes to empty, so it holds no password.
  plat::obfuscatePasswd(empty, "");
  EXPECT_FALSE(hasPassword(empty.data(), empty.length()));
  const unsigned char bad[] = {1, 2, 3};
  // Three bytes that neither form accepts.
  EXPECT_FALSE(hasPassword(bad, 3));
  testsupport::LogCapture capture("capploxa", "PloxaAuthUtil", 100);
  EXPECT_FALSE(checkPassword("x", empty.data(), empty.length(), ""));
  EXPECT_FALSE(checkPassword("x", bad, 3, nullptr));
  // Three records: one for the empty value, then two for the malformed one, the debug message at
  // level 100 and the error at level 0.
  ASSERT_EQ(3u, capture.records().size());
  EXPECT_EQ((testsupport::LogRecord{0, "PloxaAuthUtil", "No password configured for default user"}),
            capture.records()[0]);
  EXPECT_EQ(100, capture.records()[1].level);
  EXPECT_EQ(0u, capture.records()[1].text.find("Error getting password for default user: "));
  EXPECT_EQ((testsupport::LogRecord{0, "PloxaAuthUtil", "No password configured for default user"}),
            capture.records()[2]);
}

TEST(PloxaAuthUtil, PlainPasswordOnlyFromTheObfuscatedForm) {
  plat::MBuf<unsigned char> legacy = encodePassword("old", true);
  plat::SecureString plain;
  EXPECT_TRUE(getPlainPassword(plain, legacy.data(), legacy.length(), "view", true));
  EXPECT_STREQ("old", plain.str());

  plat::MBuf<unsigned char> record = encodePassword("new");
  testsupport::LogCapture capture("capploxa", "PloxaAuthUtil", 100);
  // With logErrors false the refusal leaves no record.
  EXPECT_FALSE(getPlainPassword(plain, record.data(), record.length(), "view", false));
  EXPECT_TRUE(capture.records().empty());
  EXPECT_FALSE(getPlainPassword(plain, record.data(), record.length(), "view", true));
  ASSERT_EQ(1u, capture.records().size());
  EXPECT_EQ("Error getting password for view user: PloxaAuth sectype not supported with salted hash",
            capture.records()[0].text);
  // The failed call leaves plain null, although it held "old" before.
  EXPECT_EQ(nullptr, plain.get());
}

}  // namespace
}  // namespace svr
