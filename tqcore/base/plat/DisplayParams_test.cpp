#include "tqcore/base/plat/DisplayParams.h"

#include <gtest/gtest.h>

#include <string>

#include "tqcore/base/plat/Configuration.h"

namespace {

// Through the global configuration by name and text, as the command line
// reaches them: the documented default and the ends of the range.
TEST(DisplayParams, RegisteredGloballyWithTheirRanges) {
  const struct {
    const char* name;
    const plat::IntParameter* object;
    const char* defaultText;
    const char* lowest;
    const char* belowRange;
    const char* highest;
    const char* aboveRange;
  } cases[] = {
      {"ppmm", &plat::ppmm, "4", "1", "0", "32", "33"},
      {"TextSizeFactor", &plat::textSizeFactor, "115", "1", "0", "1000", "1001"},
  };
  plat::Configuration& global = plat::Configuration::global();
  for (const auto& c : cases) {
    plat::ConfigParameter* p = global.findParam(c.name, true);
    EXPECT_EQ(c.object, p) << c.name;
    ASSERT_NE(nullptr, p) << c.name;
    EXPECT_EQ(c.defaultText, std::string(p->getValueStr().str())) << c.name;
    EXPECT_FALSE(global.set(c.name, c.belowRange, 10)) << c.name;
    EXPECT_FALSE(global.set(c.name, c.aboveRange, 10)) << c.name;
    EXPECT_EQ(c.defaultText, std::string(p->getValueStr().str())) << c.name;
    EXPECT_TRUE(global.set(c.name, c.lowest, 10)) << c.name;
    EXPECT_TRUE(global.set(c.name, c.highest, 10)) << c.name;
    EXPECT_EQ(c.highest, std::string(p->getValueStr().str())) << c.name;
    p->unset(10, false);  // the next test finds the default again
  }
}

}  // namespace
