#include "tqcore/uilibs/ui/mac/WindowHolder.h"

#import <AppKit/NSEvent.h>
#import <AppKit/NSView.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gnustep/AppKitCompat.h"
#include "testsupport/GuiApp.h"
#include "testsupport/LogCapture.h"
#include "tqcore/base/os/AutoreleasePool.h"
#include "tqcore/base/plat/Exception.h"

// A view that takes key events and counts them.
@interface KeyCounterView : NSView {
@public
  int keyDowns;
}
@end

@implementation KeyCounterView
- (BOOL)acceptsFirstResponder {
  return YES;
}
- (void)keyDown:(NSEvent*)event {
  (void)event;
  ++keyDowns;
}
@end

namespace {

// Records what reaches it, in order; its answers are set by the test.
struct Recorder : ui::WindowDelegate {
  bool canBecomeKeyWindow(NSWindow*) override {
    calls.push_back("canBecomeKeyWindow");
    if (throwOnKey)
      throw plat::Exception("boom");
    return true;
  }
  bool sendEvent(NSWindow*, NSEvent*) override {
    calls.push_back("sendEvent");
    return consumeEvents;
  }
  NSRect constrainFrameRect(NSWindow*, NSRect rect, NSScreen*) override {
    calls.push_back("constrainFrameRect");
    return constrained ? NSMakeRect(1, 2, 3, 4) : rect;
  }
  void windowDidResize(NSWindow* w) override { note("windowDidResize", w); }
  bool windowShouldClose(NSWindow* w) override {
    note("windowShouldClose", w);
    return mayClose;
  }
  void windowWillClose(NSWindow* w) override { note("windowWillClose", w); }
  void windowDidBecomeKey(NSWindow* w) override { note("windowDidBecomeKey", w); }
  void windowDidResignKey(NSWindow* w) override { note("windowDidResignKey", w); }

  void note(const char* what, NSWindow* w) {
    calls.push_back(what);
    windows.push_back(w);
  }
  int count(const std::string& what) const {
    int n = 0;
    for (const std::string& c : calls)
      n += c == what;
    return n;
  }

