#import <AppKit/NSApplication.h>
#import <AppKit/NSEvent.h>
#import <AppKit/NSPasteboard.h>
#import <AppKit/NSWindow.h>
#import <Foundation/NSDistributedNotificationCenter.h>
#import <Foundation/NSTimer.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "gnustep/AppKitCompat.h"
#include "testsupport/gui/GuiTest.h"
#include "tqcore/base/os/AutoreleasePool.h"
#include "tqcore/base/os/NSUtil.h"
#include "tqcore/base/os/NotificationRegister.h"
#include "tqcore/uilibs/mui/MuLayout.h"
#include "tqcore/uilibs/mui/mac/MuCommonMac.h"
#include "tqcore/uilibs/mui/mac/MuDialogMac.h"
#include "tqcore/uilibs/mui/mac/MuiMac.h"
#include "tqcore/uilibs/ui/mac/AppLoopMac.h"
#include "tqcore/uilibs/ui/mac/FlippedViews.h"

// A view that counts the mouse-downs reaching it.
@interface ClickCountingView : NSViewFlipped {
@public
  int downs;
}
@end

@implementation ClickCountingView
- (BOOL)acceptsFirstMouse:(NSEvent*)event {
  (void)event;
  return YES;
}
- (void)mouseDown:(NSEvent*)event {
  (void)event;
  downs++;
}
@end

// Presses the close button of a window from inside a modal run.
@interface ClosePresser : NSObject {
@public
  NSWindow* window;
}
- (void)press:(NSTimer*)timer;
@end

@implementation ClosePresser
- (void)press:(NSTimer*)timer {
  (void)timer;
  [window performClose:nil];
}
@end

