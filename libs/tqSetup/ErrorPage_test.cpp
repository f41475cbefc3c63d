#include "libs/tqSetup/ErrorPage.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using tqSetup::ErrorPage;

// A character that changes how the text around it reads (a C1 control, a
// line or paragraph separator, a bidirectional control) is written as the
// log writes it, and the rest of its line with it; the other lines stay.
TEST(ErrorPageBox, WritesCharactersThatChangeTheTextAroundThemAsEscapes) {
  struct Case {
    std::string output, shown;
  } cases[] = {
      {"a\xc2\x85" "b ~/x\nnext\n", "a~M^Eb ~~/x\nnext\n"},             // U+0085 NEL
      {"\xc2\x9b" "31mred\n", "~M^[31mred\n"},                          // U+009B CSI
      {"one\xe2\x80\xa8two\n", "one~U+2028two\n"},                     // LINE SEPARATOR
      {"one\xe2\x80\xa9two\n", "one~U+2029two\n"},                     // PARAGRAPH SEPARATOR
      {"file \xe2\x80\xae" "fdp.exe\n", "file ~U+202Efdp.exe\n"},      // RIGHT-TO-LEFT OVERRIDE
      {"\xe2\x81\xa6" "abc\xe2\x81\xa9\n", "~U+2066abc~U+2069\n"},    // isolates
      {"caf\xc3\xa9 \xc2\xa0 ~/ok\n", "caf\xc3\xa9 \xc2\xa0 ~/ok\n"},  // kept
  };
  for (const Case& c : cases) EXPECT_EQ(c.shown, ErrorPage::boxText(c.output)) << c.output;
}

}  // namespace
