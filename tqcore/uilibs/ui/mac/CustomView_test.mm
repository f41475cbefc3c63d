#include "tqcore/uilibs/ui/mac/CustomView.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "gnustep/AppKitCompat.h"
#include "testsupport/GuiApp.h"
#include "testsupport/gui/GuiTest.h"
#include "tqcore/base/os/AppInfo.h"
#include "tqcore/base/os/AutoreleasePool.h"
#include "tqcore/base/plat/Time.h"
#include "tqcore/base/plat/Timer.h"
#include "tqcore/uilibs/ui/mac/FlippedViews.h"

// Records which of NSResponder's mouse methods reach it: the next responder
// of a view under test, so that what NSView passes on lands here.
@interface CustomViewTestResponder : NSResponder {
@public
  std::vector<std::string>* seen;
}
@end

@implementation CustomViewTestResponder
- (void)mouseDown:(NSEvent*)e { (void)e; seen->push_back("down"); }
- (void)mouseUp:(NSEvent*)e { (void)e; seen->push_back("up"); }
- (void)mouseMoved:(NSEvent*)e { (void)e; seen->push_back("moved"); }
- (void)mouseDragged:(NSEvent*)e { (void)e; seen->push_back("dragged"); }
- (void)mouseEntered:(NSEvent*)e { (void)e; seen->push_back("entered"); }
- (void)mouseExited:(NSEvent*)e { (void)e; seen->push_back("exited"); }
- (void)rightMouseDown:(NSEvent*)e { (void)e; seen->push_back("rightDown"); }
- (void)rightMouseUp:(NSEvent*)e { (void)e; seen->push_back("rightUp"); }
- (void)keyDown:(NSEvent*)e { (void)e; seen->push_back("keyDown"); }
- (void)keyUp:(NSEvent*)e { (void)e; seen->push_back("keyUp"); }
@end

// A drag's pasteboard and dragging info without the pasteboard server:
// the view asks only for the types, the data and the location.
@interface CustomViewTestPasteboard : NSObject {
@public
  NSString* type;
  NSData* data;
}
@end

@implementation CustomViewTestPasteboard
- (NSArray*)types { return type ? [NSArray arrayWithObject:type] : [NSArray array]; }
- (NSData*)dataForType:(NSString*)t { return [t isEqual:type] ? data : nil; }
@end

@interface CustomViewTestDrag : NSObject {
@public
  CustomViewTestPasteboard* pasteboard;
  NSPoint location;  // in the window
}
- (NSPasteboard*)draggingPasteboard;
- (NSPoint)draggingLocation;
@end

@implementation CustomViewTestDrag
- (NSPasteboard*)draggingPasteboard { return static_cast<NSPasteboard*>(static_cast<id>(pasteboard)); }
- (NSPoint)draggingLocation { return location; }
@end

namespace {

int64_t fakeNow = 0;
int64_t fakeClock(int64_t, bool* jumped) {
  if (jumped)
    *jumped = false;
  return fakeNow;
}

// The main thread's timers on a clock the test moves.
struct FakeTime {
  FakeTime() : previous(plat::setMonotonicClockOverride(&fakeClock)) {
    fakeNow = 1000 * plat::TicksPerSecond;
    if (!plat::TimerManager::currentOrNull())
      manager.reset(new plat::TimerManager());
  }
  ~FakeTime() {
    manager.reset();
    plat::setMonotonicClockOverride(previous);
  }
  void advanceMs(int ms) {
    fakeNow += ms * plat::TicksPerMs;
    plat::TimerManager::current()->processTimers();
  }
  plat::MonotonicClockFn previous;
  std::unique_ptr<plat::TimerManager> manager;
};

struct Owner : ui::CustomView::Callback, tqutil::MouseCallback {
  bool mouseEvent(const tqutil::MouseEvent& e) override {
    codes.push_back(e.code);
    last = e;
    return e.code == tqutil::MouseEvent::DoubleClick ? takeDoubleClick : answer;
  }
  void draw(ui::CustomView*, int32_t l, int32_t t, int32_t r, int32_t b) override {
    drawn.push_back({l, t, r, b});
  }
  bool keyDown(ui::CustomView*, NSEvent*) override { return takeKeys; }

