#include "tqcore/base/plat/DisplayParams.h"

#include <gtest/gtest.h>

#include "tqcore/base/plat/Configuration.h"

namespace {

TEST(DisplayParams, RegisteredGloballyWithTheirRanges) {
  const struct {
    const char* name;
    plat::IntParameter* param;
    int defaultValue, minimum, maximum;
  } cases[] = {
      {"ppmm", &plat::ppmm, 4, 1, 32},
      {"textsizefactor", &plat::textSizeFactor, 115, 1, 1000},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.param, plat::Configuration::global().findParam(c.name, true)) << c.name;
    EXPECT_EQ(c.defaultValue, c.param->getInt()) << c.name;
    EXPECT_FALSE(c.param->setInt(c.maximum + 1, 10)) << c.name;
    EXPECT_FALSE(c.param->setInt(c.minimum - 1, 10)) << c.name;
    EXPECT_EQ(c.defaultValue, c.param->getInt()) << c.name;
  }
}

}  // namespace
