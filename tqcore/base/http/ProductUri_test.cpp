/*
 * Tests that productUri and productUriFormat put the configured "_ProductUri" value, unchanged,
 * before the path. It also checks that out is overwritten rather than appended to, and that the
 * value of the highest priority wins. The fixture restores the parameter afterwards so tests do
 * not see each other's values.
 */
#include <gtest/gtest.h>

#include <string>

#include "tqcore/base/http/ProductUri.h"
#include "tqcore/base/plat/ConfigParameter.h"
#include "tqcore/base/plat/Configuration.h"

namespace {

void setAt(const char* value, int priority) {
  ASSERT_TRUE(plat::Configuration::global().set("_ProductUri", value, priority));
}

// Puts "_ProductUri" back as the test found it.
class ProductUri : public testing::Test {
protected:
  // resetToDefault drops the values set during the test. setParam then puts back the
  // default-priority value saved when the fixture was built, which setAt at PriorityDefault
  // overwrote.
  void TearDown() override {
    param_->resetToDefault(false);
    param_->setParam(default_.c_str(), plat::ConfigParameter::PriorityDefault);
  }

private:
  plat::ConfigParameter* param_ = plat::Configuration::global().getParam("_ProductUri");
  std::string default_ = param_->getValueStrAt(plat::ConfigParameter::PriorityDefault).str();
};

TEST_F(ProductUri, BaseFollowedByThePathAsGiven) {
  // Relies on the base being empty when the test starts, so the path alone comes back.
  EXPECT_STREQ("/legal/#eulas", http::productUri("/legal/#eulas").str());
  setAt("https://www.example.com/", plat::ConfigParameter::PriorityDefault);
  // Nothing is normalised: a doubled "/" stays.
  EXPECT_STREQ("https://www.example.com//legal/#eulas", http::productUri("/legal/#eulas").str());
  EXPECT_STREQ("https://www.example.com//help/7?lang=de",
               http::productUriFormat("/help/%d?lang=%s", 7, "de").str());
  plat::DString out("stale");
  http::productUriFormat(out, "/x%s", "y");
  EXPECT_STREQ("https://www.example.com//xy", out.str());
  http::productUri(out, "/z");
  EXPECT_STREQ("https://www.example.com//z", out.str());
}

TEST_F(ProductUri, HighestPriorityWins) {
  setAt("https://default.example", plat::ConfigParameter::PriorityDefault);
  setAt("https://cmdline.example", plat::ConfigParameter::PriorityCommandLine);
  EXPECT_STREQ("https://cmdline.example/a", http::productUri("/a").str());
  setAt("https://policy.example", plat::ConfigParameter::PriorityPolicy);
  EXPECT_STREQ("https://policy.example/a", http::productUri("/a").str());
}

}  // namespace
