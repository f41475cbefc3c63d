/*
 * Tests how names are resolved against the C library's installed locales. A bare name gets its
 * UTF-8 codeset. resolveFirstSupported walks a list and logs each name the OS lacks.
 * tryOtherCodesets keeps a Latin-1 codeset. A LocaleSetter on a thread sets the locale only for
 * that thread. Each test skips when newlocale cannot create the locale it needs.
 */
#include "tqcore/base/loc/CLibLocale.h"

#include <gtest/gtest.h>

#include <langinfo.h>
#include <locale.h>

#include <thread>

#include "tqcore/base/loc/LocaleSetter.h"
#include "testsupport/LogCapture.h"

namespace {

// Whether the C library has the locale; tests that need one skip without it.
bool haveLocale(const char* name) {
  // newlocale returns (locale_t)0 for an unknown name; the probe object is freed at once because
  // only its existence matters.
  locale_t l = newlocale(LC_ALL_MASK, name, (locale_t)0);
  if (l == (locale_t)0) return false;
  freelocale(l);
  return true;
}

// Expands to a plain if statement, so GTEST_SKIP returns from the test body; name must be a string
// literal because it is pasted into the message.
#define REQUIRE_LOCALE(name) \
  if (!haveLocale(name)) GTEST_SKIP() << "locale " name " is not installed (Debian package locales-all)"

// nl_langinfo reads the calling thread's current locale, so this shows what a LocaleSetter has put
// in force on the thread.
std::string threadCodeset() { return nl_langinfo(CODESET); }

TEST(loc_CLibLocale, PrefersUtf8Codesets) {
  REQUIRE_LOCALE("de_DE.UTF-8");
  struct Case {
    const char* name;
    const char* accepted;
    int codesetClass;
  };
  const Case cases[] = {
      {"de_DE", "de_DE.UTF-8", loc::CodesetUtf8},
      {"de_DE.UTF-8", "de_DE.UTF-8", loc::CodesetUtf8},
      {"C", "C.UTF-8", loc::CodesetUtf8},
  };
  for (const Case& c : cases) {
    loc::ResolvedLocale out;
    ASSERT_TRUE(loc::resolveLocale(c.name, out)) << c.name;
    EXPECT_EQ(out.name, c.accepted) << c.name;
    EXPECT_EQ(out.codesetClass, c.codesetClass) << c.name;
  }
}

TEST(loc_CLibLocale, UnsupportedNamesAreReportedAndSkipped) {
  REQUIRE_LOCALE("fr_FR.UTF-8");
  testsupport::LogCapture log("loctest", "Localize", 110);
  loc::ResolvedLocale out;
  EXPECT_FALSE(loc::resolveLocale("xx_YY", out));
  EXPECT_TRUE(loc::resolveFirstSupported({"xx_YY", "fr_FR", "de_DE"}, out));
  EXPECT_EQ(out.name, "fr_FR.UTF-8");
  // fr_FR resolves, so de_DE is never tried, and xx_YY is the only name logged.
  EXPECT_EQ(log.texts(), std::vector<std::string>{"No OS support for locale \"xx_YY\""});
}

TEST(loc_CLibLocale, LatinOnlyLocaleKeepsItsCodeset) {
  REQUIRE_LOCALE("en_US.ISO-8859-15");
  loc::ResolvedLocale out;
  ASSERT_TRUE(loc::tryOtherCodesets("en_US", nullptr, out));
  EXPECT_EQ(out.codesetClass, loc::CodesetLatin1);
  EXPECT_FALSE(loc::tryUtf8Codesets("xx_YY", nullptr, out));
}

TEST(loc_LocaleSetter, ThreadTakesTheProcessLocaleAndGivesItBack) {
  REQUIRE_LOCALE("de_DE.UTF-8");
  loc::setProcessLocale(loc::ResolvedLocale{"de_DE.UTF-8", loc::CodesetUtf8});
  std::string inside, nested, after;
  std::thread t([&] {
    {
      loc::LocaleSetter setter(nullptr);
      inside = threadCodeset();
      {
        // xx is unsupported, so C is taken, and it resolves to "C.UTF-8" as in
        // PrefersUtf8Codesets.
        loc::LocaleSetter named("xx:C");  // "C" when nothing else is supported
        nested = named.getName();
      }
      EXPECT_EQ(threadCodeset(), "UTF-8");
    }
    after = threadCodeset();
  });
  t.join();
  EXPECT_EQ(inside, "UTF-8");
  EXPECT_EQ(nested, "C.UTF-8");
  // Once the outer setter is gone, the thread falls back to the process-global locale, whose
  // codeset is ASCII.
  EXPECT_EQ(after, "ANSI_X3.4-1968");  // the process itself never left "C"
  // Resets the process locale to a default ResolvedLocale, so later tests do not inherit de_DE.
  loc::setProcessLocale(loc::ResolvedLocale());
}

}  // namespace
