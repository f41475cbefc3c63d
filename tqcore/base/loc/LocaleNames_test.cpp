/*
 * Checks normal forms of locale lists, the fallback chain, the reading of "LANGUAGE" and the
 * cleaning of lists, each against fixed inputs and expected outputs.
 */
#include "tqcore/base/loc/LocaleNames.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

using Names = std::vector<std::string>;

// "pt" gives "pt_BR" from the table, not "pt_PT".
TEST(loc_LocaleNames, ListsInNormalForm) {
  struct Case {
    const char* text;
    Names expected;
  };
  const Case cases[] = {
      {"fr", {"fr_FR"}},
      {"de-AT.UTF-8@euro", {"de_AT"}},
      {"xx", {"xx"}},
      {"pt", {"pt_BR"}},
      {"zh", {"zh_CN"}},
      {"af:zh", {"af_ZA", "zh_CN"}},  // both ends of the table
      {"de::fr", {"de_DE", "fr_FR"}},
      {"_US:.utf8:@x:", {}},          // empty languages give nothing
      {"en_GB.ISO-8859-1", {"en_GB"}},
      {"es.UTF-8", {"es_ES"}},
  };
  for (const Case& c : cases) {
    Names list;
    loc::parseLocaleList(c.text, list);
    EXPECT_EQ(list, c.expected) << c.text;
  }
  Names withRef;
  loc::parseLocaleList("pt:en:fr", withRef, "pt", "PT");
  // Only "pt" takes the reference territory; "en" and "fr" still take their table defaults.
  EXPECT_EQ(withRef, (Names{"pt_PT", "en_US", "fr_FR"}));
}

TEST(loc_LocaleNames, ChainAddsBareLanguagesAndEndsInEnglish) {
  // The input's own "en_US" and the appended one both appear, since duplicates are not removed.
  EXPECT_EQ(loc::expandLocaleChain({"fr_FR", "en_US"}),
            (Names{"fr_FR", "fr", "en_US", "en", "en_US", "en"}));
  // "xx" has no territory, so no bare language follows it.
  EXPECT_EQ(loc::expandLocaleChain({"xx", "de-AT"}), (Names{"xx", "de-AT", "de", "en_US", "en"}));
  EXPECT_EQ(loc::expandLocaleChain({}), (Names{"en_US", "en"}));
}

TEST(loc_LocaleNames, LanguageFromEnvironment) {
  // The variable is saved first and restored at the end so that other tests see it unchanged.
  const char* saved = getenv("LANGUAGE");
  std::string keep = saved ? saved : "";
  Names list;
  setenv("LANGUAGE", "pt:en", 1);
  EXPECT_TRUE(loc::languageFromEnvironment("pt_PT", list));
  EXPECT_EQ(list, (Names{"pt_PT", "en_US"}));
  list.clear();
  setenv("LANGUAGE", "", 1);
  EXPECT_FALSE(loc::languageFromEnvironment("pt_PT", list));
  unsetenv("LANGUAGE");
  EXPECT_FALSE(loc::languageFromEnvironment("pt_PT", list));
  // Neither the empty nor the unset variable appended anything.
  EXPECT_TRUE(list.empty());
  if (saved) setenv("LANGUAGE", keep.c_str(), 1);
}

TEST(loc_LocaleNames, SanitisedLists) {
  struct Case {
    const char* text;
    int maxCount;
    bool dropCodeset;
    const char* expected;  // null: no element remains
  };
  // "x1" fails the letters test and is skipped without counting, so the limit of 2 stops before
  // "en".
  const Case cases[] = {
      {"de_DE.UTF-8:fr.UTF-8@euro:x1:en", 2, false, "de_DE:fr.UTF-8"},
      {"de_DE.UTF-8:fr.UTF-8@euro:x1:en", 2, true, "de_DE:fr"},
      {"de_DE.UTF-8:fr.UTF-8@euro:x1:en", 0, false, nullptr},
      {"x1:1:", 5, false, nullptr},
      {"de_D3:fr.UTF/8:es.ABCDEFGHIJKLMNOPQ", 5, false, "de:fr:es"},
      {"abcdefghijklmnopq:en", 5, false, "en"},  // 17 letters
      {"de;rm -rf:en", 5, false, "en"},
  };
  for (const Case& c : cases) {
    plat::String out = loc::sanitiseLocaleList(c.text, c.maxCount, c.dropCodeset);
    if (c.expected)
      EXPECT_STREQ(out.get(), c.expected) << c.text;
    else
      EXPECT_TRUE(out.isNull()) << c.text << " gave " << out.str();
  }
}

}  // namespace