  std::vector<std::string> calls;
  std::vector<NSWindow*> windows;
  bool consumeEvents = false;
  bool constrained = false;
  bool mayClose = false;
  bool throwOnKey = false;
};

NSEvent* keyDown(NSWindow* window) {
  return [NSEvent keyEventWithType:NSKeyDown
                          location:NSMakePoint(0, 0)
                     modifierFlags:0
                         timestamp:0
                      windowNumber:[window windowNumber]
                           context:nil
                        characters:@"a"
         charactersIgnoringModifiers:@"a"
                         isARepeat:NO
                           keyCode:0];
}

// A content view that counts key events, made first responder.
KeyCounterView* addKeyCounter(NSWindow* window) {
  KeyCounterView* view = [[[KeyCounterView alloc] initWithFrame:NSMakeRect(0, 0, 10, 10)] autorelease];
  [window setContentView:view];
  [window makeFirstResponder:view];
  return view;
}

const NSRect kRect = NSMakeRect(100, 100, 240, 160);

TEST(WindowHolder, MakesAWindowOCWithItsDelegateBridge) {
  os::AutoreleasePool pool;
  testsupport::sharedTestApp();
  Recorder delegate;
  ui::WindowHolder holder(&delegate, NSWindowStyleMaskTitled, false, kRect);
  WindowOC* window = holder.window();
  ASSERT_NE(window, nil);
  EXPECT_TRUE([window isKindOfClass:[WindowOC class]]);
  EXPECT_EQ(window->cxx, &delegate);
  EXPECT_FALSE([window isReleasedWhenClosed]);
  EXPECT_EQ([[window contentView] frame].size.width, 240);
  EXPECT_EQ([[window contentView] frame].size.height, 160);
  id bridge = [window delegate];
  ASSERT_TRUE([bridge isKindOfClass:[WindowDelegateOC class]]);
  EXPECT_EQ(static_cast<WindowDelegateOC*>(bridge)->cxx, &delegate);

  EXPECT_TRUE([window canBecomeKeyWindow]);
  EXPECT_EQ([window canBecomeMainWindow], [window superCanBecomeMain]);
  delegate.constrained = true;
  NSRect r = [window constrainFrameRect:kRect toScreen:nil];
  EXPECT_EQ(r.origin.x, 1);
  EXPECT_EQ(r.size.height, 4);
}

TEST(WindowHolder, DelegateDecidesWhichEventsReachTheWindow) {
  os::AutoreleasePool pool;
  testsupport::sharedTestApp();
  Recorder delegate;
  ui::WindowHolder holder(&delegate, NSWindowStyleMaskTitled, false, kRect);
  [holder.window() orderFront:nil];
  KeyCounterView* view = addKeyCounter(holder.window());

  delegate.consumeEvents = true;
  [holder.window() sendEvent:keyDown(holder.window())];
  EXPECT_EQ(view->keyDowns, 0);
  delegate.consumeEvents = false;
  [holder.window() sendEvent:keyDown(holder.window())];
  EXPECT_EQ(view->keyDowns, 1);
  EXPECT_EQ(delegate.count("sendEvent"), 2);
}

TEST(WindowHolder, AWindowOutlivingItsHolderAnswersAsAPlainWindow) {
  os::AutoreleasePool pool;
  testsupport::sharedTestApp();
  Recorder delegate;
  delegate.consumeEvents = true;
  delegate.constrained = true;
  WindowOC* window = nil;
  {
    ui::WindowHolder holder(&delegate, NSWindowStyleMaskTitled, false, kRect);
    window = [holder.window() retain];
    [window orderFront:nil];
    EXPECT_TRUE([window isVisible]);
  }
  EXPECT_FALSE([window isVisible]);  // closed by the holder
  EXPECT_EQ(window->cxx, nullptr);
  EXPECT_EQ([window delegate], nil);
  delegate.calls.clear();

  EXPECT_FALSE([window canBecomeKeyWindow]);
  EXPECT_EQ([window canBecomeMainWindow], [window superCanBecomeMain]);
  EXPECT_FALSE([window _hasActiveControls]);
  NSRect far = NSMakeRect(-5000, 9000, 30000, 20000);
  NSRect r = [window constrainFrameRect:far toScreen:[NSScreen mainScreen]];
  EXPECT_TRUE(NSEqualRects(r, far));

  [window orderFront:nil];
  KeyCounterView* view = addKeyCounter(window);
  [window sendEvent:keyDown(window)];
  EXPECT_EQ(view->keyDowns, 1);
  [window close];
  EXPECT_TRUE(delegate.calls.empty());
  [window release];
}

TEST(WindowHolder, WithoutDelegateThereIsNoCocoaDelegateButAWindowThatCloses) {
  os::AutoreleasePool pool;
  testsupport::sharedTestApp();
  WindowOC* window = nil;
  {
    ui::WindowHolder holder(nullptr, 0, true, kRect);
    window = [holder.window() retain];
    EXPECT_EQ(window->cxx, nullptr);
    EXPECT_EQ([window delegate], nil);
    [window orderFront:nil];
    EXPECT_TRUE([window isVisible]);
  }
  EXPECT_FALSE([window isVisible]);
  [window release];
}

TEST(WindowHolder, HoldsAWindowTheCallerMade) {
  os::AutoreleasePool pool;
  testsupport::sharedTestApp();
  Recorder delegate;
  WindowOC* made = [[WindowOC alloc] initWithContentRect:kRect
                                               styleMask:NSWindowStyleMaskBorderless
                                                 backing:NSBackingStoreBuffered
                                                   defer:NO];
  {
    ui::WindowHolder holder(&delegate, made);
    EXPECT_EQ(holder.window(), made);
    EXPECT_EQ(made->cxx, &delegate);
    EXPECT_FALSE([made isReleasedWhenClosed]);
    EXPECT_TRUE([[made delegate] isKindOfClass:[WindowDelegateOC class]]);
  }
  // The caller's own reference is still good.
  EXPECT_EQ(made->cxx, nullptr);
  EXPECT_EQ([made delegate], nil);
  [made release];
}

TEST(WindowHolder, DelegateMessagesArriveWithTheWindow) {
  os::AutoreleasePool pool;
  testsupport::sharedTestApp();
  Recorder delegate;
  ui::WindowHolder holder(&delegate, NSWindowStyleMaskTitled | NSWindowStyleMaskClosable, false,
                          kRect);
  WindowOC* window = holder.window();
  [window orderFront:nil];

  [window setContentSize:NSMakeSize(300, 200)];
  EXPECT_EQ(delegate.count("windowDidResize"), 1);

  delegate.mayClose = false;
  [window performClose:nil];
  EXPECT_EQ(delegate.count("windowShouldClose"), 1);
  EXPECT_TRUE([window isVisible]);
  delegate.mayClose = true;
  [window performClose:nil];
  EXPECT_EQ(delegate.count("windowShouldClose"), 2);
  EXPECT_EQ(delegate.count("windowWillClose"), 1);
  EXPECT_FALSE([window isVisible]);
  for (NSWindow* w : delegate.windows)
    EXPECT_EQ(w, window);
}

TEST(WindowHolder, BridgeWithoutDelegateAnswersTheFixedAnswers) {
  os::AutoreleasePool pool;
  testsupport::sharedTestApp();
  WindowDelegateOC* bridge = [[WindowDelegateOC alloc] init];
  EXPECT_TRUE([bridge windowShouldClose:nil]);
  NSSize size = [bridge windowWillResize:nil toSize:NSMakeSize(12, 34)];
  EXPECT_EQ(size.width, 12);
  EXPECT_EQ(size.height, 34);
  NSRect r = [bridge window:nil willPositionSheet:nil usingRect:kRect];
  EXPECT_TRUE(NSEqualRects(r, kRect));
  EXPECT_EQ([bridge window:nil willUseFullScreenPresentationOptions:NSApplicationPresentationHideDock],
            NSApplicationPresentationHideDock);
  [bridge windowDidResize:nil];
  [bridge windowDidBecomeKey:nil];
  [bridge release];
}

TEST(WindowHolder, DelegateDefaultsLeaveTheProposalsAlone) {
  os::AutoreleasePool pool;
  testsupport::sharedTestApp();
  Recorder delegate;
  ui::WindowHolder holder(&delegate, NSWindowStyleMaskTitled, false, kRect);
  WindowDelegateOC* bridge = [holder.window() delegate];
  NSSize size = [bridge windowWillResize:holder.window() toSize:NSMakeSize(12, 34)];
  EXPECT_EQ(size.width, 12);
  NSRect r = [bridge window:holder.window() willPositionSheet:nil usingRect:kRect];
  EXPECT_TRUE(NSEqualRects(r, kRect));
  EXPECT_EQ([bridge window:holder.window()
                willUseFullScreenPresentationOptions:NSApplicationPresentationHideDock],
            NSApplicationPresentationHideDock);
}

TEST(WindowHolder, ExceptionOfTheDelegateIsLoggedAndAnsweredWithoutIt) {
  os::AutoreleasePool pool;
  testsupport::sharedTestApp();
  testsupport::LogCapture log("windowcapture", "WindowCxx", 0);
  Recorder delegate;
  delegate.throwOnKey = true;
  ui::WindowHolder holder(&delegate, NSWindowStyleMaskTitled, false, kRect);
  EXPECT_FALSE([holder.window() canBecomeKeyWindow]);
  EXPECT_EQ(log.texts(), std::vector<std::string>{"Unhandled exception: boom"});
}

}  // namespace
