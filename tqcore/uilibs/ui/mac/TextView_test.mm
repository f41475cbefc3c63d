#import <AppKit/AppKit.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "gnustep/AppKitCompat.h"
#include "testsupport/GuiApp.h"
#include "testsupport/LogCapture.h"
#include "testsupport/gui/GuiTest.h"
#include "tqcore/base/os/AutoreleasePool.h"
#include "tqcore/base/os/NSUtil.h"
#include "tqcore/base/plat/Exception.h"
#include "tqcore/uilibs/ui/mac/AttrString.h"
#include "tqcore/uilibs/ui/mac/CocoaOps.h"
#include "tqcore/uilibs/ui/mac/NSFormatterCxx.h"
#include "tqcore/uilibs/ui/mac/TextView.h"

namespace {

std::string str(NSString* s) { return s ? [s UTF8String] : "<nil>"; }

NSEvent* keyEvent(NSWindow* window, NSString* characters) {
  return [NSEvent keyEventWithType:NSKeyDown
                          location:NSZeroPoint
                     modifierFlags:0
                         timestamp:0
                      windowNumber:[window windowNumber]
                           context:nil
                        characters:characters
       charactersIgnoringModifiers:characters
                         isARepeat:NO
                           keyCode:0];
}

class TextViewTest : public testing::Test {
protected:
  void SetUp() override { ASSERT_NE(testsupport::sharedTestApp(), nil); }
  NSWindow* window() {
    if (!window_) window_.reset(new testsupport::TestWindow(NSMakeRect(100, 100, 400, 200)));
    return window_->get();
  }
  void TearDown() override { window_.reset(); }
  // Delivers events queued for the application for a moment.
  void pumpEvents() {
    for (int i = 0; i < 20; ++i) {
      NSEvent* e = [NSApp nextEventMatchingMask:NSAnyEventMask
                                      untilDate:[NSDate dateWithTimeIntervalSinceNow:0.01]
                                         inMode:NSDefaultRunLoopMode
                                        dequeue:YES];
      if (e) [NSApp sendEvent:e];
    }
  }
  os::AutoreleasePool pool;
  std::unique_ptr<testsupport::TestWindow> window_;
};

struct ViewCallback : ui::TextView::Callback {
  bool accepts = false;
  bool consume = false;
  int keys = 0;
  bool acceptsFirstResponder(NSTextView*) override { return accepts; }
  bool canBecomeKeyView(NSTextView*) override { return accepts; }
  bool keyDown(NSTextView*, NSEvent*) override {
    ++keys;
    return consume;
  }
};

TEST_F(TextViewTest, LabelIsReadOnlyUnpaddedAndMeasuresItsText) {
  ui::TextView label(nullptr, true, true);
  NSTextView* view = label.view();
  EXPECT_EQ([view frame].size.width, 1);
  EXPECT_FALSE([view isEditable]);
  EXPECT_TRUE([view isSelectable]);
  EXPECT_FALSE([view drawsBackground]);
  EXPECT_EQ(label.lineFragmentPadding(), 0);

  ui::setText(view,
              "A text long enough to need several lines when the column is narrow, and fewer when "
              "it is wide.");
  EXPECT_GT(label.heightForWidth(100), label.heightForWidth(400));
  EXPECT_GT(label.widthForHeight(20), 400);

  ui::TextView plain(nullptr, false, false);
  EXPECT_FALSE([plain.view() isSelectable]);
  EXPECT_GT(plain.lineFragmentPadding(), 0);
}

TEST_F(TextViewTest, CallbackDecidesFocusAndKeys) {
  ViewCallback cb;
  ui::TextView text(&cb, true, false);
  NSTextView* view = text.view();
  [[window() contentView] addSubview:view];
  EXPECT_FALSE([view acceptsFirstResponder]);
  cb.accepts = true;
  EXPECT_TRUE([view acceptsFirstResponder]);
  EXPECT_TRUE([view canBecomeKeyView]);
  ASSERT_TRUE([window() makeFirstResponder:view]);
  EXPECT_TRUE(ui::isFocused(view));

  cb.consume = true;
  [view keyDown:keyEvent(window(), @"x")];
  EXPECT_EQ(cb.keys, 1);
  EXPECT_EQ(str([view string]), "");
  cb.consume = false;
  [view keyDown:keyEvent(window(), @"y")];
  EXPECT_EQ(cb.keys, 2);
  EXPECT_EQ(str([view string]), "y");

  ui::TextView bare(nullptr, true, false);
  EXPECT_EQ([bare.view() acceptsFirstResponder], [[[[NSTextView alloc] init] autorelease] acceptsFirstResponder]);
  [view removeFromSuperview];
}

struct Delegate : ui::TextViewDelegate {
  bool handled = false;
  bool keep = false;
  bool fail = false;
  std::string link;
  bool clickedOnLink(NSTextView*, id url, NSUInteger) override {
    if (fail) throw plat::Exception("link broke");
    link = str(url);
    return handled;
  }
  bool keepSelection(NSTextView*, NSArray*, NSArray*) override { return keep; }
};

TEST_F(TextViewTest, DelegateHearsLinksAndKeepsTheSelection) {
  testsupport::LogCapture log("textviewcap", "TextViewDelegate", 0);
  ui::TextView text(nullptr, true, true);
  Delegate delegate;
  NSArray* oldRanges = [NSArray arrayWithObject:[NSValue valueWithRange:NSMakeRange(0, 0)]];
  NSArray* newRanges = [NSArray arrayWithObject:[NSValue valueWithRange:NSMakeRange(1, 2)]];
  {
    ui::TextViewDelegateAttachment attachment(&delegate, text.view());
    TextViewDelegateOC* bridge = static_cast<TextViewDelegateOC*>([text.view() delegate]);
    ASSERT_NE(bridge, nil);
    EXPECT_FALSE([bridge textView:text.view() clickedOnLink:@"https://example.com/" atIndex:0]);
    EXPECT_EQ(delegate.link, "https://example.com/");
    delegate.fail = true;
    EXPECT_TRUE([bridge textView:text.view() clickedOnLink:@"x" atIndex:0]);
    EXPECT_EQ(log.count("Unhandled exception: link broke"), 1);

    EXPECT_EQ([bridge textView:text.view() willChangeSelectionFromCharacterRanges:oldRanges
                  toCharacterRanges:newRanges], newRanges);
    delegate.keep = true;
    EXPECT_EQ([bridge textView:text.view() willChangeSelectionFromCharacterRanges:oldRanges
                  toCharacterRanges:newRanges], oldRanges);
  }
  EXPECT_EQ([text.view() delegate], nil);
}

struct Filter : ui::NSFormatterCxx::Callback {
  int asked = 0;
  std::string proposed, current;
  plat::String adjustText(const char* text, NSControl* control) override {
    ++asked;
    proposed = text;
    current = os::utf8FromNsString([control stringValue]);
    return plat::String(current.c_str());
  }
  bool isPartialStringValid(const char*, NSControl*) override { return true; }
};

struct Upper : ui::NSFormatterCxx::Callback {
  plat::String adjustText(const char* proposed, NSControl*) override {
    std::string s(proposed);
    for (char& c : s) c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
    return plat::String(s.c_str());
  }
  bool isPartialStringValid(const char* text, NSControl*) override { return std::string(text) != "BAD"; }
};

TEST_F(TextViewTest, FormatterRuleAnswersBothForms) {
  NSTextField* field = [[[NSTextField alloc] initWithFrame:NSMakeRect(0, 0, 100, 24)] autorelease];
  [field setStringValue:@"ab"];
  Upper upper;
  ui::NSFormatterCxx formatter(&upper, field);
  NSFormatter* f = formatter.formatter();
  EXPECT_EQ([field formatter], f);

  NSString* replacement = nil;
  EXPECT_FALSE([f isPartialStringValid:@"abc" newEditingString:&replacement errorDescription:NULL]);
  EXPECT_EQ(str(replacement), "ABC");
  EXPECT_FALSE([f isPartialStringValid:@"BAD" newEditingString:&replacement errorDescription:NULL]);
  EXPECT_EQ(replacement, nil);
  EXPECT_TRUE([f isPartialStringValid:@"OK" newEditingString:&replacement errorDescription:NULL]);

  NSString* partial = @"xy";
  NSRange range = NSMakeRange(1, 0);
  EXPECT_FALSE([f isPartialStringValid:&partial proposedSelectedRange:&range originalString:@"x"
                 originalSelectedRange:NSMakeRange(1, 0) errorDescription:NULL]);
  EXPECT_EQ(str(partial), "XY");
  EXPECT_EQ(range.location, 2u);

  // Turned back into the field's own text: refused, nothing replaced.
  [field setStringValue:@"AB"];
  partial = @"ab";
  EXPECT_FALSE([f isPartialStringValid:&partial proposedSelectedRange:&range originalString:@"a"
                 originalSelectedRange:NSMakeRange(1, 0) errorDescription:NULL]);
  EXPECT_EQ(str(partial), "ab");

  id object = nil;
  EXPECT_TRUE([f getObjectValue:&object forString:@"v" errorDescription:NULL]);
  EXPECT_EQ(str(object), "v");
  EXPECT_EQ(str([f stringForObjectValue:@"w"]), "w");
}

// GNUstep's text field asks its formatter only after the field editor has
// taken the keystroke (textDidChange:, the short partial-string form), when
// the field's text already is the proposed one, and applies neither a
// refusal nor a replacement. The edit back-end therefore applies the rule on
// controlTextDidChange: itself (platform/gnustep/README.md). Should GNUstep
// start asking before the change, this test says so.
TEST_F(TextViewTest, GnustepAsksTheFormatterOnlyAfterTheFieldChanged) {
  NSTextField* field = [[[NSTextField alloc] initWithFrame:NSMakeRect(10, 10, 200, 24)] autorelease];
  [field setEditable:YES];
  [field setStringValue:@"fixed"];
  [[window() contentView] addSubview:field];
  Filter filter;
  ui::NSFormatterCxx formatter(&filter, field);
  ASSERT_TRUE([window() makeFirstResponder:field]);
  ASSERT_TRUE(ui::isFocused(field));

  [NSApp postEvent:keyEvent(window(), @"x") atStart:NO];
  pumpEvents();
  ui::endFieldEditing(window());
  EXPECT_EQ(filter.asked, 1);
  EXPECT_EQ(filter.proposed, "x");
  EXPECT_EQ(filter.current, "x");
  EXPECT_EQ(str([field stringValue]), "x");
}

}  // namespace
