#include "tqcore/base/loc/Localize.h"

#include <gtest/gtest.h>

#import <Foundation/NSArray.h>
#import <Foundation/NSAutoreleasePool.h>
#import <Foundation/NSDictionary.h>
#import <Foundation/NSString.h>
#import <Foundation/NSUserDefaults.h>

#include "testsupport/ArgumentDomain.h"

#include <string>
#include <thread>
#include <vector>

#include "tqcore/base/loc/CLibLocale.h"
#include "tqcore/base/loc/Catalogue.h"
#include "tqcore/base/loc/LocaleSetter.h"
#include "testsupport/LogCapture.h"
#include "tqcore/base/plat/Configuration.h"

namespace {

using Names = std::vector<std::string>;

// The system's languages are read once per process, so the environment
// they come from is fixed before any test runs.
const bool systemLanguagesSet = [] {
  setenv("LANGUAGE", "de_AT:pt", 1);
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) unsetenv(name);
  return true;
}();

// Makes "Locale" (at the command-line priority) choose the languages.
void selectLocale(const char* value) {
  loc::Localize::instance()->init({});
  plat::Configuration::global().set("Locale", value, plat::ConfigParameter::PriorityCommandLine);
}

const loc::CatalogueEntry kRows[] = {
    {"loctest_greeting", "Hallo", "Hola", "Bonjour", "Hello", "Olá"},
    {"loctest_english_only", nullptr, nullptr, nullptr, "Only English", nullptr},
    {"loctest_percent", "100%% de", "100%% es", "100%% fr", "100%% en", "100%% pt"},
    {"loctest_raw", "%1$S de", "%1$S es", "%1$S fr", "%1$S en", "%1$S pt"},
};
std::atomic<int> calls{0};
const bool registered = (loc::registerCatalogue(calls, kRows), true);

namespace {

using testsupport::ArgumentDomain;
using testsupport::argumentDomain;

}  // namespace

TEST(loc_Catalogue, FirstRegistrationWinsAndASecondCallRegistersNothing) {
  ASSERT_TRUE(registered);
  loc::Localize* l = loc::Localize::instance();
  l->addBuiltInString("fr", "loctest_greeting", "Salut");
  EXPECT_STREQ(l->findRow("fr", "loctest_greeting"), "Bonjour");

  static const loc::CatalogueEntry other[] = {{"loctest_second", "a", "b", "c", "d", "e"}};
  std::atomic<int> counter{1};  // as if called before
  loc::registerCatalogue(counter, other);
  EXPECT_EQ(l->findRow("en", "loctest_second"), nullptr);
  EXPECT_EQ(counter.load(), 2);
}

TEST(loc_Catalogue, BadUtf8IsFatal) {
  EXPECT_DEATH(loc::Localize::instance()->addBuiltInString("en", "loctest_bad", "a\xff"),
               "Bad UTF-8 in loctest_bad");
}

TEST(loc_Translate, FollowsTheChainAndFallsBackToEnglish) {
  selectLocale("fr");
  testsupport::LogCapture log("loctest", "Localize", 110);
  EXPECT_STREQ(LOC_TR("loctest_greeting"), "Bonjour");
  EXPECT_STREQ(LOC_TR("loctest_english_only"), "Only English");
  EXPECT_EQ(log.records().size(), 0u);
}

TEST(loc_Translate, MissingKeyGivesTheKeyAndOneReport) {
  selectLocale("fr");
  testsupport::LogCapture log("loctest", "Localize", 110);
  EXPECT_STREQ(loc::translate("loctest_nowhere", "a/b.cpp", 12, 0), "loctest_nowhere");
  ASSERT_EQ(log.records().size(), 1u);
  EXPECT_EQ(log.records()[0].level, 0);
  EXPECT_EQ(log.texts()[0], "Missing translation for \"loctest_nowhere\" (a/b.cpp:12)");

  log.clear();
  EXPECT_STREQ(loc::translate("loctest_nowhere", nullptr, 0, 0), "loctest_nowhere");
  EXPECT_EQ(log.texts(), Names{"Missing translation for \"loctest_nowhere\""});

  log.clear();
  EXPECT_EQ(loc::tryTranslate("loctest_nowhere", 0), nullptr);
  EXPECT_EQ(log.records().size(), 0u);
}

TEST(loc_Translate, FormattedUseTurnsDoublePercentIntoOne) {
  selectLocale("de");
  for (int i = 0; i < 2; ++i) EXPECT_STREQ(LOC_TR("loctest_percent"), "100% de");
  EXPECT_STREQ(LOC_TR_RAW("loctest_raw"), "%1$S de");
}