  std::vector<int> codes;
  tqutil::MouseEvent last;
  bool answer = true;
  bool takeDoubleClick = true;
  bool takeKeys = false;
  std::vector<std::vector<int32_t>> drawn;
};

// A custom view at (20, 10) of size 100 × 50 in a window's flipped content.
struct ViewFixture {
  explicit ViewFixture(Owner* owner, tqutil::MouseCallback* mouse)
      : app(testsupport::sharedTestApp()), window(NSMakeRect(100, 100, 200, 100)), view(owner, mouse) {
    NSView* content = [[[NSViewFlipped alloc] initWithFrame:NSMakeRect(0, 0, 200, 100)] autorelease];
    [window.get() setContentView:content];
    [view.view() setFrame:NSMakeRect(20, 10, 100, 50)];
    [content addSubview:view.view()];
  }
  ~ViewFixture() { [view.view() removeFromSuperview]; }
  NSEvent* mouse(NSEventType type, double x, double y, int clicks = 1) {
    return testsupport::mouseEvent(window.get(), type, x, y, 0, clicks);
  }
  void click(int clicks) {
    testsupport::sendEvent(mouse(NSLeftMouseDown, 30, 20, clicks));
    testsupport::sendEvent(mouse(NSLeftMouseUp, 30, 20, clicks));
  }
  NSApplication* app;
  testsupport::TestWindow window;
  ui::CustomView view;
};

int clickTimerMs() {
  return static_cast<int>([NSEvent doubleClickInterval] * 1000 + 100);
}

}  // namespace

