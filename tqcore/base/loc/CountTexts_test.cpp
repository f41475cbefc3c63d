/*
 * Tests the plural rule by language and territory. Further tests cover the English period, size
 * and rate texts at each unit boundary, and the rounded sizes in several languages. Another checks
 * that Localize::translatePlural picks its row by the rule of the locale chain's first name. For
 * that check a catalogue with only fr and pt rows is registered during static initialisation. The
 * last test runs with no LocaleSetter, so the bare key comes back and a missing-translation
 * message is logged.
 */
#include "tqcore/base/loc/CountTexts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "tqcore/base/loc/Catalogue.h"
#include "tqcore/base/loc/LocaleSetter.h"
#include "tqcore/base/loc/Localize.h"
#include "testsupport/LogCapture.h"

namespace {

// Traced: "pt-BR.UTF-8" splits at '-' into language pt and territory BR (cut at '.'), so 0 is
// "sing". "pt_PT" has territory PT, so the default rule makes 0 "many". "de@euro" cuts the
// language at '@'. "" has an empty language and falls to the default rule.
TEST(CountTexts, PluralCategories) {
  struct Case {
    const char* locale;
    uint32_t count;
    const char* want;
  } cases[] = {
      {"fr_FR", 0, "sing"},  {"fr_FR", 1, "sing"},         {"fr", 2, "many"},     {"en_US", 0, "many"},
      {"en", 1, "sing"},     {"en", 2, "many"},            {"pt_BR", 1, "sing"},  {"pt", 0, "sing"},
      {"pt-BR.UTF-8", 0, "sing"}, {"pt_PT", 0, "many"},    {"pt_PT", 1, "sing"},  {"ja_JP", 1, "many"},
      {"zh", 0, "many"},     {"de-AT.UTF-8", 2, "many"},   {"de@euro", 1, "sing"}, {"", 1, "sing"},
  };
  for (const Case& c : cases) EXPECT_STREQ(loc::pluralCategory(c.locale, c.count), c.want) << c.locale << " " << c.count;
}

TEST(CountTexts, EnglishPeriodsSizesAndRates) {
  // The case array is built after this setter, so every text in it is English.
  loc::LocaleSetter english("en_US");
  struct Case {
    plat::DString text;
    const char* want;
  } cases[] = {
      {loc::periodText(1), "1 second"},        {loc::periodText(0), "0 seconds"},
      {loc::periodText(119), "119 seconds"},   {loc::periodText(120), "2 minutes"},
      {loc::periodText(7199), "119 minutes"},  {loc::periodText(7200), "2 hours"},
      {loc::periodText(172799), "47 hours"},   {loc::periodText(172800), "2 days"},
      {loc::periodText(-5), "-5 seconds"},     {loc::periodText(INT32_MAX), "24855 days"},
      {loc::byteSizeText(0), "0 bytes"},       {loc::byteSizeText(1), "1 byte"},
      {loc::byteSizeText(1023), "1023 bytes"}, {loc::byteSizeText(1024), "1 KB"},
      {loc::byteSizeText(1048575), "1023 KB"}, {loc::byteSizeText(1048576), "1 MB"},
      {loc::byteSizeText(1ULL << 30), "1 GB"}, {loc::byteSizeText(1ULL << 40), "1 TB"},
      {loc::byteSizeText((1ULL << 41) + 5), "2 TB"}, {loc::byteSizeText(UINT64_MAX), "16777215 TB"},
      {loc::byteRateText(1), "1 byte/s"},      {loc::byteRateText(0), "0 bytes/s"},
      {loc::byteRateText(2048), "2 KB/s"},     {loc::byteRateText(3 << 20), "3 MB/s"},
      {loc::byteRateText(1ULL << 40), "1024 GB/s"}, {loc::byteRateText(UINT64_MAX), "17179869183 GB/s"},
  };
  // Worked examples: INT32_MAX / 86400 truncates to 24855 days. UINT64_MAX >> 40 is 2^24-1, which
  // is 16777215 TB. UINT64_MAX >> 30 is 2^34-1 GB/s. A rate of 2^40 stays in GB because rates have
  // no TB unit.
  for (const Case& c : cases) EXPECT_STREQ(c.text.str(), c.want);
}

// Bytes below 1024, else a tenth of the largest unit, rounded half up and
// written with the language's decimal mark and unit.
TEST(CountTexts, RoundedSizesInEachLanguage) {
  // 1742166 bytes falls in MB. Its remainder 693590, times 10 plus 524288 and divided by 2^20,
  // gives 7, so 1.7. 1048525 bytes gives 1023 KB plus (9730+512)/1024 = 10 tenths, that is 10240,
  // which steps up to 1.0 MB. UINT64_MAX rounds to 10240 tenths of 16777215 TB plus 1 unit, but TB
  // is the last step, so it stays "16777216.0 TB".
  struct Case {
    const char* locale;
    uint64_t bytes;
    const char* want;
  } cases[] = {
      {"en_US", 0, "0 bytes"},           {"en_US", 1, "1 byte"},
      {"en_US", 1023, "1023 bytes"},     {"en_US", 1024, "1.0 KB"},
      {"en_US", 1279, "1.2 KB"},         {"en_US", 1280, "1.3 KB"},  // 1.25 KB, a half up
      {"en_US", 1048524, "1023.9 KB"},   {"en_US", 1048525, "1.0 MB"},  // 1023.95 KB
      {"en_US", 1742166, "1.7 MB"},      {"en_US", (1ULL << 30) - 1, "1.0 GB"},
      {"en_US", 3ULL << 29, "1.5 GB"},   {"en_US", (1ULL << 40) + (1ULL << 39), "1.5 TB"},
      {"en_US", UINT64_MAX, "16777216.0 TB"},
      {"de_DE", 1, "1 Byte"},            {"de_DE", 1742166, "1,7 MB"},
      {"de_DE", 1048524, "1023,9 KB"},   {"es_ES", 1742166, "1,7 MB"},
      {"fr_FR", 0, "0 octet"},           {"fr_FR", 1023, "1023 octets"},
      {"fr_FR", 1742166, "1,7 Mo"},      {"fr_FR", 3ULL << 29, "1,5 Go"},
      {"pt_BR", 1742166, "1,7 MB"},      {"pt_BR", 2048, "2,0 KB"},
  };
  for (const Case& c : cases) {
    // A setter per iteration, destroyed at the end of the body, so each case sees only its own
    // locale.
    loc::LocaleSetter setter(c.locale);
    EXPECT_STREQ(c.want, loc::roundedByteSizeText(c.bytes).str()) << c.locale << " " << c.bytes;
  }
}

// A key with rows only in "fr" and "pt", to see which row the rule picks.
const loc::CatalogueEntry kRows[] = {
    {"ctest_thing_sing", nullptr, nullptr, "fr %D sing", "en %D sing", "pt %D sing"},
    {"ctest_thing_many", nullptr, nullptr, "fr %D many", "en %D many", "pt %D many"},
};
std::atomic<int> calls{0};
// The comma operator drops the count and yields true. Because of the counter, a second
// registration would add nothing.
const bool registered = (loc::registerCatalogue(calls, kRows), true);

TEST(CountTexts, TheRuleFollowsTheChainName) {
  ASSERT_TRUE(registered);
  loc::Localize* l = loc::Localize::instance();
  {
    loc::LocaleSetter french("fr_FR");  // chain fr_FR, fr, en_US, en
    EXPECT_STREQ(l->translatePlural("ctest_thing", 0, "here", 1), "fr %D sing");
    EXPECT_STREQ(l->translatePlural("ctest_thing", 2, "here", 1), "fr %D many");
  }
  {
    loc::LocaleSetter portugal("pt_PT");  // pt_PT takes the rows of "pt" with its own rule
    EXPECT_STREQ(l->translatePlural("ctest_thing", 0, "here", 1), "pt %D many");
  }
  {
    loc::LocaleSetter brazil("pt_BR");
    EXPECT_STREQ(l->translatePlural("ctest_thing", 0, "here", 1), "pt %D sing");
  }
  {
    loc::LocaleSetter japanese("ja_JP");  // no "ja" rows: English, by the English rule
    EXPECT_STREQ(l->translatePlural("ctest_thing", 1, "here", 1), "en %D sing");
  }
  {
    loc::LocaleSetter german("de_DE");
    // 60 seconds is below 120, so periodText stays in seconds and reads loc's own German rows.
    EXPECT_STREQ(loc::periodText(60).str(), "60 Sekunden");
    EXPECT_STREQ(loc::byteSizeText(1).str(), "1 Byte");
  }
}

TEST(CountTexts, WithoutLanguagesTheKeyIsShownAndReported) {
  testsupport::LogCapture log("loctest", "Localize", 110);
  // 300 seconds is 5 minutes. With no language rows the base key itself is returned, not a _sing
  // or _many key.
  EXPECT_STREQ(loc::periodText(300).str(), "loc_period_minute");
  std::vector<std::string> texts = log.texts();
  bool reported = std::any_of(texts.begin(), texts.end(), [](const std::string& t) {
    // Only the start of the message is matched; what follows the "(" is not checked.
    return t.find("Missing plural translation for \"loc_period_minute\" (") == 0;
  });
  EXPECT_TRUE(reported) << (texts.empty() ? "(nothing logged)" : texts.back());
}

}  // namespace
