// The wizard's catalogue: every key in five languages with the same links
// and line breaks, registered once, and found through loc. The directives
// of every catalogue are checked in tests/Catalogues_test.cpp.
#include "libs/tqSetup/TqSetupTranslations.h"

#include <gtest/gtest.h>

#include <cctype>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "libs/smisc/SmiscTranslations.h"
#include "tqcore/base/loc/LocaleSetter.h"
#include "tqcore/base/loc/Localize.h"
#include "tqcore/base/plat/Utf8.h"
#include "tqcore/libs/svr/AuthMethods.h"

namespace tqSetup {
namespace {

// The links (with their targets) and line breaks of text, sorted.
std::vector<std::string> linksAndBreaks(const char* text) {
  static const std::regex token(R"(<a href="[^"]*">|</a>|\n)");
  std::vector<std::string> found;
  std::string s = text;
  for (std::sregex_iterator i(s.begin(), s.end(), token), end; i != end; ++i)
    found.push_back(i->str());
  std::sort(found.begin(), found.end());
  return found;
}

TEST(TqSetupTranslations, EveryKeyHasFiveTextsWithTheSameLinks) {
  size_t count = 0;
  const loc::CatalogueEntry* rows = translationTable(count);
  EXPECT_EQ(47u, count);
  std::set<std::string> keys;
  for (size_t i = 0; i < count; i++) {
    const loc::CatalogueEntry& row = rows[i];
    SCOPED_TRACE(row.key);
    EXPECT_EQ(0u, std::string(row.key).rfind("tqSetup_", 0));
    EXPECT_TRUE(keys.insert(row.key).second) << "twice";
    std::vector<std::string> english = linksAndBreaks(row.en);
    for (const char* text : {row.de, row.es, row.fr, row.pt}) {
      ASSERT_TRUE(text);
      EXPECT_STRNE("", text);
      EXPECT_TRUE(plat::isValidUtf8(text)) << text;
      EXPECT_EQ(english, linksAndBreaks(text)) << text;
    }
  }
  for (const char* key : {"tqSetup_setupdlg_title", "tqSetup_initial_eula_pp_html_fmt",
                          "tqSetup_linux_disable_wayland_fmt", "tqSetup_linux_errorcode_fmt"})
    EXPECT_TRUE(keys.count(key)) << key;
}

TEST(TqSetupTranslations, RegisteredOnceAndTranslated) {
  registerTranslations();
  EXPECT_EQ(0, registerTranslations());
  // The rows loc holds are the table's own texts, each added once.
  size_t count = 0;
  const loc::CatalogueEntry* rows = translationTable(count);
  for (size_t i = 0; i < count; i++) {
    EXPECT_EQ(rows[i].de, loc::Localize::instance()->findRow("de", rows[i].key));
    EXPECT_EQ(rows[i].pt, loc::Localize::instance()->findRow("pt", rows[i].key));
  }
  {
    loc::LocaleSetter german("de");
    EXPECT_STREQ("Erneut versuchen", LOC_TR("tqSetup_error_retrybtn"));
  }
  {
    loc::LocaleSetter english("en");
    EXPECT_STREQ("Elevation failed", LOC_TR("tqSetup_install_elevation_failed"));
  }
}

// A product's name never breaks across lines: in every text but the
// window's title and the application's name its words are joined by a
// no-break space ("Tessaly\u00A0Connect"), never by a plain one.
TEST(TqSetupTranslations, AProductsNameHoldsTogether) {
  size_t count = 0;
  const loc::CatalogueEntry* rows = translationTable(count);
  std::vector<std::string> broken;
  for (size_t i = 0; i < count; i++) {
    std::string key = rows[i].key;
    if (key == "tqSetup_setupdlg_title" || key == "tqSetup_setupapp_name_r") continue;
    for (const char* text : {rows[i].de, rows[i].es, rows[i].fr, rows[i].en, rows[i].pt}) {
      std::string s = text;
      if (s.find("Tessaly ") != std::string::npos || s.find("Tessaly\u00AE ") != std::string::npos)
        broken.push_back(key + ": " + s);
    }
  }
  EXPECT_EQ(std::vector<std::string>(), broken);
}

// The settings page names the password in four texts from three
// catalogues: each language uses its one word in all of them (German
// "Passwort", never "Kennwort"; Brazilian Portuguese "senha", never
// "palavra-passe").
TEST(TqSetupTranslations, TheSettingsPageUsesOneWordForPassword) {
  registerTranslations();
  svr::registerMessages();
  smisc::registerTranslations();
  const struct {
    const char* language;
    const char* word;
  } cases[] = {{"de", "passwort"}, {"es", "contrase\xC3\xB1" "a"}, {"fr", "mot de passe"},
               {"en", "password"}, {"pt", "senha"}};
  for (const auto& c : cases) {
    for (const char* key : {"tqSetup_settings_sysauth_desc_html_fmt", "svr_sauthentication_system_password",
                            "svr_sauthentication_ploxa_password", "smisc_ploxaauthuserdlg_info_too_short"}) {
      const char* text = loc::Localize::instance()->findRow(c.language, key);
      ASSERT_NE(nullptr, text) << c.language << " " << key;
      std::string lower = text;
      for (char& ch : lower) ch = char(tolower(static_cast<unsigned char>(ch)));
      EXPECT_NE(std::string::npos, lower.find(c.word)) << c.language << " " << key << ": " << text;
    }
  }
}

}  // namespace
}  // namespace tqSetup
