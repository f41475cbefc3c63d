// The back-end choice against a real X server (the test's own Xvfb) and a
// display that does not exist, and a wizard-like start on the chosen
// GNUstep back-end object: its error box before the application exists, its
// loop, its toolkit with the progress bar's creator, a dialog raised to key
// and the end of launching.
#import <AppKit/NSApplication.h>
#import <AppKit/NSWindow.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "testsupport/LogCapture.h"
#include "testsupport/gui/GuiTest.h"
#include "tqcore/base/os/AutoreleasePool.h"
#include "tqcore/base/plat/Exception.h"
#include "tqcore/uilibs/mui/MuDialog.h"
#include "tqcore/uilibs/muimisc/mac/ProgressBarMac.h"
#include "tqcore/uilibs/uiapp/UiBackend.h"

namespace {

const char* realDisplay() {
  const char* d = getenv("DISPLAY");
  return d ? d : "";
}

TEST(UiBackend, DecidesFromTqUiAndTheDisplay) {
  ASSERT_STRNE("", realDisplay()) << "runs in its own Xvfb";
  struct Case {
    const char* tqUi;
    const char* display;
    uiapp::Backend expected;
    const char* reason;
  } cases[] = {
      {nullptr, nullptr, uiapp::BackendHeadless, "DISPLAY is not set"},
      {"", "", uiapp::BackendHeadless, "DISPLAY is not set"},
      {nullptr, ":987", uiapp::BackendHeadless, "display :987 does not open"},
      {nullptr, realDisplay(), uiapp::BackendGnustep, "opens"},
      {"headless", realDisplay(), uiapp::BackendHeadless, "TQ_UI asks for it"},
      {"gnustep", realDisplay(), uiapp::BackendGnustep, "TQ_UI asks for it"},
  };
  for (const Case& c : cases) {
    std::string reason;
    EXPECT_EQ(c.expected, uiapp::decideBackend(c.tqUi, c.display, &reason))
        << (c.tqUi ? c.tqUi : "-") << " " << (c.display ? c.display : "-");
    EXPECT_NE(std::string::npos, reason.find(c.reason)) << reason;
  }
}

TEST(UiBackend, RefusesAnUnknownOrImpossibleChoice) {
  struct Case {
    const char* tqUi;
    const char* display;
    const char* message;
  } cases[] = {
      {"cocoa", realDisplay(), "TQ_UI must be \"headless\" or \"gnustep\""},
      {"gnustep", nullptr, "DISPLAY is not set"},
      {"gnustep", ":987", "display :987 does not open"},
  };
  for (const Case& c : cases) {
    std::string reason;
    try {
      uiapp::decideBackend(c.tqUi, c.display, &reason);
      ADD_FAILURE() << c.tqUi << " was accepted";
    } catch (const plat::Exception& e) {
      EXPECT_NE(std::string::npos, std::string(e.str()).find(c.message)) << e.str();
    }
  }
}

// Dialog flags of a plain, fixed-size window.
const uint32_t kPlain = 0;

TEST(UiBackend, StartsTheWizardWayOnGnustep) {
  os::AutoreleasePool pool;
  unsetenv("TQ_UI");
  testsupport::LogCapture log("uibackendcap", "UiBackend", 30);

  // Logged once, and again on request (for a log file enabled later).
  EXPECT_EQ(uiapp::BackendGnustep, uiapp::chooseBackend(false));
  EXPECT_EQ(0u, log.find("UiBackend", "User interface: gnustep (display").size());
  EXPECT_EQ(uiapp::BackendGnustep, uiapp::chooseBackend());
  EXPECT_EQ(0u, log.find("UiBackend", "User interface: gnustep (display").size());
  uiapp::logBackendChoice();
  EXPECT_EQ(1u, log.find("UiBackend", "User interface: gnustep (display").size());

  // Before the shared application exists the box is the headless one.
  std::unique_ptr<mui::Backend> backend = uiapp::makeBackend(uiapp::chooseBackend());
  EXPECT_STREQ("gnustep", backend->name());
  testing::internal::CaptureStderr();
  backend->errorBox("Before the application");
  EXPECT_EQ("Before the application\n", testing::internal::GetCapturedStderr());
  EXPECT_EQ(nil, NSApp);
  EXPECT_FALSE(backend->errorBoxWaits());

  std::unique_ptr<os::AppLoop> loop = backend->makeAppLoop();
  ASSERT_NE(nil, NSApp);
  EXPECT_TRUE(backend->errorBoxWaits());
  backend->installToolkit();
  std::unique_ptr<mui::MuDialog> dialog(
      mui::MuDialog::create("d", "Title", mui::Size{200, 100}, kPlain, nullptr, nullptr));
  NSWindow* window = static_cast<NSWindow*>(dialog->getNativeWindow());
  ASSERT_NE(nil, window);
  // The progress bar's creator is the Cocoa one as well.
  EXPECT_NE(nullptr, dynamic_cast<muimisc::ProgressBarMac*>(
                         muimisc::ProgressBar::create(dialog.get(), "bar")));

  int launched = 0;
  {
    std::unique_ptr<mui::Backend::Scope> urls = backend->handleUrls([&] {
      launched++;
      dialog->setVisible(true);
      backend->raise(*dialog);
      os::AppLoop::quit(5);
    });
    EXPECT_EQ(5, loop->run());
  }
  EXPECT_EQ(1, launched);
  EXPECT_TRUE([window isVisible]);
  EXPECT_TRUE(testsupport::serveEventsUntil([&] { return [window isKeyWindow] == YES; }));
}

}  // namespace
