#include "tqcore/base/io/SecretName.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(SecretName, NamesAreSecretByTheirWordsNotBySubstrings) {
  for (const std::string& word : io::secretNameWords())
    EXPECT_EQ(word.find_first_not_of("abcdefghijklmnopqrstuvwxyz"), std::string::npos) << word;
  // Words in any case, split at case changes, separators and digits; plurals;
  // the one-word compounds.
  for (const char* name :
       {"ticket", "access_token", "X-Auth-Token", "Authorization", "Proxy-Authorization", "Cookie",
        "Set-Cookie", "Set-Cookie2", "password", "passwd", "passphrase", "passcode", "pwd", "ProxyPwd",
        "apiKey", "apikey", "X-Api-Key", "accesstoken", "refreshtoken", "privatekey", "client_secret",
        "clientsecret", "authtoken", "sessionId", "sessionid", "X-Amz-Signature", "state",
        "oauthState", "credentials", "cookies", "tokens", "keys", "apikeys", "jwt", "otp", "nonce",
        "csrf", "X-XSRF-TOKEN", "XSRFToken", "code_verifier", "sid", "cloud/my-secret",
        "any/signed-data-signature", "oauth2token", "oauthtoken", "appsecret", "signingkey",
        "MY KEY", "x.pass"})
    EXPECT_TRUE(io::isSecretName(name)) << name;
  // Words that merely hold one, the challenges a 401 or 407 explains itself
  // with, and names of no secret.
  for (const char* name :
       {"keyboard", "monkey", "passive", "bypass", "compass", "passenger", "statement", "estate",
        "status", "author", "authority", "keyword", "Keep-Alive", "Content-Type", "inside",
        "WWW-Authenticate", "Proxy-Authenticate", "Authentication", "client_id", "userId", "type",
        "cloud/principal", "Location", "EnableAnalytics", "EnableAutoUpdateChecks", "XMLHttpRequest",
        ""})
    EXPECT_FALSE(io::isSecretName(name)) << name;
  EXPECT_FALSE(io::isSecretName(static_cast<const char*>(nullptr)));
}

TEST(SecretName, AWordOfAnyLengthIsRead) {
  // Words longer than a name's usual few letters, a compound and a word
  // that merely ends in a list word's letters.
  const std::string chain = [] {
    std::string words;
    for (int i = 0; i < 40; i++) words += "access";
    return words;
  }();
  EXPECT_TRUE(io::isSecretName(chain + "token"));
  EXPECT_TRUE(io::isSecretName("x_" + chain + "Tokens"));
  EXPECT_FALSE(io::isSecretName(chain + "xtoken"));
  EXPECT_FALSE(io::isSecretName(std::string(300, 'q') + "-" + std::string(70, 'z')));
  EXPECT_TRUE(io::isSecretName(std::string(300, 'q') + "-state"));
}

}  // namespace
