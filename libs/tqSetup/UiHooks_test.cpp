// The wizard library's user-interface hooks: headless until the program
// sets its own, and a hook left null keeps the headless one.
#include "libs/tqSetup/UiHooks.h"

#include <gtest/gtest.h>

#include <string>

#include "tqcore/uilibs/mui/headless/UiApp.h"

namespace {

std::string shown;
void recordError(const char* text) { shown = text; }

TEST(UiHooks, HeadlessUntilSetAndANullHookKeepsTheHeadlessOne) {
  EXPECT_EQ(&mui::errorMsgBoxHeadless, tqSetup::uiHooks().errorMsgBox);
  EXPECT_EQ(&mui::bringWindowToFrontHeadless, tqSetup::uiHooks().bringWindowToFront);

  tqSetup::setUiHooks({&recordError, nullptr});
  tqSetup::uiHooks().errorMsgBox("Disk full");
  EXPECT_EQ("Disk full", shown);
  EXPECT_EQ(&mui::bringWindowToFrontHeadless, tqSetup::uiHooks().bringWindowToFront);

  tqSetup::setUiHooks({nullptr, nullptr});
  EXPECT_EQ(&mui::errorMsgBoxHeadless, tqSetup::uiHooks().errorMsgBox);
}

}  // namespace
