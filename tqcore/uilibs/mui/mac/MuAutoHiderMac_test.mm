#include "tqcore/uilibs/mui/mac/MuAutoHiderMac.h"

#import <AppKit/AppKit.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "gnustep/AppKitCompat.h"
#include "testsupport/GuiApp.h"
#include "testsupport/gui/GuiTest.h"
#include "tqcore/base/os/AutoreleasePool.h"
#include "tqcore/uilibs/mui/MuLayout.h"
#include "tqcore/uilibs/mui/MuObserver.h"
#include "tqcore/uilibs/mui/MuiCommands.h"
#include "tqcore/uilibs/mui/mac/MuCommonMac.h"
#include "tqcore/uilibs/mui/mac/MuiMac.h"
#include "tqcore/uilibs/mui/mac/testdata/MacElementTest.h"

namespace mui {
namespace {

struct Codes : MuObserver {
  void notify(MuElement* source, uint32_t code) override {
    seen.push_back(std::string(source->getId() ? source->getId() : "") + " " +
                   std::to_string(code));
  }
  std::vector<std::string> seen;
};

struct Keys : MuAutoHider::KeyCallback {
  bool handleKey(bool isCancel, MuElement* root) override {
    seen.push_back(std::string(isCancel ? "cancel " : "default ") + root->getId());
    return consume;
  }
  std::vector<std::string> seen;
  bool consume = false;
};

struct Clicks : MuAutoHider::MouseDownCallback {
  bool mouseDown(MuElement* root) override {
    roots.push_back(root);
    return true;
  }
  std::vector<MuElement*> roots;
};

// A push button element: a layout over an NSButton.
std::unique_ptr<MuLayout> buttonElement(const char* id) {
  NSButton* button = [[[NSButton alloc] initWithFrame:NSMakeRect(0, 0, 80, 24)] autorelease];
  std::unique_ptr<MuLayout> element(new MuLayout(nullptr, id, 0));
  element->setCommon(std::unique_ptr<MuCommon>(new MuCommonMac(element.get(), button, {}, {})));
  return element;
}

class MuAutoHiderMacTest : public MacToolkitTest {
protected:
  void SetUp() override {
    MacToolkitTest::SetUp();
    if (HasFatalFailure())
      return;
    window_.reset(new testsupport::TestWindow(NSMakeRect(100, 100, 400, 300)));
  }
  NSWindow* window() const { return window_->get(); }
  NSEvent* key(NSWindow* w, const char* characters, unsigned short x11Code) {
    return testsupport::keyEvent(w, NSKeyDown, characters, x11Code);
  }

