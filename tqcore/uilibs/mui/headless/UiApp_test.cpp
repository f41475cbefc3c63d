// The headless back-end object: its loop tells the end of launching to the
// scope handleUrls made and a later loop starts clean, the error box goes
// to standard error and the log, its toolkit makes dialogs, and raising a
// dialog is counted.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "testsupport/LogCapture.h"
#include "tqcore/uilibs/mui/MuDialog.h"
#include "tqcore/uilibs/mui/headless/MuDialogHeadless.h"
#include "tqcore/uilibs/mui/headless/UiApp.h"

namespace {

TEST(UiApp, LaunchingEndsWhenTheLoopRunsAndALaterLoopStartsClean) {
  mui::HeadlessBackend backend;
  EXPECT_STREQ("headless", backend.name());
  for (int code : {7, 3}) {
    std::unique_ptr<os::AppLoop> loop = backend.makeAppLoop();
    int launched = 0;
    std::unique_ptr<mui::Backend::Scope> urls = backend.handleUrls([&] {
      launched++;
      os::AppLoop::quit(code);
    });
    EXPECT_NE(nullptr, mui::getAppDelegateHeadless());
    EXPECT_EQ(code, loop->run());
    EXPECT_EQ(1, launched);
  }
  EXPECT_EQ(nullptr, mui::getAppDelegateHeadless()) << "each scope clears the delegate it set";
}

TEST(UiApp, ErrorBoxGoesToStandardErrorAndTheLog) {
  testsupport::LogCapture log("uiappcap", "UiApp", 0);
  mui::HeadlessBackend backend;
  testing::internal::CaptureStderr();
  backend.errorBox("Something failed");
  EXPECT_FALSE(backend.errorBoxWaits());
  backend.closeErrorBox();
  EXPECT_EQ("Something failed\n", testing::internal::GetCapturedStderr());
  EXPECT_EQ(1u, log.find("UiApp", "Something failed").size());
}

TEST(UiApp, RaisesAreCountedInTheDialogState) {
  mui::HeadlessBackend backend;
  std::unique_ptr<os::AppLoop> loop = backend.makeAppLoop();
  backend.installToolkit();
  std::unique_ptr<mui::MuDialog> dialog(
      mui::MuDialog::create("d", "Title", mui::Size{10, 10}, 0, nullptr, nullptr));
  mui::MuDialogHeadless* headless = dynamic_cast<mui::MuDialogHeadless*>(dialog.get());
  ASSERT_NE(nullptr, headless);
  EXPECT_EQ(std::string::npos, std::string(headless->getStateText().str()).find("raised"));
  backend.raise(*dialog);
  backend.raise(*dialog);
  EXPECT_EQ(2, headless->getRaiseCount());
  EXPECT_NE(std::string::npos, std::string(headless->getStateText().str()).find("\nraised 2\n"));
}

}  // namespace
