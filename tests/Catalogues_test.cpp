// Every message catalogue the executable links, checked as one: each key
// has a text in each language, each text has its English text's
// directives as the formatter reads them, and no text holds a directive the
// formatter refuses (testsupport/CatalogueCheck.h). The program is linked
// as the executable is (tq_program, every library whole), so each
// catalogue's registration at start reaches it.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "testsupport/CatalogueCheck.h"
#include "tqcore/base/loc/Catalogue.h"

namespace {

TEST(Catalogues, EveryCatalogueOfTheExecutableIsSound) {
  std::vector<loc::CatalogueRows> catalogues = loc::registeredCatalogues();
  // A catalogue is named by the prefix of its keys: losing one from the
  // program would leave it unchecked.
  std::set<std::string> prefixes;
  for (const loc::CatalogueRows& catalogue : catalogues) {
    ASSERT_LT(0u, catalogue.count);
    std::string key = catalogue.entries[0].key;
    prefixes.insert(key.substr(0, key.find('_')));
  }
  EXPECT_EQ((std::set<std::string>{"http", "io", "loc", "mui", "muimisc", "os", "plat", "product",
                                   "rfb", "score", "smisc", "ssl", "svr", "tqSetup", "tqutil", "ui",
                                   "uiapp"}),
            prefixes);
  std::string faults;
  for (const std::string& fault : testsupport::catalogueFaults(catalogues)) faults += fault + "\n";
  EXPECT_EQ("", faults);
}

}  // namespace
