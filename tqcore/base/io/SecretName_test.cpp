#include "tqcore/base/io/SecretName.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(SecretName, NamesHoldingAWordOfTheListInAnyCaseAreSecrets) {
  for (const std::string& word : io::secretNameWords())
    EXPECT_EQ(word.find_first_not_of("abcdefghijklmnopqrstuvwxyz"), std::string::npos) << word;
  for (const char* name : {"ticket", "X-Access-Token", "cloud/my-secret", "passphrase", "ProxyPwd",
                           "Authorization", "apiKey", "SessionId", "any/signed-data-signature",
                           "Set-Cookie", "credentials", "oauthState", "monkey"})
    EXPECT_TRUE(io::isSecretName(name)) << name;
  for (const char* name : {"Content-Type", "status", "type", "cloud/principal", "Location",
                           "EnableAnalytics", "EnableAutoUpdateChecks", "Keep-Alive", ""})
    EXPECT_FALSE(io::isSecretName(name)) << name;
  EXPECT_FALSE(io::isSecretName(static_cast<const char*>(nullptr)));
}

}  // namespace