  std::unique_ptr<testsupport::TestWindow> window_;
};

TEST_F(MuAutoHiderMacTest, ReturnAndEscapeGoToTheKeyCallbackThenTheRoleButtons) {
  std::unique_ptr<MuAutoHider> hider(MuAutoHider::create("panel", Size{200, 40}, 1, 4, nullptr));
  MuAutoHiderMac& mac = dynamic_cast<MuAutoHiderMac&>(*hider);
  hider->attachToWindow(window());
  NSWindow* panelWindow = static_cast<NSWindow*>(hider->getWindow());
  ASSERT_NE(panelWindow, nil);
  EXPECT_EQ([panelWindow parentWindow], window());
  EXPECT_EQ(hider->getElement()->getTypeName(), std::string("frame"));
  EXPECT_EQ([MuCommonMac::getView(hider->getElement(), true) superview],
            [panelWindow contentView]);
  EXPECT_FALSE(mac.canBecomeKeyWindow(panelWindow));

  std::unique_ptr<MuLayout> ok = buttonElement("ok");
  std::unique_ptr<MuLayout> cancel = buttonElement("cancel");
  Codes codes;
  ok->setObserver(&codes, true);
  cancel->setObserver(&codes, true);
  NSEvent* escape = key(panelWindow, "\x1b", 9);
  NSEvent* enter = key(panelWindow, "\r", 36);

  // No buttons, no callback: nothing is consumed.
  EXPECT_FALSE(mac.sendEvent(panelWindow, escape));
  EXPECT_FALSE(mac.sendEvent(panelWindow, key(panelWindow, "a", 38)));

  hider->setButton(1, cancel.get());
  hider->setButton(0, ok.get());
  EXPECT_EQ([panelWindow defaultButtonCell],
            [static_cast<NSButton*>(MuCommonMac::getView(ok.get(), true)) cell]);
  // Through the window: the delegate consumes it, the button hears code 1.
  [panelWindow sendEvent:escape];
  EXPECT_EQ(codes.seen, (std::vector<std::string>{"cancel 1"}));
  EXPECT_TRUE(mac.sendEvent(panelWindow, enter));
  EXPECT_EQ(codes.seen.back(), "ok 1");

  // A disabled or locked button does not take its key.
  codes.seen.clear();
  cancel->setEnabled(false);
  EXPECT_FALSE(mac.sendEvent(panelWindow, escape));
  cancel->setEnabled(true);
  cancel->setLocked(true);
  EXPECT_FALSE(mac.sendEvent(panelWindow, escape));
  EXPECT_TRUE(codes.seen.empty());

  // The key callback comes first; its refusal lets the button have it.
  Keys keys;
  hider->setKeyCallback(&keys);
  keys.consume = true;
  EXPECT_TRUE(mac.sendEvent(panelWindow, enter));
  keys.consume = false;
  EXPECT_TRUE(mac.sendEvent(panelWindow, enter));
  EXPECT_FALSE(mac.sendEvent(panelWindow, escape));
  EXPECT_EQ(keys.seen, (std::vector<std::string>{"default panel", "default panel", "cancel panel"}));
  EXPECT_EQ(codes.seen, (std::vector<std::string>{"ok 1"}));
  hider->setKeyCallback(nullptr);

  // Left mouse downs go to the mouse-down callback with the root.
  NSEvent* down = testsupport::mouseEvent(panelWindow, NSLeftMouseDown, 5, 5);
  EXPECT_FALSE(mac.sendEvent(panelWindow, down));
  Clicks clicks;
  hider->setMouseDownCallback(&clicks);
  EXPECT_TRUE(mac.sendEvent(panelWindow, down));
  EXPECT_EQ(clicks.roots, (std::vector<MuElement*>{hider->getElement()}));
  EXPECT_FALSE(mac.sendEvent(panelWindow, testsupport::mouseEvent(panelWindow, NSMouseMoved, 5, 5, 0, 0)));

  // Key state reaches the root's observers as codes 4 and 5.
  Codes rootCodes;
  hider->setObserver(&rootCodes, true);
  mac.windowDidBecomeKey(panelWindow);
  mac.windowDidResignKey(panelWindow);
  EXPECT_EQ(rootCodes.seen, (std::vector<std::string>{"panel 4", "panel 5"}));
  hider->setObserver(&rootCodes, false);
}

TEST_F(MuAutoHiderMacTest, RootFrameIsListedAsADialogWhileTheHiderLives) {
  std::string before = runMuiCommand("dialogs");
  EXPECT_EQ(before.find(" toolbar\n"), std::string::npos) << before;
  std::unique_ptr<MuAutoHider> hider(MuAutoHider::create("toolbar", Size{120, 30}, 0, 4, nullptr));
  std::string during = runMuiCommand("dialogs");
  EXPECT_NE(during.find(" toolbar\n"), std::string::npos) << during;
  EXPECT_EQ(hider->getElement()->getSize(), (Size{120, 30}));
  EXPECT_EQ(findMuiTarget("toolbar"), hider->getElement());
  hider.reset();
  std::string after = runMuiCommand("dialogs");
  EXPECT_EQ(after.find(" toolbar\n"), std::string::npos) << after;
}

}  // namespace
}  // namespace mui