TEST(loc_Translate, OneKeyUsedRawAndFormattedIsFatal) {
  selectLocale("es");
  EXPECT_STREQ(LOC_TR_RAW("loctest_raw"), "%1$S es");
  EXPECT_DEATH(LOC_TR("loctest_raw"),
               "Can't use same string as both raw and formatted - loctest_raw");
}

TEST(loc_Languages, LocaleSettingGivesListAndChain) {
  struct Case {
    const char* value;
    Names locales;
  };
  const Case cases[] = {
      {"fr", {"fr_FR", "en_US"}},
      {"de::fr", {"de_DE", "fr_FR", "en_US"}},
      {"de-AT.UTF-8@euro", {"de_AT", "en_US"}},
      {"xx", {"xx", "en_US"}},
      {"pt", {"pt_BR", "en_US"}},
  };
  for (const Case& c : cases) {
    selectLocale(c.value);
    EXPECT_EQ(loc::Localize::instance()->getLocales(), c.locales) << c.value;
  }
  selectLocale("fr");
  EXPECT_EQ(loc::Localize::instance()->processMap().chain(),
            (Names{"fr_FR", "fr", "en_US", "en", "en_US", "en"}));
  selectLocale("de::fr");
  EXPECT_EQ(loc::Localize::instance()->processMap().chain(),
            (Names{"de_DE", "de", "fr_FR", "fr", "en_US", "en", "en_US", "en"}));
}

TEST(loc_Languages, EmptySettingFollowsTheSystemLanguages) {
  ASSERT_TRUE(systemLanguagesSet);
  locale_t de = newlocale(LC_ALL_MASK, "de_DE.UTF-8", (locale_t)0);
  if (de == (locale_t)0) GTEST_SKIP() << "locale de_DE.UTF-8 is not installed (locales-all)";
  freelocale(de);
  selectLocale("fr");
  plat::Configuration::global().getParam("Locale")->unset(plat::ConfigParameter::PriorityCommandLine, true);
  // The first language with the current locale's country (none here), then
  // the preferred languages themselves.
  EXPECT_EQ(loc::Localize::instance()->getLocales(), (Names{"de_DE", "de_AT", "pt_BR", "en_US"}));
  EXPECT_EQ(loc::getProcessLocale().name, "de_DE.UTF-8");
  EXPECT_STREQ(LOC_TR("loctest_greeting"), "Hallo");
}

TEST(loc_Languages, SameSettingLogsLocalesOnce) {
  selectLocale("pt");
  testsupport::LogCapture log("loctest", "Localize", 110);
  selectLocale("es");
  plat::Configuration::global().set("Locale", "es", plat::ConfigParameter::PriorityPolicy);
  EXPECT_EQ(log.count("Locales es_ES:en_US"), 1);
  plat::Configuration::global().getParam("Locale")->unset(plat::ConfigParameter::PriorityPolicy, true);
}

TEST(loc_Languages, ChoiceIsHandedToTheUserDefaults) {
  selectLocale("de:xx");
  ArgumentDomain domain = argumentDomain();
  EXPECT_EQ(domain.locale, "de_DE");
  EXPECT_EQ(domain.languages, (Names{"de_DE", "en_US"}));
}

TEST(loc_LocaleSetter, WorkerThreadGetsItsOwnLanguage) {
  selectLocale("fr");
  std::string worker, workerAfter;
  std::thread t([&] {
    {
      loc::LocaleSetter german("de_DE");
      worker = LOC_TR("loctest_greeting");
      EXPECT_EQ(loc::TransMap::current()->chain(), (Names{"de_DE", "de", "en_US", "en"}));
    }
    workerAfter = LOC_TR("loctest_greeting");
  });
  t.join();
  EXPECT_EQ(worker, "Hallo");
  EXPECT_EQ(workerAfter, "Bonjour");
  EXPECT_STREQ(LOC_TR("loctest_greeting"), "Bonjour");
}

TEST(loc_LocaleSetter, NestedSettersEndInnermostFirst) {
  selectLocale("fr");
  {
    loc::LocaleSetter outer("de_DE");
    {
      loc::LocaleSetter inner("es");
      EXPECT_STREQ(LOC_TR("loctest_greeting"), "Hola");
    }
    EXPECT_STREQ(LOC_TR("loctest_greeting"), "Hallo");
  }
  EXPECT_STREQ(LOC_TR("loctest_greeting"), "Bonjour");
}

TEST(loc_LocaleSetter, EndingAnOuterSetterFirstIsFatal) {
  EXPECT_DEATH(
      {
        auto* outer = new loc::LocaleSetter("de_DE");
        loc::LocaleSetter inner("fr_FR");
        delete outer;
      },
      "thrInst == this");
}

}  // namespace
