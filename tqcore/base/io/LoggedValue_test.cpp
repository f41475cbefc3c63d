/*
 * Checks io::loggedValue against a shared table of cases. Logging an already logged value must
 * give it back unchanged.
 */
#include "tqcore/base/io/LoggedValue.h"

#include <gtest/gtest.h>

#include <string>

#include "testsupport/LoggedValueCases.h"
#include "tqcore/base/io/RedactText.h"

namespace {

TEST(LoggedValue, ASecretsNameHidesItsValueWholeOtherValuesLoseTheirAddresses) {
  for (const testsupport::LoggedValueCase& c : testsupport::loggedValueCases()) {
    std::string logged = io::loggedValue(c.name, c.value);
    EXPECT_EQ(c.logged, logged) << c.name << ": " << c.value;
    // Written again, it stays as it is.
    EXPECT_EQ(logged, io::loggedValue(c.name, logged)) << c.name << ": " << c.value;
  }
  // An empty value under a secret name still becomes the marker, so the name alone decides.
  EXPECT_EQ(std::string(io::RedactedMarker), io::loggedValue("ticket", ""));
  EXPECT_EQ("", io::loggedValue("Color", ""));
}

}  // namespace
