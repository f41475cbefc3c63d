/*
 * Checks case-insensitive whole-string parsing of mode names, the fallback of odd mode values to
 * "user", and the translated display names across locales. It also checks that every catalogue key
 * exists in every language.
 */
#include "libs/score/ServerMode.h"

#include <gtest/gtest.h>

#include <string>

#include "tqcore/base/loc/LocaleSetter.h"
#include "tqcore/base/loc/Localize.h"
#include "tqcore/base/plat/Exception.h"

namespace {

TEST(ServerMode, NamesParseIgnoringCaseAndAnythingElseIsABadModeName) {
  struct Case {
    const char* text;
    int32_t mode;  // -1: not a mode name
  };
  // The rejected cases show that only an exact name matches, ignoring case: a plural, an empty
  // string, a prefix, leading space or a trailing newline all fail.
  const Case cases[] = {
      {"user", 0},     {"Service", 1},  {"VIRTUAL", 2}, {"services", -1},
      {"", -1},        {"use", -1},     {" user", -1},  {"user\n", -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("'") + c.text + "'");
    // isModeName and parseMode must agree on every case.
    EXPECT_EQ(c.mode >= 0, score::isModeName(c.text));
    if (c.mode >= 0) {
      EXPECT_EQ(c.mode, score::parseMode(c.text));
    } else {
      try {
        score::parseMode(c.text);
        ADD_FAILURE() << "no throw";
      } catch (const plat::Exception& e) {
        EXPECT_STREQ("Bad mode name", e.str());
      }
    }
  }
  EXPECT_FALSE(score::isModeName(nullptr));
  EXPECT_THROW(score::parseMode(nullptr), plat::Exception);
}

TEST(ServerMode, TheCurrentModeNamesItselfAndOddValuesCountAsUser) {
  // Relies on no earlier test in this process having changed the global mode.
  EXPECT_STREQ("user", score::modeName());  // the initial mode
  const char* const want[] = {"user", "service", "virtual", "user", "user"};
  const int32_t modes[] = {0, 1, 2, 3, -1};
  for (int i = 0; i < 5; i++) {
    score::mode = modes[i];
    EXPECT_STREQ(want[i], score::modeName()) << modes[i];
  }
  // Restores the process-wide mode so later tests see the initial value.
  score::mode = score::ModeUser;
}

TEST(ServerMode, DisplayNamesAreTranslatedAndUnknownModesShowAsUserMode) {
  loc::LocaleSetter english("en");
  EXPECT_STREQ("Service Mode", score::modeDisplayName(1));
  EXPECT_STREQ("Virtual Mode", score::modeDisplayName(2));
  EXPECT_STREQ("User Mode", score::modeDisplayName(0));
  // 7 is not a mode, so it shows as user mode.
  EXPECT_STREQ("User Mode", score::modeDisplayName(7));
  {
    // The inner scope switches to German only until its closing brace.
    loc::LocaleSetter german("de");
    EXPECT_STREQ("Dienstmodus", score::modeDisplayName(1));
  }
  // Every key in every language, registered before main.
  loc::Localize* localize = loc::Localize::instance();
  for (const char* lang : {"de", "es", "fr", "en", "pt"})
    for (const char* key : {"score_mode_service", "score_mode_user", "score_mode_virtual",
                            "score_param_desktopname", "score_sfeature_need_admin"})
      EXPECT_NE(nullptr, localize->findRow(lang, key)) << lang << " " << key;
  // findRow returns the row's text itself, here the English column.
  EXPECT_STREQ("Administrator privileges are required for this operation.",
               localize->findRow("en", "score_sfeature_need_admin"));
}

}  // namespace
