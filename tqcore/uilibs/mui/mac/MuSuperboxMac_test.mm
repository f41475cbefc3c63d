#include "tqcore/uilibs/mui/mac/MuSuperboxMac.h"

#import <AppKit/AppKit.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "gnustep/AppKitCompat.h"
#include "testsupport/gui/GuiTest.h"
#include "tqcore/base/os/AutoreleasePool.h"
#include "tqcore/uilibs/mui/MuObserver.h"
#include "tqcore/uilibs/mui/mac/MuDialogMac.h"
#include "tqcore/uilibs/mui/mac/MuiMac.h"
#include "tqcore/uilibs/mui/mac/testdata/ClickCountingView.h"
#include "tqcore/uilibs/mui/mac/testdata/MacElementTest.h"
#include "tqcore/uilibs/ui/mac/AppLoopMac.h"
#include "tqcore/uilibs/ui/mac/FlippedViews.h"

namespace mui {
namespace {

// The application loop's NSApplication, so that event filters are asked,
// and the toolkit singleton: made once for the program.
struct Codes : MuObserver {
  void notify(MuElement*, uint32_t code) override { seen.push_back(code); }
  std::vector<uint32_t> seen;
};

struct Keys : MuSuperbox::KeyCallback {
  bool superboxKey(MuSuperbox*, uint32_t keysym) override {
    seen.push_back(keysym);
    return consume;
  }
  std::vector<uint32_t> seen;
  bool consume = false;
};

struct Roles : MuDialog::KeyCallback {
  bool handleRole(int role, MuDialog*) override {
    seen.push_back(role);
    return true;
  }
  std::vector<int> seen;
};

class MuSuperboxMacTest : public ::testing::Test {
protected:
  void SetUp() override {
    setUpMuiApplication();
    dialog.reset(static_cast<MuDialogMac*>(
        MuDialog::create("main", "Main", Size{320, 200}, 0, nullptr, nullptr)));
    box = static_cast<MuSuperboxMac*>(MuSuperbox::create(dialog.get(), "box", "Name:", &keys, 90));
    dialog->relayout();
    dialog->setVisible(true);
    box->setObserver(&codes, true);
  }
  void TearDown() override { dialog.reset(); }

  NSWindow* window() const { return dialog->window(); }
  bool popupShown() const { return box->getPopup()->isVisible(); }