namespace {

TEST(CustomView, ClicksDoubleClicksAndTheClickTimer) {
  os::AutoreleasePool pool;
  FakeTime time;
  Owner owner;
  ViewFixture f(&owner, &owner);
  ui::MouseHandlerMac& handler = f.view.mouseHandler();
  using Codes = std::vector<int>;

  // A single click: down, up, and the click once the double-click time passed.
  f.click(1);
  EXPECT_EQ(owner.codes, (Codes{0, 1}));
  EXPECT_EQ(owner.last.x, 10);
  EXPECT_EQ(owner.last.y, 10);
  EXPECT_EQ(owner.last.sender, &handler);
  time.advanceMs(clickTimerMs() - 1);
  EXPECT_EQ(owner.codes, (Codes{0, 1}));
  time.advanceMs(1);
  EXPECT_EQ(owner.codes, (Codes{0, 1, 3}));

  // A double click the owner takes: no click afterwards.
  owner.codes.clear();
  f.click(1);
  f.click(2);
  EXPECT_EQ(owner.codes, (Codes{0, 1, 0, 2}));
  EXPECT_FALSE(handler.clickTimerStarted());

  // The third press of a triple click: down and up, and no timer.
  owner.codes.clear();
  f.click(3);
  EXPECT_EQ(owner.codes, (Codes{0, 1}));
  EXPECT_FALSE(handler.clickTimerStarted());

  // A double click the owner refuses: an up and, later, the click.
  owner.codes.clear();
  owner.takeDoubleClick = false;
  f.click(1);
  f.click(2);
  EXPECT_EQ(owner.codes, (Codes{0, 1, 0, 2, 1}));
  time.advanceMs(clickTimerMs());
  EXPECT_EQ(owner.codes, (Codes{0, 1, 0, 2, 1, 3}));

  // An up without a down seen by the view: nothing.
  owner.codes.clear();
  [f.view.view() mouseUp:f.mouse(NSLeftMouseUp, 30, 20)];
  EXPECT_TRUE(owner.codes.empty());
  EXPECT_FALSE(handler.clickTimerStarted());

  // The context menu: code 6 at the pointer, and no Cocoa menu.
  EXPECT_EQ([f.view.view() menuForEvent:f.mouse(NSRightMouseDown, 50, 40)], nil);
  EXPECT_EQ(owner.codes, Codes{6});
  EXPECT_EQ(owner.last.x, 30);
  EXPECT_EQ(owner.last.y, 30);
}

NSEvent* enterExit(NSWindow* window, NSEventType type) {
  return [NSEvent enterExitEventWithType:type
                                location:NSMakePoint(30, 30)
                           modifierFlags:0
                               timestamp:0
                            windowNumber:[window windowNumber]
                                 context:nil
                             eventNumber:0
                          trackingNumber:0
                                userData:NULL];
}

TEST(CustomView, WhichMouseEventsReachNSView) {
  os::AutoreleasePool pool;
  FakeTime time;
  std::vector<std::string> all = {"down", "dragged", "moved", "up", "entered", "exited",
                                  "rightDown", "rightUp"};
  struct Case {
    const char* name;
    bool withCallback;
    bool answer;
    std::vector<std::string> reaching;
  } cases[] = {
      {"no callback", false, false, {"entered", "exited", "rightDown", "rightUp"}},
      {"callback refusing", true, false, {"entered", "exited", "rightDown", "rightUp"}},
      // Entered and the right buttons send no code, so they count as refused.
      {"callback taking", true, true,
       {"down", "dragged", "moved", "up", "entered", "rightDown", "rightUp"}},
  };
  for (const Case& c : cases) {
    Owner owner;
    owner.answer = c.answer;
    ViewFixture f(&owner, c.withCallback ? &owner : nullptr);
    std::vector<std::string> seen;
    CustomViewTestResponder* next = [[[CustomViewTestResponder alloc] init] autorelease];
    next->seen = &seen;
    CustomViewOC* v = f.view.view();
    [v setNextResponder:next];
    [v mouseDown:f.mouse(NSLeftMouseDown, 30, 20)];
    [v mouseDragged:f.mouse(NSLeftMouseDragged, 31, 20)];
    [v mouseMoved:f.mouse(NSMouseMoved, 32, 20, 0)];
    [v mouseUp:f.mouse(NSLeftMouseUp, 32, 20)];
    [v mouseEntered:enterExit(f.window.get(), NSMouseEntered)];
    [v mouseExited:enterExit(f.window.get(), NSMouseExited)];
    [v rightMouseDown:f.mouse(NSRightMouseDown, 30, 20)];
    [v rightMouseUp:f.mouse(NSRightMouseUp, 30, 20)];
    EXPECT_EQ(seen, c.reaching) << c.name;
    f.view.mouseHandler().cancelClickTimer();
  }
}

TEST(CustomView, KeysFocusAndDrawingGoToTheCallbackWhileItLives) {
  os::AutoreleasePool pool;
  Owner owner;
  ui::RetainPtr<CustomViewOC> kept;
  {
    ViewFixture f(&owner, nullptr);
    CustomViewOC* v = f.view.view();
    kept.reset(v);
    std::vector<std::string> seen;
    CustomViewTestResponder* next = [[[CustomViewTestResponder alloc] init] autorelease];
    next->seen = &seen;
    [v setNextResponder:next];
    NSWindow* w = f.window.get();
    [v keyDown:testsupport::keyEvent(w, NSKeyDown, "a", 38)];
    owner.takeKeys = true;
    [v keyDown:testsupport::keyEvent(w, NSKeyDown, "b", 56)];
    // Key ups are not key downs: the default passes them on.
    [v keyUp:testsupport::keyEvent(w, NSKeyUp, "b", 56)];
    EXPECT_EQ(seen, (std::vector<std::string>{"keyDown", "keyUp"}));

    EXPECT_TRUE([v isFlipped]);
    EXPECT_TRUE([v acceptsFirstResponder]);
    [v drawRect:NSMakeRect(1.5, 2.5, 10.75, 5)];
    [v drawRect:NSMakeRect(3, 3, 0.5, 5)];  // empty once truncated
    EXPECT_EQ(owner.drawn, (std::vector<std::vector<int32_t>>{{1, 2, 12, 7}}));
  }
  // Cut off from its owner, the view answers as a bare view.
  EXPECT_FALSE([kept.get() isFlipped]);
  EXPECT_FALSE([kept.get() acceptsFirstResponder]);
  EXPECT_FALSE([kept.get() becomeFirstResponder]);
  [kept.get() drawRect:NSMakeRect(0, 0, 10, 10)];
  EXPECT_EQ(owner.drawn.size(), 1u);
}

struct DragOwner : tqutil::DragDropCallback {
  bool mayStartDrag(int32_t x, int32_t y, int32_t* itemIndex) override {
    calls.push_back("mayStartDrag " + std::to_string(x) + "," + std::to_string(y));
    *itemIndex = 7;
    return true;
  }
  bool acceptDrop(tqutil::DragDropData* data) override {
    calls.push_back(std::string("acceptDrop ") + (data->hasData() ? "with data" : "empty"));
    return true;
  }
  bool dragOver(int32_t x, int32_t y) override {
    calls.push_back("dragOver " + std::to_string(x) + "," + std::to_string(y));
    return overOk;
  }
  void drop(tqutil::DragDropData* data, int32_t x, int32_t y) override {
    plat::MBuf<unsigned char> bytes(true);
    data->getData(bytes);
    calls.push_back("drop " + std::string(bytes.begin(), bytes.end()) + " " + std::to_string(x) +
                    "," + std::to_string(y));
  }
  bool fillDragData(tqutil::DragDropData* data, int32_t x, int32_t y) override {
    data->setData(3, reinterpret_cast<const unsigned char*>("abc"));
    calls.push_back("fillDragData " + std::to_string(x) + "," + std::to_string(y));
    return false;
  }
  void dragEnded() override { calls.push_back("dragEnded"); }
  std::vector<std::string> calls;
  bool overOk = true;
};

const bool identitySet =
    (os::AppInfo::set("TestApp", "TestCo", "TestApp", nullptr, nullptr), true);

TEST(CustomView, DropsOfAnAcceptedTypeReachTheCallback) {
  os::AutoreleasePool pool;
  ASSERT_TRUE(identitySet);
  Owner owner;
  DragOwner dragOwner;
  testsupport::sharedTestApp();
  testsupport::TestWindow window(NSMakeRect(100, 100, 200, 100));
  ui::CustomView view(&owner, &owner, &dragOwner, nullptr);
  CustomViewOC* v = view.view();
  [v setFrame:NSMakeRect(0, 0, 200, 100)];
  [[window.get() contentView] addSubview:v];
  EXPECT_TRUE([ui::dragPasteboardType("item") isEqual:@"com.TestCo.TestApp.item"]);

  // Without a drag controller nothing is taken.
  CustomViewTestPasteboard* pasteboard = [[[CustomViewTestPasteboard alloc] init] autorelease];
  pasteboard->type = @"com.TestCo.TestApp.item";
  pasteboard->data = [NSData dataWithBytes:"hello" length:5];
  CustomViewTestDrag* drag = [[[CustomViewTestDrag alloc] init] autorelease];
  drag->pasteboard = pasteboard;
  drag->location = [v convertPoint:NSMakePoint(40, 30) toView:nil];
  id<NSDraggingInfo> info = static_cast<id<NSDraggingInfo> >(static_cast<id>(drag));
  EXPECT_EQ([v draggingEntered:info], NSDragOperationNone);
  EXPECT_FALSE([v performDragOperation:info]);

  view.enableDragDrop("item", {"other", "item"});
  EXPECT_EQ([v draggingEntered:info], NSDragOperationNone);
  EXPECT_EQ([v draggingUpdated:info], NSDragOperationCopy);
  dragOwner.overOk = false;
  EXPECT_EQ([v draggingUpdated:info], NSDragOperationNone);
  EXPECT_TRUE([v performDragOperation:info]);
  // The drop was taken: a second perform finds nothing accepted.
  EXPECT_FALSE([v performDragOperation:info]);
  EXPECT_EQ(dragOwner.calls, (std::vector<std::string>{"acceptDrop with data", "dragOver 40,30",
                                                       "dragOver 40,30", "drop hello 40,30"}));

  // A drag of a type not accepted is not offered.
  dragOwner.calls.clear();
  pasteboard->type = @"com.TestCo.TestApp.unknown";
  EXPECT_EQ([v draggingEntered:info], NSDragOperationNone);
  EXPECT_EQ([v draggingUpdated:info], NSDragOperationNone);
  EXPECT_FALSE([v performDragOperation:info]);
  EXPECT_TRUE(dragOwner.calls.empty());

  // Leaving the view or ending the drag tells the mouse callback.
  [v draggingExited:info];
  EXPECT_EQ(owner.codes, std::vector<int>{5});

  // Drags go to copies inside the application only.
  EXPECT_EQ([v draggingSession:nil sourceOperationMaskForDraggingContext:NSDraggingContextWithinApplication],
            NSDragOperationCopy);
  EXPECT_EQ([v draggingSession:nil sourceOperationMaskForDraggingContext:NSDraggingContextOutsideApplication],
            NSDragOperationNone);
  EXPECT_EQ([v draggingSourceOperationMaskForLocal:YES], NSDragOperationCopy);
  EXPECT_EQ([v draggingSourceOperationMaskForLocal:NO], NSDragOperationNone);
}

TEST(CustomView, APressThatMovesPastTheThresholdAsksForTheDragData) {
  os::AutoreleasePool pool;
  ASSERT_TRUE(identitySet);
  FakeTime time;
  Owner owner;
  DragOwner dragOwner;
  ViewFixture f(&owner, &owner);
  // A second view over the same owners, with drag and drop.
  ui::CustomView view(&owner, &owner, &dragOwner, nullptr);
  CustomViewOC* v = view.view();
  [v setFrame:NSMakeRect(0, 0, 200, 100)];
  [[f.window.get() contentView] addSubview:v];
  view.enableDragDrop("item", {});

  [v mouseDown:f.mouse(NSLeftMouseDown, 10, 10)];
  EXPECT_TRUE(view.dragDrop()->dragArmed());
  [v mouseDragged:f.mouse(NSLeftMouseDragged, 12, 10)];  // within the threshold
  EXPECT_EQ(dragOwner.calls, std::vector<std::string>{"mayStartDrag 10,10"});
  // Moved far: the drag data is asked for (this owner refuses, so no drag starts).
  [v mouseDragged:f.mouse(NSLeftMouseDragged, 60, 10)];
  EXPECT_EQ(dragOwner.calls,
            (std::vector<std::string>{"mayStartDrag 10,10", "fillDragData 10,10"}));
  // Dragged events went to the drag controller only.
  EXPECT_EQ(owner.codes, std::vector<int>{0});

  [v draggingEnded:nil];
  EXPECT_FALSE(view.dragDrop()->dragArmed());
  EXPECT_EQ(dragOwner.calls.back(), "dragEnded");
  EXPECT_EQ(owner.codes, (std::vector<int>{0, 5}));
  [v removeFromSuperview];
}

}  // namespace
