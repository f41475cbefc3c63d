/*
 * Exercises AppInfo's unset reads and assertions, its display-name fallbacks and marked names, the
 * full setter with the store root, and the os translation catalogue in five languages. The
 * identity is process-wide and cannot be unset. Tests that need an unset or partial identity
 * therefore run in TQ_IN_FRESH_PROCESS, and the fatal paths are checked as death tests. The other
 * tests share one identity, and several end by setting the display name back to null so a later
 * test reads the application name.
 */
#include "tqcore/base/os/AppInfo.h"

#include <cstring>
#include <gtest/gtest.h>
#include <string>

#include "testsupport/FreshProcess.h"
#include "tqcore/base/loc/LocaleSetter.h"
#include "tqcore/base/loc/Localize.h"
#include "tqcore/base/os/OsTranslations.h"

// The identity cannot be unset, so the unset values are read in a new run
// of the program (as are the death tests).
TEST(os_AppInfo, UnsetValuesReadEmptyOrAssert) {
  // Here no app is set, so the reads give "" instead of asserting.
  TQ_IN_FRESH_PROCESS({
    EXPECT_STREQ("", os::AppInfo::getApp(true));
    EXPECT_STREQ("", os::AppInfo::getCompany(true));
    EXPECT_FALSE(os::AppInfo::isAppSet());
  });
  // The death message is matched as a regular expression, so each "|" of the assertion text is
  // escaped.
  EXPECT_DEATH(os::AppInfo::getApp(false), "Assertion 'emptyIfUnset \\|\\| app' failed");
  EXPECT_DEATH(os::AppInfo::getPathComp(), "emptyIfUnset \\|\\| pathComp");
  EXPECT_DEATH(os::AppInfo::setApp(nullptr), "Assertion 'a' failed");
  EXPECT_DEATH(os::AppInfo::setGroup(nullptr), "Assertion 'g' failed");
}

// Needs an identity without company and path component: a new run.
TEST(os_AppInfo, DisplayNameFallsBackToAppNameWithMark) {
  // isIdentitySet must be false, which needs a run where company and path component were never
  // set.
  TQ_IN_FRESH_PROCESS({
    os::AppInfo::setApp("ploxaconnectsetup");
    EXPECT_TRUE(os::AppInfo::isAppSet());
    EXPECT_FALSE(os::AppInfo::isIdentitySet());
    EXPECT_STREQ("ploxaconnectsetup", os::AppInfo::getDisplayName());
    EXPECT_STREQ("ploxaconnectsetup\xC2\xAE", os::AppInfo::getDisplayNameWithMark());

    os::AppInfo::setDisplayName("Setup");
    EXPECT_STREQ("Setup\xC2\xAE", os::AppInfo::getDisplayNameWithMark());
    os::AppInfo::setDisplayName(nullptr);
  });
}

TEST(os_AppInfo, DisplayNameWithMarkStaysValidAcrossCalls) {
  // setDisplayName also clears any display-name key, so the plain name is what gets marked.
  os::AppInfo::setDisplayName("First");
  const char* first = os::AppInfo::getDisplayNameWithMark();
  os::AppInfo::setDisplayName("Second");
  const char* second = os::AppInfo::getDisplayNameWithMark();
  // Both kept pointers are read after the second call, as two calls in one
  // argument list would be.
  EXPECT_STREQ("First\xC2\xAE", first);
  EXPECT_STREQ("Second\xC2\xAE", second);
  os::AppInfo::setDisplayName("First");
  // An equal text maps to the same stored node, so the pointer matches the one returned first.
  EXPECT_EQ(first, os::AppInfo::getDisplayNameWithMark());
  os::AppInfo::setDisplayName(nullptr);
}

TEST(os_AppInfo, SetFillsTheIdentity) {
  // Key and display name are null, so getDisplayName falls back to the application name "app".
  os::AppInfo::set("app", "Tessaly", "ploxa", nullptr, nullptr);
  EXPECT_TRUE(os::AppInfo::isIdentitySet());
  EXPECT_STREQ("Tessaly", os::AppInfo::getCompany());
  EXPECT_STREQ("ploxa", os::AppInfo::getPathComp());
  EXPECT_STREQ("app", os::AppInfo::getDisplayName());

  os::AppInfo::setUserConfigDir("/home/u/.ploxa");
  EXPECT_STREQ("/home/u/.ploxa/config.d", os::AppInfo::getStoreRoot());
}

TEST(os_AppInfo, DisplayNameKeyIsShownInTheThreadsLanguage) {
  os::registerTranslations(0);
  // The key is given along with "Plain" and takes precedence over it until it is cleared.
  os::AppInfo::set("app", "co", "pc", "os_launchwithpipe_elevate_cancelled", "Plain");
  {
    loc::LocaleSetter french("fr");
    // The literal is split so that the "e" is not read as part of the preceding \xA9 hex escape,
    // which would otherwise run on into it.
    EXPECT_STREQ("\xC3\x89l\xC3\xA9vation annul\xC3\xA9" "e ou non prise en charge.",
                 os::AppInfo::getDisplayName());
  }
  {
    loc::LocaleSetter english("en");
    EXPECT_STREQ("Elevation cancelled or not supported.\xC2\xAE",
                 os::AppInfo::getDisplayNameWithMark());
  }
  os::AppInfo::setDisplayName("Plain");  // clears the key
  EXPECT_STREQ("Plain", os::AppInfo::getDisplayName());
}

TEST(os_OsTranslations, EveryLanguageHasEveryKeyWithItsDirectives) {
  os::registerTranslations(0);
  os::registerTranslations(0);  // a second call registers nothing more
  for (const char* lang : {"de", "es", "fr", "en", "pt"}) {
    loc::LocaleSetter setter(lang);
    for (const char* key : {"os_launchwithpipe_elevate_cancelled", "os_launchwithpipe_elevate_not_admin",
                            "os_logdestsyslog_facilityparam", "os_websocket_connection_type"})
      EXPECT_STRNE(key, loc::tryTranslate(key, 0)) << lang << " " << key;
    const char* title = loc::tryTranslate("os_launchprocess_title_fmt", 1);
    ASSERT_NE(nullptr, title) << lang;
    // Every language's title must keep both positional directives, so a translation can reorder
    // its two arguments.
    EXPECT_NE(nullptr, strstr(title, "%1$S")) << lang;
    EXPECT_NE(nullptr, strstr(title, "%2$S")) << lang;
  }
  loc::LocaleSetter english("en");
  EXPECT_STREQ("Elevation cancelled or not supported.",
               loc::tryTranslate("os_launchwithpipe_elevate_cancelled", 0));
}
