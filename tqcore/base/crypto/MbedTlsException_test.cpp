/*
 * Checks the message, type name and code of MbedTlsException, comparing against mbedtls_strerror's
 * own text so the test does not depend on its wording.
 */
#include "tqcore/base/crypto/MbedTlsException.h"

#include <gtest/gtest.h>
#include <mbedtls/error.h>
#include <mbedtls/rsa.h>
#include <string>

namespace {

std::string mbedTlsText(int code) {
  char buf[256];
  mbedtls_strerror(code, buf, sizeof(buf));
  return buf;
}

}  // namespace

TEST(crypto_MbedTlsException, MessageIsFollowedByMbedTlsDescription) {
  const std::string rsa = mbedTlsText(MBEDTLS_ERR_RSA_VERIFY_FAILED);
  ASSERT_FALSE(rsa.empty());
  struct Case {
    const char* message;
    int code;
    std::string expected;
  } cases[] = {
      {"RSA verify error", MBEDTLS_ERR_RSA_VERIFY_FAILED, "RSA verify error: " + rsa},
      {"", MBEDTLS_ERR_RSA_VERIFY_FAILED, rsa},
      {"no code", 0, "no code"},
  };
  for (const Case& c : cases) {
    crypto::MbedTlsException e(c.message, c.code);
    EXPECT_EQ(c.expected, e.str()) << c.message;
    EXPECT_STREQ("MbedTls", e.typeName());
    EXPECT_EQ(c.code, e.code());
  }
}

TEST(crypto_MbedTlsException, LongMessagesAreCutToTheMessageSize) {
  std::string longText(300, 'x');
  crypto::MbedTlsException e(longText.c_str(), MBEDTLS_ERR_RSA_VERIFY_FAILED);
  // The 300-character message fills the buffer at 255 characters, so neither ": " nor the
  // description fits.
  EXPECT_EQ(std::string(255, 'x'), e.str());

  // The first argument only selects the printf-style constructor; the code stays 0.
  crypto::MbedTlsException f(0, "parse %s at %d", "key", 12);
  EXPECT_STREQ("parse key at 12", f.str());
  EXPECT_EQ(0, f.code());
}
