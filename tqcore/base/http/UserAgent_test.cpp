/*
 * Tests the product text for several display versions, the platform and locale parts of the whole
 * text, and the readers on sample texts, including their null results.
 */
#include "tqcore/base/http/UserAgent.h"

#include <gtest/gtest.h>

#include <string>

#include "tqcore/base/loc/Localize.h"
#include "tqcore/base/os/AppInfo.h"
#include "tqcore/base/os/SysInfo.h"
#include "tqcore/base/plat/ConfigParameter.h"
#include "tqcore/base/plat/Configuration.h"
#include "tqcore/base/tqutil/Usage.h"

namespace http {
namespace {

void selectLocale(const char* value) {
  // Resets the localizer with an empty list, then sets Locale at command-line priority so that
  // userAgent picks it up.
  loc::Localize::instance()->init({});
  plat::Configuration::global().set("Locale", value, plat::ConfigParameter::PriorityCommandLine);
}

// The expected platform is rebuilt from the OS version, since the version differs from machine to
// machine.
std::string platformText() {
  const os::OsVersion& v = os::getOsVersion();
  return "Macintosh Mac OS X " + std::to_string(v.major) + "." + std::to_string(v.minor) + "." +
         std::to_string(v.patch);
}

TEST(UserAgent, ProductPlatformAndLocale) {
  os::AppInfo::setApp("ploxaconnectsetup");
  struct Case {
    const char* version;
    const char* product;
  } cases[] = {
      {"2.2.1 (r51360)", "ploxaconnectsetup/2.2.1"},
      {"2.2.1d4", "ploxaconnectsetup/2.2.1"},
      {"7.0", "ploxaconnectsetup/7.0"},
      {"", "ploxaconnectsetup"},
  };
  // The version is cut at a blank or 'd', and an empty version leaves no slash.
  for (const Case& c : cases) {
    tqutil::productVersion = plat::String(c.version);
    EXPECT_STREQ(userAgentProduct().str(), c.product) << c.version;
  }
  // A null version also leaves only the name.
  tqutil::productVersion = plat::String();
  EXPECT_STREQ(userAgentProduct().str(), "ploxaconnectsetup");

  EXPECT_EQ(userAgentPlatform().str(), platformText());
  selectLocale("fr_CA");
  std::string ua = userAgent().str();
  EXPECT_EQ(ua, "ploxaconnectsetup (" + platformText() + "; fr_CA)");
  EXPECT_STREQ(userAgentProductToken(ua.c_str()).str(), "ploxaconnectsetup");
  EXPECT_STREQ(userAgentLocale(ua.c_str()).str(), "fr_CA");
}

TEST(UserAgent, Readers) {
  const char* ua = "app/1.2 (Macintosh Mac OS X 14.1.0; pt-BR)";
  EXPECT_STREQ(userAgentProductToken(ua).str(), "app/1.2");
  EXPECT_STREQ(userAgentProductName(ua).str(), "app");
  EXPECT_STREQ(userAgentLocale(ua).str(), "pt-BR");
  // A mark at the start, a missing slash and no "; ...)" group each give null.
  EXPECT_TRUE(userAgentProductToken(" (x)").isNull());
  EXPECT_TRUE(userAgentProductName("noslash").isNull());
  EXPECT_TRUE(userAgentLocale("app (no locale)").isNull());
}

}  // namespace
}  // namespace http
