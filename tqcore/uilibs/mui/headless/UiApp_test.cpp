// The headless application layer: the delegate hears of the end of
// launching when the loop runs, a later loop starts clean, the error box
// goes to standard error and the log, and raising a dialog is counted.
#include <gtest/gtest.h>

#include <string>

#include "testsupport/LogCapture.h"
#include "tqcore/uilibs/mui/Mui.h"
#include "tqcore/uilibs/mui/headless/MuDialogHeadless.h"
#include "tqcore/uilibs/mui/headless/MuiHeadless.h"
#include "tqcore/uilibs/mui/headless/UiApp.h"

namespace {

struct Quitter : mui::AppDelegateHeadless {
  explicit Quitter(int code) : code(code) {}
  void applicationDidFinishLaunching() override {
    launched++;
    os::AppLoop::quit(code);
  }
  int code;
  int launched = 0;
};

TEST(UiApp, LaunchingEndsWhenTheLoopRunsAndALaterLoopStartsClean) {
  for (int code : {7, 3}) {
    mui::AppLoopHeadless loop;
    Quitter delegate(code);
    mui::setAppDelegateHeadless(&delegate);
    EXPECT_EQ(code, loop.run());
    EXPECT_EQ(1, delegate.launched);
    mui::setAppDelegateHeadless(nullptr);
  }
  EXPECT_EQ(nullptr, mui::getAppDelegateHeadless());
}

TEST(UiApp, ErrorBoxGoesToStandardErrorAndTheLog) {
  testsupport::LogCapture log("uiappcap", "UiApp", 0);
  testing::internal::CaptureStderr();
  mui::errorMsgBoxHeadless("Something failed");
  EXPECT_EQ("Something failed\n", testing::internal::GetCapturedStderr());
  EXPECT_EQ(1u, log.find("UiApp", "Something failed").size());
}

TEST(UiApp, RaisesAreCountedInTheDialogState) {
  mui::AppLoopHeadless loop;
  static mui::MuiHeadless toolkit;
  mui::Mui::setInstance(&toolkit);
  mui::installHeadlessCreators();
  mui::MuDialogHeadless dialog("d", "Title", mui::Size{10, 10}, 0, nullptr);
  EXPECT_EQ(std::string::npos, std::string(dialog.getStateText().str()).find("raised"));
  mui::bringWindowToFrontHeadless(dialog.getNativeWindow());
  mui::bringWindowToFrontHeadless(dialog.getNativeWindow());
  mui::bringWindowToFrontHeadless(nullptr);
  EXPECT_EQ(2, dialog.getRaiseCount());
  EXPECT_NE(std::string::npos, std::string(dialog.getStateText().str()).find("\nraised 2\n"));
}

}  // namespace
