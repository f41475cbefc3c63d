#include "tqcore/uilibs/ui/mac/BridgePtr.h"

#import <AppKit/NSButton.h>
#import <AppKit/NSTableView.h>
#import <AppKit/NSTextField.h>
#import <AppKit/NSTextView.h>
#import <Foundation/NSNotification.h>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <utility>

#include "gnustep/AppKitCompat.h"
#include "testsupport/GuiApp.h"
#include "testsupport/gui/GuiTest.h"
#include "tqcore/base/os/AutoreleasePool.h"
#include "tqcore/uilibs/ui/mac/Action.h"
#include "tqcore/uilibs/ui/mac/TableViewDelegate.h"
#include "tqcore/uilibs/ui/mac/TextFieldDelegate.h"
#include "tqcore/uilibs/ui/mac/TextView.h"
#include "tqcore/uilibs/ui/mac/WindowHolder.h"

namespace {

struct Probe {};

// Whether each probe's cxx was still set when it was freed.
int freedWithWayBack = 0;
int freedCut = 0;

}  // namespace

@interface ProbeOC : NSObject {
@public
  Probe* cxx;
}
@end

@implementation ProbeOC
- (void)dealloc {
  ++(cxx ? freedWithWayBack : freedCut);
  [super dealloc];
}
@end

namespace {

TEST(BridgePtr, TheWayBackIsCutBeforeTheBridgeIsFreed) {
  os::AutoreleasePool pool;
  Probe probe;
  freedWithWayBack = freedCut = 0;
  {
    ui::BridgePtr<ProbeOC> first([[ProbeOC alloc] init], &probe);
    EXPECT_EQ(first.get()->cxx, &probe);
    ui::BridgePtr<ProbeOC> second([[ProbeOC alloc] init], &probe);
    first = std::move(second);  // the first probe goes
    EXPECT_EQ(freedCut, 1);
    EXPECT_EQ(first.get()->cxx, &probe);
    ui::BridgePtr<ProbeOC> moved(std::move(first));
    EXPECT_FALSE(first);
    EXPECT_EQ(freedCut, 1);
  }
  EXPECT_EQ(freedCut, 2);
  EXPECT_EQ(freedWithWayBack, 0);
}

// Every back-end interface at once. Each call counts in a counter that
// outlives the recorder; the recorder is deleted before the late calls, so
// that a bridge still pointing at it reads freed memory (caught by ASan).
struct Recorder : ui::ActionCallback,
                  ui::TextFieldDelegate,
                  ui::TableViewDelegate,
                  ui::WindowDelegate,
                  ui::TextViewDelegate {
  explicit Recorder(int* calls) : calls(calls) {}
  void action(id) override { ++*calls; }
  void doubleClick(id) override { ++*calls; }
  void textChanged(NSControl*) override { ++*calls; }
  int32_t numberOfRows(NSTableView*) override {
    count();
    return 0;
  }
  id objectValue(NSTableView*, NSTableColumn*, NSInteger) override {
    ++*calls;
    return @"row";
  }
  bool canBecomeKeyWindow(NSWindow*) override { return count(); }
  bool sendEvent(NSWindow*, NSEvent*) override { return count(); }
  void windowDidResize(NSWindow*) override { ++*calls; }
  bool windowShouldClose(NSWindow*) override { return count(); }
  void windowDidBecomeKey(NSWindow*) override { ++*calls; }
  void windowDidResignKey(NSWindow*) override { ++*calls; }
  bool clickedOnLink(NSTextView*, id, NSUInteger) override { return count(); }
  bool keepSelection(NSTextView*, NSArray*, NSArray*) override { return count(); }
  bool count() { return ++*calls > 0; }
  int* calls;
};

// The Cocoa objects the bridges are attached to; they outlive every owner.
struct Controls {
  testsupport::TestWindow window{NSMakeRect(100, 100, 200, 100)};
  NSButton* button = [[[NSButton alloc] initWithFrame:NSMakeRect(0, 0, 80, 24)] autorelease];
  NSTextField* field = [[[NSTextField alloc] initWithFrame:NSMakeRect(0, 0, 80, 24)] autorelease];
  NSTableView* table = [[[NSTableView alloc] initWithFrame:NSMakeRect(0, 0, 80, 80)] autorelease];
  NSTextView* text = [[[NSTextView alloc] initWithFrame:NSMakeRect(0, 0, 80, 80)] autorelease];

  Controls() {
    [table addTableColumn:[[[NSTableColumn alloc] initWithIdentifier:@"text"] autorelease]];
  }
};

NSNotification* about(id object) {
  return [NSNotification notificationWithName:@"TestNotification" object:object];
}

struct Owner {
  std::shared_ptr<void> owner;  // the C++ side that made the bridge
  id bridge;
};

struct LateCase {
  const char* name;
  std::function<Owner(Recorder*, Controls&)> attach;
  // A message Cocoa sends the bridge; it must reach the recorder now.
  std::function<void(id, Controls&)> call;
};

template <class T>
Owner own(std::shared_ptr<T> owner, id bridge) {
  return {std::move(owner), bridge};
}

const LateCase lateCases[] = {
    {"target-action",
     [](Recorder* r, Controls& c) {
       auto a = std::make_shared<ui::Action>(r, c.button);
       return own(a, a->target());
     },
     [](id b, Controls&) { [b action:nil]; }},
    {"text field",
     [](Recorder* r, Controls& c) {
       auto a = std::make_shared<ui::TextFieldDelegateAttachment>(r, c.field);
       return own(a, a->bridge());
     },
     [](id b, Controls& c) { [b controlTextDidChange:about(c.field)]; }},
    {"table view",
     [](Recorder* r, Controls& c) {
       auto a = std::make_shared<ui::TableViewDelegateAttachment>(r, c.table, false);
       return own(a, a->bridge());
     },
     [](id b, Controls& c) { [b numberOfRowsInTableView:c.table]; }},
    {"window",
     [](Recorder* r, Controls& c) {
       auto a = std::make_shared<ui::WindowDelegateAttachment>(r, c.window.get());
       return own(a, [c.window.get() delegate]);
     },
     [](id b, Controls& c) { [b windowDidResize:about(c.window.get())]; }},
    {"text view",
     [](Recorder* r, Controls& c) {
       auto a = std::make_shared<ui::TextViewDelegateAttachment>(r, c.text);
       return own(a, [c.text delegate]);
     },
     [](id b, Controls& c) { [b textView:c.text clickedOnLink:@"link" atIndex:0]; }},
};

TEST(BridgePtr, ABridgeCalledAfterItsOwnerWentDoesNothing) {
  os::AutoreleasePool pool;
  testsupport::sharedTestApp();
  Controls controls;
  for (const LateCase& c : lateCases) {
    SCOPED_TRACE(c.name);
    int calls = 0;
    id bridge = nil;
    {
      os::AutoreleasePool inner;
      auto recorder = std::make_unique<Recorder>(&calls);
      Owner owner = c.attach(recorder.get(), controls);
      ASSERT_NE(owner.bridge, nil);
      int before = calls;
      c.call(owner.bridge, controls);
      EXPECT_EQ(calls, before + 1);
      // Held elsewhere, as a pool or a message in flight holds it.
      bridge = [owner.bridge retain];
      owner.owner.reset();
      recorder.reset();
    }
    // The owner's reference went with it: ours is the only one left.
    EXPECT_EQ([bridge retainCount], 1u);
    int before = calls;
    c.call(bridge, controls);
    EXPECT_EQ(calls, before);
    [bridge release];
  }
}

}  // namespace
