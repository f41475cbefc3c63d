#include "tqcore/base/tqutil/TqutilTranslations.h"

#include <gtest/gtest.h>

#include <string>

#include "tqcore/base/loc/Localize.h"

namespace {

const char* const kKeys[] = {
    "tqutil_editmenu_copy",    "tqutil_editmenu_cut",     "tqutil_editmenu_paste",
    "tqutil_editmenu_select_all", "tqutil_param_leftcmdkey", "tqutil_param_leftoptkey",
    "tqutil_param_rightcmdkey", "tqutil_param_rightoptkey",
};

TEST(tqutil_TqutilTranslations, FortyTextsRegisteredBeforeMainAndNeverAgain) {
  loc::Localize* localize = loc::Localize::instance();
  // The library's static initialiser has registered them already.
  int rows = 0;
  for (const char* lang : {"de", "es", "fr", "en", "pt"})
    for (const char* key : kKeys) {
      const char* text = localize->findRow(lang, key);
      EXPECT_NE(nullptr, text) << lang << " " << key;
      rows += text != nullptr;
    }
  EXPECT_EQ(40, rows);
  EXPECT_EQ(0, tqutil::registerTranslations());
  EXPECT_EQ(7, tqutil::registerTranslations(intptr_t(7)));

  EXPECT_STREQ("Select All", localize->findRow("en", "tqutil_editmenu_select_all"));
  EXPECT_STREQ("Alles ausw\xC3\xA4hlen", localize->findRow("de", "tqutil_editmenu_select_all"));
  EXPECT_STREQ("Recortar", localize->findRow("pt", "tqutil_editmenu_cut"));
  EXPECT_STREQ(
      "Sp\xC3\xA9" "cifiez le mappage de la touche Option droite : Alt_L, Alt_R, Super_L (touche "
      "Windows), Super_R, caract\xC3\xA8res \xC3\xA9tendus (AltGr).",
      localize->findRow("fr", "tqutil_param_rightoptkey"));
}

}  // namespace
