/*
 * Checks that an Address prints only its redacted form, gives the text itself through raw(), and
 * compares by the raw text.
 */
#include "tqcore/base/io/Address.h"

#include <gtest/gtest.h>

namespace {

TEST(Address, PrintsRedactedAndGivesTheTextOnlyAsRaw) {
  io::Address a("https://u:pw@h/d/x.pkg?sig=S1#f");
  EXPECT_EQ("https://u:pw@h/d/x.pkg?sig=S1#f", a.raw());
  EXPECT_EQ("https://<redacted>@h/d/x.pkg?sig=<redacted>", a.str());
  EXPECT_STREQ(a.str().c_str(), a.c_str());
  EXPECT_FALSE(a.empty());

  // A null pointer gives the empty address, equal to a default-constructed one.
  io::Address none(static_cast<const char*>(nullptr));
  EXPECT_TRUE(none.empty());
  EXPECT_STREQ("", none.c_str());
  EXPECT_EQ(io::Address(), none);
  // Equal by the address itself, not by what is printed.
  EXPECT_NE(io::Address("https://h/?t=1"), io::Address("https://h/?t=2"));
}

}  // namespace
