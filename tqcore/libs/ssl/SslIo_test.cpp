#include "tqcore/libs/ssl/SslIo.h"

#include <gtest/gtest.h>

#include <cstring>

#include "tqcore/base/loc/Localize.h"
#include "tqcore/base/plat/ConfigParameter.h"
#include "tqcore/libs/ssl/SslMessages.h"

namespace ssl {
namespace {

TEST(SslIo, TlsProfileIsDescribedInEveryLanguage) {
  plat::EnumParameter& profile = SslIo::tlsProfile();
  EXPECT_STREQ("TlsProfile", profile.getName());
  EXPECT_STREQ("ssl_param_tlsprofile", profile.getDescKey());
  EXPECT_EQ(0, profile.getInt());
  registerMessages();
  for (const char* language : {"de", "es", "fr", "en", "pt"})
    for (const char* key : {"ssl_param_tlsprofile", "ssl_param_ocspnonce"})
      EXPECT_NE(nullptr, loc::Localize::instance()->findRow(language, key)) << language << key;
  EXPECT_STREQ("The security strength to enforce when making TLS connections. For 'Normal', TLS "
               "1.2 is mandated, no broken fallback ciphers are allowed, and key strength is "
               "checked for security (no SHA-1 or small keys). Selecting 'High' limits cipher "
               "choices to AES-256 with no legacy ciphers.",
               loc::Localize::instance()->findRow("en", "ssl_param_tlsprofile"));
}

}  // namespace
}  // namespace ssl
