#import <AppKit/NSApplication.h>
#import <AppKit/NSEvent.h>
#import <AppKit/NSPasteboard.h>
#import <AppKit/NSWindow.h>
#import <Foundation/NSDistributedNotificationCenter.h>
#import <Foundation/NSTimer.h>

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

#include "gnustep/AppKitCompat.h"
#include "testsupport/gui/GuiTest.h"
#include "tqcore/base/os/AppInfo.h"
#include "tqcore/base/os/AutoreleasePool.h"
#include "tqcore/base/os/NSUtil.h"
#include "tqcore/base/os/NotificationRegister.h"
#include "tqcore/base/os/NamedPipe.h"
#include "tqcore/base/plat/Time.h"
#include "tqcore/base/plat/Timer.h"
#include "tqcore/uilibs/mui/MuiComms.h"
#include "tqcore/uilibs/mui/MuLayout.h"
#include "tqcore/uilibs/mui/mac/MuCommonMac.h"
#include "tqcore/uilibs/mui/mac/MuDialogMac.h"
#include "tqcore/uilibs/mui/mac/MuiMac.h"
#include "tqcore/uilibs/mui/mac/testdata/ClickCountingView.h"
#include "tqcore/uilibs/mui/mac/testdata/MacElementTest.h"
#include "tqcore/uilibs/ui/mac/AppLoopMac.h"
#include "tqcore/uilibs/ui/mac/FlippedViews.h"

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

// Records the height of its window's frame each time it draws.
@interface FrameHeightRecorder : NSViewFlipped {
@public
  std::vector<CGFloat>* heights;
}
@end

@implementation FrameHeightRecorder
- (void)drawRect:(NSRect)rect {
  (void)rect;
  if (heights) heights->push_back([[self window] frame].size.height);
}
@end

namespace mui {
namespace {

// The application loop's NSApplication, so that event filters are asked,
// and the toolkit singleton: made once for the program.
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

class MuDialogMacTest : public MacLoopTest {
protected:
  void SetUp() override { setUpMuiApplication("muimactest"); }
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

