// The directives of a text as the formatter reads them, the list of the
// registered catalogues, and the catalogue check that both serve
// (testsupport/CatalogueCheck.h) on rows of its own.
#include "tqcore/base/loc/Catalogue.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testsupport/CatalogueCheck.h"
#include "tqcore/base/loc/FormatArgs.h"

namespace {

// The directives of text as one line, in order: "%1$S bad:%d".
std::string directiveLine(const char* text) {
  std::string line;
  for (const loc::Directive& d : loc::directivesOf(text)) {
    if (!line.empty()) line += ' ';
    line += (d.bad ? "bad:" : "") + d.text;
  }
  return line;
}

TEST(loc_Catalogue, DirectivesAreWhatFormatArgsReads) {
  const struct {
    const char* text;
    const char* directives;
  } cases[] = {
      {"no directive", ""},
      {"%1$S of %2$D", "%1$S %2$D"},
      {"%2$D, %1$S, %1$S", "%2$D %1$S %1$S"},
      {"100%% sure: %S", "%S"},  // "%%" is a percent sign
      {"%%%S%%", "%S"},
      {"%+D %.20S %X %1$+D %+1$D", "%+D %.20S %X %1$+D %+1$D"},
      {"%1$D", "%1$D"},  // not "%1", which the numbered forms share
      {"%d", "bad:%d"},  // lower case letters are no directives
      {"%1S", "bad:%1"},
      {"%0$S", "bad:%0"},
      {"%+S", "bad:%+"},
      {"%.2D", "bad:%."},
      {"%.0S", "bad:%."},
      {"%++D", "bad:%+"},
      {"50 % off", "bad:% "},
      {"a%", "bad:%"},
      // After a bad "%" the rest is read again as text.
      {"%Q%S", "bad:%Q %S"},
      {"%1%S", "bad:%1 %S"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.directives, directiveLine(c.text)) << c.text;
}

TEST(loc_Catalogue, EveryCatalogueIsListedOnceInTheOrderOfRegistration) {
  static const loc::CatalogueEntry first[] = {{"cattest_a", "a", "a", "a", "a", "a"}};
  static const loc::CatalogueEntry second[] = {{"cattest_b", "b", "b", "b", "b", "b"}};
  static std::atomic<int> firstCalls{0}, secondCalls{0};
  size_t before = loc::registeredCatalogues().size();
  EXPECT_EQ(5, loc::registerCatalogue(firstCalls, first));
  EXPECT_EQ(0, loc::registerCatalogue(firstCalls, first));
  EXPECT_EQ(5, loc::registerCatalogue(secondCalls, second));
  std::vector<loc::CatalogueRows> listed = loc::registeredCatalogues();
  ASSERT_EQ(before + 2, listed.size());
  EXPECT_EQ(first, listed[before].entries);
  EXPECT_EQ(1u, listed[before].count);
  EXPECT_EQ(second, listed[before + 1].entries);
}

// Each row breaks the check in one way, and the fault names it.
TEST(loc_Catalogue, TheCheckFindsEveryFaultOfARow) {
  const struct {
    loc::CatalogueEntry row;
    const char* fault;
  } cases[] = {
      // A letter changed in a numbered directive: "%1$S" read as "%1"
      // would let this pass.
      {{"k", "%1$D", "%1$S", "%1$S", "%1$S", "%1$S"}, "k de: directives \"%1$D\", English \"%1$S\""},
      {{"k", "%1$S", "%2$S", "%1$S", "%1$S", "%1$S"}, "k es: directives \"%2$S\", English \"%1$S\""},
      {{"k", "%S", "%S", "%.9S", "%S", "%S"}, "k fr: directives \"%.9S\", English \"%S\""},
      {{"k", "%S %S", "%S %S", "%S %S", "%S %S", "%S"}, "k pt: directives \"%S\", English \"%S %S\""},
      {{"k", "%S", "%S", "%S", "%S", "%S %D"}, "k pt: directives \"%D %S\", English \"%S\""},
      {{"k", "x", nullptr, "x", "x", "x"}, "k es: no text"},
      {{"k", "", "x", "x", "x", "x"}, "k de: no text"},
      {{"k", "50 % off", "x", "x", "x", "x"}, "k de: a directive formatArgs refuses: \"bad:% \""},
      {{"k", "x", "x", "x", "x", "%d"}, "k pt: a directive formatArgs refuses: \"bad:%d\""},
  };
  for (const auto& c : cases) {
    std::vector<std::string> faults = testsupport::catalogueFaults({{&c.row, 1}});
    EXPECT_EQ(std::vector<std::string>{c.fault}, faults) << c.fault;
  }
}

TEST(loc_Catalogue, TheCheckPassesReorderedDirectivesAndFindsAKeyTwice) {
  static const loc::CatalogueEntry sound[] = {
      {"k1", "%2$D von %1$S", "%1$S de %2$D", "%1$S sur %2$D", "%1$S of %2$D", "%1$S de %2$D"},
      {"k2", "100 %% %S", "%S al 100 %%", "%S à 100 %%", "%S at 100%%", "%S a 100%%"},
      {"k3", "Kein", "Ninguno", "Aucun", "None", "Nenhum"},
  };
  static const loc::CatalogueEntry again[] = {{"k2", "x", "x", "x", "x", "x"}};
  EXPECT_EQ(std::vector<std::string>{}, testsupport::catalogueFaults({{sound, 3}}));
  EXPECT_EQ(std::vector<std::string>{"k2: registered twice"},
            testsupport::catalogueFaults({{sound, 3}, {again, 1}}));
}

}  // namespace