namespace mui {
namespace {

// The application loop's NSApplication, so that event filters are asked,
// and the toolkit singleton: made once for the program.
void setUpApplication() {
  static ui::AppLoop* loop = nullptr;
  static MuiMac* toolkit = nullptr;
  if (loop) return;
  loop = new ui::AppLoop;
  [NSApp finishLaunching];
  toolkit = new MuiMac;
  Mui::setInstance(toolkit);
  installMacCreators();
}

// A layout panel whose platform part is a MuCommonMac over view.
MuLayout* addPanel(MuDialog* dialog, const char* id, NSView* view) {
  MuLayout* panel = new MuLayout(dialog, id, 0);
  panel->setCommon(std::unique_ptr<MuCommon>(new MuCommonMac(panel, view, {}, {})));
  dialog->addChild(panel);
  return panel;
}

NSView* newView(Class cls = [NSViewFlipped class]) {
  return [[[cls alloc] initWithFrame:NSMakeRect(0, 0, 1, 1)] autorelease];
}

std::unique_ptr<MuDialogMac> makeDialog(const char* id, const char* title, Size size, uint32_t flags,
                                        MuDialog* owner = nullptr, NSWindow* parent = nil) {
  return std::unique_ptr<MuDialogMac>(static_cast<MuDialogMac*>(
      MuDialog::create(id, title, size, flags, owner, parent)));
}

struct Recorder : MuObserver {
  void notify(MuElement* source, uint32_t code) override { seen.push_back({source, code}); }
  int count(MuElement* source, uint32_t code) const {
    int n = 0;
    for (const auto& s : seen) n += s.first == source && s.second == code;
    return n;
  }
  std::vector<std::pair<MuElement*, uint32_t>> seen;
};

struct NotificationLog : os::NotificationCallback {
  void notify(os::NotificationRegister*, NSNotification* notification) override {
    names.push_back(os::utf8FromNsString([notification name]));
    objects.push_back([notification object]);
  }
  std::vector<std::string> names;
  std::vector<id> objects;
};

std::string title(NSWindow* window) { return os::utf8FromNsString([window title]); }

class MuDialogMacTest : public ::testing::Test {
protected:
  void SetUp() override { setUpApplication(); }
  os::AutoreleasePool pool;
};

TEST_F(MuDialogMacTest, WindowFollowsSizeAndFlags) {
  std::unique_ptr<MuDialogMac> tiny = makeDialog("tiny", "Tiny", {0, 0}, 3);
  NSWindow* window = tiny->window();
  EXPECT_TRUE(NSEqualSizes([[window contentView] frame].size, NSMakeSize(1, 1)));
  EXPECT_EQ(tiny->getSize(), (Size{1, 1}));
  NSUInteger mask = [window styleMask];
  EXPECT_TRUE(mask & NSTitledWindowMask);
  EXPECT_TRUE(mask & NSClosableWindowMask);
  EXPECT_FALSE(mask & NSResizableWindowMask);
  EXPECT_FALSE(mask & NSMiniaturizableWindowMask);
  EXPECT_EQ(title(window), "Tiny");

  struct Case {
    uint32_t flags;
    NSUInteger mask;
  } cases[] = {
      {0, NSTitledWindowMask | NSResizableWindowMask | NSClosableWindowMask |
              NSMiniaturizableWindowMask},
      {0x4, NSTitledWindowMask | NSResizableWindowMask | NSMiniaturizableWindowMask},
      {0x1000, NSTitledWindowMask | NSClosableWindowMask | NSMiniaturizableWindowMask},
      {0x20, NSBorderlessWindowMask},
      {0x100 | 0x1, NSBorderlessWindowMask},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.flags);
    EXPECT_EQ(MuDialogMac::styleMaskFor(c.flags), c.mask);
  }
  std::unique_ptr<MuDialogMac> floating = makeDialog("f", "", {10, 10}, 0x80);
  EXPECT_EQ([floating->window() level], NSFloatingWindowLevel);
  EXPECT_EQ(std::string(floating->getTypeName()), "dialog");
}

TEST_F(MuDialogMacTest, ShowsHidesAndHostsItsPanels) {
  std::unique_ptr<MuDialogMac> dialog = makeDialog("main", "Main", {300, 200}, 0);
  Recorder recorder;
  dialog->setObserver(&recorder, true);
  NSView* panelView = newView();
  MuLayout* panel = addPanel(dialog.get(), "panel", panelView);
  NSView* content = [dialog->window() contentView];
  EXPECT_EQ([panelView superview], content);
  EXPECT_TRUE([content isFlipped]);

  dialog->setVisible(true);
  EXPECT_TRUE(dialog->isVisible());
  EXPECT_TRUE([dialog->window() isVisible]);
  EXPECT_GT(recorder.count(dialog.get(), NotifyDialogLayout), 0);
  // The main panel fills the content less the margin.
  int margin = dialog->getMargin();
  EXPECT_EQ(panel->getPosition(), (Point{margin, margin}));
  EXPECT_EQ(panel->getSize(), (Size{300 - 2 * margin, 200 - 2 * margin}));

  // Resizing keeps the top edge and lays the panel out again.
  Point top = dialog->getPosition();
  dialog->setSize({400, 250});
  EXPECT_EQ(dialog->getSize(), (Size{400, 250}));
  EXPECT_EQ(dialog->getPosition(), top);
  EXPECT_EQ(panel->getSize(), (Size{400 - 2 * margin, 250 - 2 * margin}));

  dialog->setVisible(false);
  EXPECT_FALSE(dialog->isVisible());
  dialog->setVisible(false);
  EXPECT_FALSE([dialog->window() isVisible]);

  dialog->removeChild(panel);
  EXPECT_EQ([panelView superview], nil);
  EXPECT_EQ(dialog->getChildCount(), 0);
  dialog->setObserver(&recorder, false);
}

TEST_F(MuDialogMacTest, UnplacedDialogOpensCentredOverItsParentUntilPositioned) {
  std::unique_ptr<MuDialogMac> parent = makeDialog("parent", "Parent", {600, 400}, 0);
  parent->setPosition({100, 80});
  parent->setVisible(true);
  EXPECT_EQ(parent->getPosition(), (Point{100, 80}));
  NSRect parentFrame = [parent->window() frame];

  std::unique_ptr<MuDialogMac> child = makeDialog("child", "Child", {200, 100}, 0, parent.get());
  child->setVisible(true);
  NSRect frame = [child->window() frame];
  Point expected;
  expected.x = 100 + (int(parentFrame.size.width) - int(frame.size.width)) / 2;
  expected.y = 80 + (int(parentFrame.size.height) - int(frame.size.height)) / 2;
  EXPECT_EQ(child->getPosition(), expected);
  EXPECT_FALSE(child->isPositioned());

  child->setVisible(false);
  child->setPosition({20, 30});
  EXPECT_TRUE(child->isPositioned());
  child->setVisible(true);
  EXPECT_EQ(child->getPosition(), (Point{20, 30}));
  child->setVisible(false);
  parent->setVisible(true);
  child->setVisible(true);
  EXPECT_EQ(child->getPosition(), (Point{20, 30}));
  // The content's corner lies inside the border and below the title bar.
  EXPECT_GE(child->getDialogPosition().x, 20);
  EXPECT_GE(child->getDialogPosition().y, 30);
}

TEST_F(MuDialogMacTest, CloseButtonEndsTheModalRunAndHidingTwiceIsHarmless) {
  std::unique_ptr<MuDialogMac> dialog = makeDialog("modal", "Modal", {200, 120}, 0x10);
  struct Closer : MuDialog::CloseCallback {
    bool canClose(MuDialog*) override {
      asked++;
      return true;
    }
    int asked = 0;
  } closer;
  dialog->setCloseCallback(&closer);
  Recorder recorder;
  dialog->setObserver(&recorder, true);

  ClosePresser* presser = [[[ClosePresser alloc] init] autorelease];
  presser->window = dialog->window();
  NSTimer* timer = [NSTimer timerWithTimeInterval:0.2
                                           target:presser
                                         selector:@selector(press:)
                                         userInfo:nil
                                          repeats:NO];
  [[NSRunLoop currentRunLoop] addTimer:timer forMode:NSModalPanelRunLoopMode];
  dialog->setVisible(true);  // returns when the close button ended the run
  EXPECT_EQ(closer.asked, 1);
  EXPECT_EQ(recorder.count(dialog.get(), NotifyDialogClosed), 1);
  EXPECT_FALSE(dialog->isRunningModal());
  EXPECT_FALSE(dialog->isVisible());
  EXPECT_EQ([NSApp modalWindow], nil);
  dialog->setVisible(false);
  dialog->setVisible(false);
  dialog->setObserver(&recorder, false);
}

TEST_F(MuDialogMacTest, ReturnAndEscapeActOnTheDialogButtons) {
  std::unique_ptr<MuDialogMac> dialog = makeDialog("keys", "Keys", {200, 120}, 0);
  MuLayout* panel = addPanel(dialog.get(), "panel", newView());
  MuLayout* ok = new MuLayout(panel, "ok", 0);
  ok->setCommon(std::unique_ptr<MuCommon>(new MuCommonMac(ok, newView(), {}, {})));
  panel->addChild(ok);
  dialog->setButton(MuDialog::RoleDefault, ok);
  struct Keys : MuDialog::KeyCallback {
    bool handleRole(int role, MuDialog*) override {
      roles.push_back(role);
      return role == MuDialog::RoleCancel;
    }
    std::vector<int> roles;
  } keys;
  Recorder recorder;
  ok->setObserver(&recorder, true);
  dialog->setVisible(true);
  NSWindow* window = dialog->window();

  testsupport::sendEvent(testsupport::keyEvent(window, NSKeyDown, "\r", 36));
  EXPECT_EQ(recorder.count(ok, NotifyAction), 1);

  dialog->setKeyCallback(&keys);
  testsupport::sendEvent(testsupport::keyEvent(window, NSKeyDown, "\x1b", 9));
  EXPECT_EQ(keys.roles, std::vector<int>{MuDialog::RoleCancel});
  // Another key is left to the window.
  testsupport::sendEvent(testsupport::keyEvent(window, NSKeyDown, "a", 38));
  EXPECT_EQ(keys.roles.size(), 1u);
  EXPECT_EQ(recorder.count(ok, NotifyAction), 1);
  ok->setObserver(&recorder, false);
}

TEST_F(MuDialogMacTest, EmulatedSheetTakesTheParentsTitleAndInput) {
  std::unique_ptr<MuDialogMac> parent = makeDialog("parent", "Parent", {500, 300}, 0);
  ClickCountingView* parentView = static_cast<ClickCountingView*>(newView([ClickCountingView class]));
  addPanel(parent.get(), "area", parentView);
  parent->setVisible(true);
  NSWindow* parentWindow = parent->window();

  NotificationLog log;
  os::NotificationRegister reg(&log, [NSNotificationCenter defaultCenter],
                               os::utf8FromNsString(NSWindowWillBeginSheetNotification), parentWindow);
  reg.add(os::utf8FromNsString(NSWindowDidEndSheetNotification), parentWindow);

  std::unique_ptr<MuDialogMac> sheet = makeDialog("sheet", "Sheet title", {200, 100}, 0x8, parent.get());
  NSWindow* sheetWindow = sheet->window();
  sheet->setVisible(true);
  EXPECT_TRUE(sheet->isVisible());
  EXPECT_TRUE(sheet->isAttached());
  EXPECT_EQ([parentWindow attachedSheet], sheetWindow);
  EXPECT_EQ(title(parentWindow), "Sheet title");
  EXPECT_EQ([sheetWindow level], NSModalPanelWindowLevel);
  EXPECT_EQ(log.names, std::vector<std::string>{os::utf8FromNsString(NSWindowWillBeginSheetNotification)});
  // Centred over the parent, its top at the parent's content top.
  NSRect outer = [parentWindow frame];
  NSRect content = [parentWindow contentRectForFrameRect:outer];
  NSRect frame = [sheetWindow frame];
  EXPECT_EQ(NSMaxY(frame), NSMaxY(content));
  EXPECT_LE(std::abs(NSMidX(frame) - NSMidX(outer)), 1);

  // The parent takes no clicks meanwhile.
  testsupport::sendEvent(testsupport::mouseEvent(parentWindow, NSLeftMouseDown, 100, 100));
  testsupport::sendEvent(testsupport::mouseEvent(parentWindow, NSLeftMouseUp, 100, 100));
  EXPECT_EQ(parentView->downs, 0);
  // Showing an attached sheet again changes nothing.
  sheet->setVisible(true);
  EXPECT_EQ(log.names.size(), 1u);

  sheet->setVisible(false);
  EXPECT_FALSE(sheet->isVisible());
  EXPECT_EQ([parentWindow attachedSheet], nil);
  EXPECT_EQ(title(parentWindow), "Parent");
  ASSERT_EQ(log.names.size(), 2u);
  EXPECT_EQ(log.names[1], os::utf8FromNsString(NSWindowDidEndSheetNotification));
  testsupport::sendEvent(testsupport::mouseEvent(parentWindow, NSLeftMouseDown, 100, 100));
  testsupport::sendEvent(testsupport::mouseEvent(parentWindow, NSLeftMouseUp, 100, 100));
  EXPECT_EQ(parentView->downs, 1);
}

}  // namespace
}  // namespace mui