  // The menu bar is made once.
  ui::MenuBar* bar = floating->getMenuBar(nullptr);
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(floating->getMenuBar(nullptr), bar);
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

// Growing and shrinking about the centre, inside the screen's visible
// frame; before the window shrinks it shows its content as laid out now
// (a part just hidden is gone), so that the smaller window cuts nothing
// that it showed.
TEST_F(MuDialogMacTest, ResizingAboutTheCentreStaysOnTheScreenAndDrawsBeforeShrinking) {
  std::unique_ptr<MuDialogMac> dialog = makeDialog("main", "Main", {300, 200}, 0);
  std::vector<CGFloat> heights;
  FrameHeightRecorder* view = [[[FrameHeightRecorder alloc] initWithFrame:NSMakeRect(0, 0, 1, 1)] autorelease];
  view->heights = &heights;
  MuLayout* panel = addPanel(dialog.get(), "panel", view);
  dialog->setPosition({200, 150});
  dialog->setVisible(true);
  NSWindow* window = dialog->window();
  NSRect before = [window frame];

  dialog->resizeAboutCentre({400, 300});
  NSRect grown = [window frame];
  EXPECT_EQ(dialog->getSize(), (Size{400, 300}));
  EXPECT_EQ(panel->getSize().width, 400 - 2 * dialog->getMargin());
  EXPECT_NEAR(NSMidX(before), NSMidX(grown), 0.5);
  EXPECT_NEAR(NSMidY(before), NSMidY(grown), 0.5);

  heights.clear();
  dialog->resizeAboutCentre({300, 200});
  NSRect shrunk = [window frame];
  EXPECT_NEAR(NSMidX(before), NSMidX(shrunk), 0.5);
  EXPECT_NEAR(NSMidY(before), NSMidY(shrunk), 0.5);
  ASSERT_FALSE(heights.empty());
  EXPECT_EQ(grown.size.height, heights.front()) << "drawn at the larger size before shrinking";
  // The same when the top edge stays.
  dialog->setSize({400, 300});
  heights.clear();
  dialog->setSize({300, 200});
  ASSERT_FALSE(heights.empty());
  EXPECT_EQ(grown.size.height, heights.front()) << "drawn at the larger size before shrinking";

  // At the screen's corner it stays inside the visible frame.
  NSRect visible = [[window screen] visibleFrame];
  Size screen = dialog->getScreenSize();
  dialog->setPosition({screen.width - 320, screen.height - 220});
  dialog->resizeAboutCentre({500, 400});
  NSRect cornered = [window frame];
  EXPECT_TRUE(NSContainsRect(visible, cornered))
      << NSStringFromRect(cornered).UTF8String << " in " << NSStringFromRect(visible).UTF8String;
  view->heights = nullptr;
  dialog->setVisible(false);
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
  // A child window (0x20) rides on its parent, borderless and never key.
  std::unique_ptr<MuDialogMac> rider = makeDialog("rider", "", {80, 40}, 0x20, parent.get());
  rider->setVisible(true);
  EXPECT_TRUE(rider->isVisible());
  EXPECT_TRUE(rider->isAttached());
  EXPECT_TRUE([[parent->window() childWindows] containsObject:rider->window()]);
  EXPECT_FALSE([rider->window() canBecomeKeyWindow]);
  EXPECT_EQ([rider->window() styleMask], NSUInteger(NSBorderlessWindowMask));
  rider->setVisible(false);
  EXPECT_FALSE(rider->isVisible());
  EXPECT_FALSE([[parent->window() childWindows] containsObject:rider->window()]);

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

  // A modal sheet runs its modal loop once it is attached, and closing it
  // detaches it again.
  std::unique_ptr<MuDialogMac> parent = makeDialog("parent", "Parent", {400, 300}, 0);
  parent->setVisible(true);
  std::unique_ptr<MuDialogMac> sheet = makeDialog("sheet", "", {200, 100}, 0x10, parent.get());
  struct Check : MuDialog::CloseCallback {
    bool canClose(MuDialog*) override {
      attachedWhileRunning = [parentWindow attachedSheet] == sheetWindow && [NSApp modalWindow] == sheetWindow;
      return true;
    }
    NSWindow* parentWindow;
    NSWindow* sheetWindow;
    bool attachedWhileRunning = false;
  } check;
  check.parentWindow = parent->window();
  check.sheetWindow = sheet->window();
  sheet->setCloseCallback(&check);
  presser->window = sheet->window();
  [[NSRunLoop currentRunLoop] addTimer:[NSTimer timerWithTimeInterval:0.2
                                                                target:presser
                                                              selector:@selector(press:)
                                                              userInfo:nil
                                                               repeats:NO]
                               forMode:NSModalPanelRunLoopMode];
  sheet->setVisible(true);
  EXPECT_TRUE(check.attachedWhileRunning);
  EXPECT_FALSE(sheet->isVisible());
  EXPECT_EQ([parent->window() attachedSheet], nil);
  EXPECT_EQ(title(parent->window()), "Parent");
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

// The emulated sheet has a title bar of its own: the parent's bar keeps the
// parent's title rather than showing the sheet's a second time.
TEST_F(MuDialogMacTest, EmulatedSheetTakesTheParentsInputAndLeavesItsTitle) {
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
  EXPECT_EQ(title(parentWindow), "Parent");
  EXPECT_EQ(title(sheetWindow), "Sheet title");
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

struct MoveAnywhere : MuDialog::MoveCallback {
  bool canMove(MuDialog*, MuElement* element, Point point) override {
    asked.push_back({element, point});
    return true;
  }
  std::vector<std::pair<MuElement*, Point>> asked;
};

TEST_F(MuDialogMacTest, BackgroundDragMovesTheWindowButNotFromTheResizeCorner) {
  std::unique_ptr<MuDialogMac> dialog = makeDialog("drag", "Drag", {300, 200}, 0x1000);
  MuLayout* panel = addPanel(dialog.get(), "panel", newView());
  MoveAnywhere move;
  dialog->setMoveCallback(&move);
  dialog->setPosition({100, 100});
  dialog->setVisible(true);
  NSWindow* window = dialog->window();

  testsupport::sendEvent(testsupport::mouseEvent(window, NSLeftMouseDown, 50, 60));
  ASSERT_EQ(move.asked.size(), 1u);
  EXPECT_EQ(move.asked[0].first, panel);
  EXPECT_EQ(move.asked[0].second, (Point{50, 60}));
  testsupport::sendEvent(testsupport::mouseEvent(window, NSLeftMouseDragged, 80, 40, 0, 0));
  testsupport::sendEvent(testsupport::mouseEvent(window, NSLeftMouseUp, 80, 40));
  EXPECT_EQ(dialog->getPosition(), (Point{130, 80}));
  // Once released, drags move nothing.
  testsupport::sendEvent(testsupport::mouseEvent(window, NSLeftMouseDragged, 10, 10, 0, 0));
  EXPECT_EQ(dialog->getPosition(), (Point{130, 80}));

  // A resizable window leaves its bottom-right corner to resizing.
  std::unique_ptr<MuDialogMac> sizable = makeDialog("sizable", "Sizable", {300, 200}, 0);
  addPanel(sizable.get(), "panel", newView());
  sizable->setMoveCallback(&move);
  sizable->setPosition({200, 150});
  sizable->setVisible(true);
  NSWindow* other = sizable->window();
  Point before = sizable->getPosition();
  testsupport::sendEvent(testsupport::mouseEvent(other, NSLeftMouseDown, 296, 196));
  testsupport::sendEvent(testsupport::mouseEvent(other, NSLeftMouseDragged, 250, 150, 0, 0));
  testsupport::sendEvent(testsupport::mouseEvent(other, NSLeftMouseUp, 250, 150));
  EXPECT_EQ(sizable->getPosition(), before);
  // Elsewhere in it the background still drags.
  testsupport::sendEvent(testsupport::mouseEvent(other, NSLeftMouseDown, 150, 100));
  testsupport::sendEvent(testsupport::mouseEvent(other, NSLeftMouseDragged, 160, 100, 0, 0));
  testsupport::sendEvent(testsupport::mouseEvent(other, NSLeftMouseUp, 160, 100));
  EXPECT_EQ(sizable->getPosition(), (Point{before.x + 10, before.y}));
}

TEST_F(MuDialogMacTest, PopupHidesOnAClickElsewhereAndStaysWhenResized) {
  testsupport::TestWindow other(NSMakeRect(500, 300, 300, 200));
  ClickCountingView* otherView = static_cast<ClickCountingView*>(newView([ClickCountingView class]));
  [other.get() setContentView:otherView];

  std::unique_ptr<MuDialogMac> popup = makeDialog("popup", "", {150, 100}, 0x2000 | 0x100);
  popup->setPosition({50, 50});
  popup->setVisible(true);
  ASSERT_TRUE(popup->isVisible());
  popup->setSize({180, 120});
  testsupport::serveEventsFor(0.5);
  EXPECT_TRUE(popup->isVisible());

  testsupport::sendEvent(testsupport::mouseEvent(other.get(), NSLeftMouseDown, 20, 20));
  EXPECT_FALSE(popup->isVisible());
  EXPECT_EQ(otherView->downs, 0);
  // Hidden, it filters nothing: the next click goes through.
  testsupport::sendEvent(testsupport::mouseEvent(other.get(), NSLeftMouseDown, 20, 20));
  testsupport::sendEvent(testsupport::mouseEvent(other.get(), NSLeftMouseUp, 20, 20));
  EXPECT_EQ(otherView->downs, 1);

  // Deactivating the application hides it too.
  popup->setVisible(true);
  ASSERT_TRUE(popup->isVisible());
  [[NSNotificationCenter defaultCenter] postNotificationName:NSApplicationDidResignActiveNotification
                                                      object:NSApp];
  EXPECT_FALSE(popup->isVisible());
}

TEST_F(MuDialogMacTest, BackgroundComesFromTheStyleAndTheThemeReappliesIt) {
  std::unique_ptr<MuDialogMac> dialog = makeDialog("styled", "Styled", {120, 80}, 0x1000);
  dialog->setPosition({300, 200});
  dialog->setVisible(true);
  dialog->setBackground("#336699");
  testsupport::Capture shot = testsupport::captureWindow(dialog->window());
  const testsupport::Rgba blue = {0x33, 0x66, 0x99};
  EXPECT_TRUE(testsupport::pixelIs(shot, 0, 0, blue, 2));
  EXPECT_TRUE(testsupport::pixelIs(shot, shot.width() - 1, 0, blue, 2));
  EXPECT_TRUE(testsupport::pixelIs(shot, 0, shot.height() - 1, blue, 2));
  EXPECT_TRUE(testsupport::pixelIs(shot, shot.width() - 1, shot.height() - 1, blue, 2));

  Recorder recorder;
  dialog->setObserver(&recorder, true);
  [[NSDistributedNotificationCenter defaultCenter]
      postNotificationName:@"AppleInterfaceThemeChangedNotification"
                    object:nil];
  EXPECT_TRUE(testsupport::serveEventsUntil(
      [&] { return recorder.count(dialog.get(), NotifyStyleApplied) > 0; }, 30));
  dialog->setObserver(&recorder, false);
}

TEST_F(MuDialogMacTest, AutomationListsTheDialogAndItsFlags) {
  std::unique_ptr<MuDialogMac> dialog = makeDialog("flagged", "Flagged", {200, 100}, 0x1 | 0x4);
  dialog->setVisible(true);
  MuiComms comms(nullptr, -1, -1);
  int pair[2];
  ASSERT_EQ(0, socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair));
  comms.accept(new os::UnixIo(nullptr, pair[0]));
  auto ask = [&](const std::string& line) {
    EXPECT_EQ(ssize_t(line.size() + 1), send(pair[1], (line + "\n").data(), line.size() + 1, 0));
    std::string answer;
    testsupport::serveEventsUntil([&] {
      char chunk[512];
      ssize_t n = recv(pair[1], chunk, sizeof chunk, MSG_DONTWAIT);
      if (n > 0) answer.append(chunk, size_t(n));
      return answer.size() >= 2 && answer.compare(answer.size() - 2, 2, "\n\n") == 0;
    });
    return answer;
  };
  std::string dialogs = ask("dialogs");
  EXPECT_NE(dialogs.find(" flagged\n"), std::string::npos) << dialogs;
  std::string state = ask("state flagged");
  for (const char* line : {"shown 1\n", "element Dialog\n", "fixedsize 1\n", "disableclose 1\n",
                           "nohide 0\n", "modal 0\n"})
    EXPECT_NE(state.find(line), std::string::npos) << line << " in " << state;
  close(pair[1]);
}

int64_t fakeNow = 0;
int64_t fakeClock(int64_t, bool*) { return fakeNow; }

std::string pasteboardText() {
  NSString* text = [[NSPasteboard generalPasteboard] stringForType:NSPasteboardTypeString];
  return text ? os::utf8FromNsString(text) : std::string("<none>");
}

TEST_F(MuDialogMacTest, CopiedTextIsConcealedAndClearedAfterAMinute) {
  fakeNow = 1000 * plat::TicksPerSecond;
  plat::MonotonicClockFn previous = plat::setMonotonicClockOverride(&fakeClock);
  std::unique_ptr<MuDialogMac> dialog = makeDialog("copy", "Copy", {100, 60}, 0);
  NSPasteboard* pasteboard = [NSPasteboard generalPasteboard];
  plat::TimerManager* timers = plat::TimerManager::current();

  dialog->copyToClipboard("s3cret pass");
  EXPECT_EQ(pasteboardText(), "s3cret pass");
  EXPECT_TRUE([[pasteboard types] containsObject:MuDialogMac::concealedType()]);
  fakeNow += 59 * plat::TicksPerSecond;
  timers->processTimers();
  EXPECT_EQ(pasteboardText(), "s3cret pass");
  fakeNow += 1 * plat::TicksPerSecond;
  timers->processTimers();
  EXPECT_EQ(pasteboardText(), "<none>");

  // Something copied meanwhile stays.
  dialog->copyToClipboard("another secret");
  [pasteboard declareTypes:[NSArray arrayWithObject:NSPasteboardTypeString] owner:nil];
  [pasteboard setString:@"the user's own" forType:NSPasteboardTypeString];
  fakeNow += 61 * plat::TicksPerSecond;
  timers->processTimers();
  EXPECT_EQ(pasteboardText(), "the user's own");
  plat::setMonotonicClockOverride(previous);
}

}  // namespace
}  // namespace mui
