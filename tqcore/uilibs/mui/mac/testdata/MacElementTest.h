// Fixtures the Cocoa element tests share: the test application with an
// autorelease pool, the Mac creators, a root layout of the plain style, a
// window whose flipped content view carries a root layout, and the
// application loop with the toolkit. Objective-C++: Name_test.mm files only.
#pragma once

#import <AppKit/NSWindow.h>

#include <gtest/gtest.h>

#include <memory>

#include "testsupport/GuiApp.h"
#include "testsupport/gui/GuiTest.h"
#include "tqcore/base/os/AppInfo.h"
#include "tqcore/base/os/AutoreleasePool.h"
#include "tqcore/uilibs/mui/MuLayout.h"
#include "tqcore/uilibs/mui/mac/MuCommonMac.h"
#include "tqcore/uilibs/mui/mac/MuLayoutMac.h"
#include "tqcore/uilibs/mui/mac/MuiMac.h"
#include "tqcore/uilibs/ui/mac/AppLoopMac.h"
#include "tqcore/uilibs/ui/mac/FlippedViews.h"

namespace mui {

// Once per program: the application loop, NSApp launched, a MuiMac as the
// toolkit and the Mac creators; with appName, the application's name is
// set first.
inline void setUpMuiApplication(const char* appName = nullptr) {
  static ui::AppLoop* loop = nullptr;
  static MuiMac* toolkit = nullptr;
  if (loop)
    return;
  if (appName)
    os::AppInfo::set(appName, "Tessaly", appName, nullptr, nullptr);
  loop = new ui::AppLoop;
  [NSApp finishLaunching];
  toolkit = new MuiMac;
  Mui::setInstance(toolkit);
  installMacCreators();
}

// The shared test application and a pool for each test.
class MacAppTest : public ::testing::Test {
protected:
  void SetUp() override { ASSERT_NE(testsupport::sharedTestApp(), nil); }
  os::AutoreleasePool pool;
};

// ... and the Mac creators installed.
class MacCreatorsTest : public MacAppTest {
protected:
  void SetUp() override {
    MacAppTest::SetUp();
    if (!HasFatalFailure())
      installMacCreators();
  }
};

// ... and root, a layout of the plain style.
template <class Base>
class WithRootLayout : public Base {
protected:
  void SetUp() override {
    Base::SetUp();
    if (!this->HasFatalFailure())
      root.setStyle(plat::Markup::Style());
  }
  MuLayoutMac root{nullptr, "root", 0};
};

using MacRootTest = WithRootLayout<MacAppTest>;
using MacCreatorsRootTest = WithRootLayout<MacCreatorsTest>;

// The Mac creators and a 400 × 300 test window whose content view, flipped,
// is the view of root, a layout with a style of its own.
class MacWindowRootTest : public MacCreatorsTest {
protected:
  void SetUp() override {
    MacCreatorsTest::SetUp();
    if (HasFatalFailure())
      return;
    window.reset(new testsupport::TestWindow(NSMakeRect(100, 100, 400, 300)));
    content = [[[NSViewFlipped alloc] initWithFrame:NSMakeRect(0, 0, 400, 300)] autorelease];
    [window->get() setContentView:content];
    root.reset(new MuLayout(nullptr, "root", 0));
    root->setCommon(std::unique_ptr<MuCommon>(new MuCommonMac(root.get(), content, {}, {})));
    root->ownStyle();
  }

  std::unique_ptr<testsupport::TestWindow> window;
  NSView* content = nil;
  std::unique_ptr<MuLayout> root;
};

// The shared test application, once per suite a MuiMac as the toolkit and
// the Mac creators, and a pool for each test.
class MacToolkitTest : public MacAppTest {
protected:
  static void SetUpTestSuite() {
    static MuiMac mui;
    Mui::setInstance(&mui);
    installMacCreators();
  }
};

// The application loop and the toolkit (setUpMuiApplication) and a pool for
// each test.
class MacLoopTest : public ::testing::Test {
protected:
  void SetUp() override { setUpMuiApplication(); }
  os::AutoreleasePool pool;
};

}  // namespace mui