  os::AutoreleasePool pool;
  Keys keys;
  Codes codes;
  std::unique_ptr<MuDialogMac> dialog;
  MuSuperboxMac* box = nullptr;
};

TEST_F(MuSuperboxMacTest, PopupClosesOnClicksElsewhereAndDeactivationButNotScrolling) {
  EXPECT_EQ(std::string(box->getTypeName()), "superbox");
  EXPECT_EQ(box->getPopup()->getId(), std::string("main_box_popup"));
  ASSERT_TRUE(testsupport::focusWindow(window()));
  box->setFocus();
  ASSERT_TRUE(box->hasFocus());

  // Typing opens the pop-up below the field and notifies a change.
  ASSERT_EQ(testsupport::xdotool({"type", "ab"}), 0);
  EXPECT_TRUE(testsupport::serveEventsUntil([&] { return std::string(box->getText().str()) == "ab"; }));
  EXPECT_TRUE(popupShown());
  ASSERT_FALSE(codes.seen.empty());
  EXPECT_EQ(codes.seen.back(), 0u);
  Rect field = box->getBoxRect();
  Point at = box->getDialogPosition();
  EXPECT_EQ(box->getPopup()->getSize().width, field.right - field.left);
  EXPECT_EQ(box->getPopup()->getPosition(), (Point{at.x + field.left, at.y + field.bottom}));

  // A click in another window of the application closes it and is
  // swallowed; with the pop-up closed the next one arrives.
  testsupport::TestWindow other(NSMakeRect(600, 100, 200, 150));
  ClickCountingView* counter =
      [[[ClickCountingView alloc] initWithFrame:NSMakeRect(0, 0, 200, 150)] autorelease];
  [other.get() setContentView:counter];
  testsupport::sendEvent(testsupport::mouseEvent(other.get(), NSLeftMouseDown, 20, 20));
  EXPECT_FALSE(popupShown());
  EXPECT_EQ(counter->downs, 0);
  testsupport::sendEvent(testsupport::mouseEvent(other.get(), NSLeftMouseDown, 20, 20));
  testsupport::sendEvent(testsupport::mouseEvent(other.get(), NSLeftMouseUp, 20, 20));
  EXPECT_EQ(counter->downs, 1);

  struct Case {
    const char* what;
    NSEvent* event;
    bool consumed;
    bool stays;
  } cases[] = {
      {"right mouse down elsewhere",
       testsupport::mouseEvent(other.get(), NSRightMouseDown, 20, 20), true, false},
      {"scroll wheel elsewhere", testsupport::mouseEvent(other.get(), NSScrollWheel, 20, 20), true,
       true},
      {"mouse down in the pop-up",
       testsupport::mouseEvent(static_cast<NSWindow*>(box->getPopup()->getNativeWindow()),
                               NSLeftMouseDown, 5, 5),
       false, true},
      {"mouse moved elsewhere", testsupport::mouseEvent(other.get(), NSMouseMoved, 20, 20, 0, 0),
       false, true},
  };
  for (const Case& c : cases) {
    box->showPopup(true);
    ASSERT_TRUE(popupShown()) << c.what;
    EXPECT_EQ(box->filterEvent(c.event), c.consumed) << c.what;
    EXPECT_EQ(popupShown(), c.stays) << c.what;
  }

  // Deactivation, as the application loop offers it, and menu tracking.
  box->showPopup(true);
  [[NSNotificationCenter defaultCenter]
      postNotificationName:NSApplicationDidResignActiveNotification
                    object:NSApp];
  EXPECT_FALSE(popupShown());
  box->showPopup(true);
  box->menuTrackingBegan();
  EXPECT_FALSE(popupShown());
  EXPECT_EQ(box->globalEventMask(), 0x200000A);
}

TEST_F(MuSuperboxMacTest, KeysWithAKeysymGoToTheSuperboxFirst) {
  Roles roles;
  dialog->setKeyCallback(&roles);
  ASSERT_TRUE(testsupport::focusWindow(window()));
  box->setFocus();
  ASSERT_TRUE(box->hasFocus());

  // Escape with the pop-up shown closes it; the second reaches the dialog.
  box->showPopup(true);
  NSEvent* escape = testsupport::keyEvent(window(), NSKeyDown, "\x1b", 9);
  testsupport::sendEvent(escape);
  EXPECT_FALSE(popupShown());
  EXPECT_TRUE(roles.seen.empty());
  testsupport::sendEvent(escape);
  EXPECT_EQ(roles.seen, std::vector<int>{1});
  EXPECT_EQ(keys.seen, (std::vector<uint32_t>{0xFF1B, 0xFF1B}));

  // The down arrow goes to the key callback; taken, the field never sees it.
  keys.seen.clear();
  keys.consume = true;
  unichar down = NSDownArrowFunctionKey;
  NSString* downText = [NSString stringWithCharacters:&down length:1];
  NSEvent* arrow = testsupport::keyEvent(window(), NSKeyDown, [downText UTF8String], 116);
  EXPECT_TRUE(box->filterEvent(arrow));
  EXPECT_EQ(keys.seen, std::vector<uint32_t>{0xFF54});

  // A letter has no keysym of its own and goes to the field; so does every
  // key when the field has not the focus.
  keys.seen.clear();
  EXPECT_FALSE(box->filterEvent(testsupport::keyEvent(window(), NSKeyDown, "q", 24)));
  [window() makeFirstResponder:nil];
  EXPECT_FALSE(box->filterEvent(arrow));
  EXPECT_TRUE(keys.seen.empty());
  dialog->setKeyCallback(nullptr);
}

}  // namespace
}  // namespace mui
