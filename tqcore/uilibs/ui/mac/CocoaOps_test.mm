#import <AppKit/AppKit.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "gnustep/AppKitCompat.h"
#include "testsupport/GuiApp.h"
#include "testsupport/gui/GuiTest.h"
#include "tqcore/base/os/AutoreleasePool.h"
#include "tqcore/uilibs/ui/mac/CocoaOps.h"
#include "tqcore/uilibs/ui/mac/ImageRepPixelBuffer.h"
#include "tqcore/uilibs/ui/mac/RetainPtr.h"
#include "tqcore/uilibs/ui/mac/Screens.h"

namespace {

class CocoaOpsTest : public testing::Test {
protected:
  void SetUp() override { ASSERT_NE(testsupport::sharedTestApp(), nil); }
  // A visible window of 300 x 200 at (100, 100), closed and released at the end.
  NSWindow* window() {
    if (!window_) window_.reset(new testsupport::TestWindow(NSMakeRect(100, 100, 300, 200)));
    return window_->get();
  }
  void TearDown() override { window_.reset(); }
  os::AutoreleasePool pool;
  std::unique_ptr<testsupport::TestWindow> window_;
};

std::string str(NSString* s) { return s ? [s UTF8String] : "<nil>"; }

TEST_F(CocoaOpsTest, SetTextReachesEachKindOfControl) {
  NSTextView* view = [[[NSTextView alloc] initWithFrame:NSMakeRect(0, 0, 200, 100)] autorelease];
  [[view textStorage] setAttributedString:[[[NSAttributedString alloc] initWithString:@"old text here"] autorelease]];
  [view setSelectedRange:NSMakeRange(4, 3)];
  ui::setText(view, "new");
  EXPECT_EQ(str([view string]), "new");
  EXPECT_EQ([view selectedRange].location, 0u);
  EXPECT_EQ([view selectedRange].length, 0u);
  EXPECT_EQ([[[view textStorage] attribute:NSFontAttributeName atIndex:0 effectiveRange:NULL] pointSize], 13.0);

  NSButton* button = [[[NSButton alloc] initWithFrame:NSMakeRect(0, 0, 1, 1)] autorelease];
  ui::setText(button, "OK");
  EXPECT_EQ(str([button title]), "OK");
  NSTextField* field = [[[NSTextField alloc] initWithFrame:NSMakeRect(0, 0, 1, 1)] autorelease];
  ui::setText(field, "typed");
  EXPECT_EQ(str([field stringValue]), "typed");
  ui::setText(field, nullptr);
  EXPECT_EQ(str([field stringValue]), "");
  ui::setText([[[NSObject alloc] init] autorelease], "ignored");

  ui::setAttributedText(field, [[[NSAttributedString alloc] initWithString:@"plain"] autorelease]);
  EXPECT_EQ(str([field stringValue]), "plain");
}

TEST_F(CocoaOpsTest, KeyCharIsOneCharacterThatIsNeitherSurrogateNorNonCharacter) {
  struct Case {
    std::u16string characters;
    uint32_t expected;
  } cases[] = {
      {u"a", 'a'},       {u"\u00e9", 0xe9}, {u"", 0},          {u"ab", 0},
      {u"\xd83d", 0},    {u"\xdfff", 0},    {u"\xd83d\xde00", 0}, {u"\xfdd0", 0},
      {u"\xfdef", 0},    {u"\xfdf0", 0xfdf0}, {u"\xfffe", 0},    {u"\xffff", 0},
      {u"\xf700", 0xf700},
  };
  for (const Case& c : cases) {
    NSString* chars = [NSString stringWithCharacters:reinterpret_cast<const unichar*>(c.characters.data())
                                              length:c.characters.size()];
    NSEvent* event = [NSEvent keyEventWithType:NSKeyDown
                                      location:NSZeroPoint
                                 modifierFlags:0
                                     timestamp:0
                                  windowNumber:0
                                       context:nil
                                    characters:chars
                   charactersIgnoringModifiers:chars
                                     isARepeat:NO
                                       keyCode:0];
    EXPECT_EQ(ui::getKeyChar(event), c.expected) << "first unit " << std::hex
                                                 << (c.characters.empty() ? 0 : int(c.characters[0]));
  }
}

TEST_F(CocoaOpsTest, MnemonicsBecomeLowerCaseKeyEquivalents) {
  char label[] = "Save &As";
  EXPECT_EQ(ui::getMnemonic(label), uint32_t('a'));
  EXPECT_EQ(std::string(label), "Save As");
  char none[] = "Fish && Chips";
  EXPECT_EQ(ui::getMnemonic(none), 0u);
  EXPECT_EQ(std::string(none), "Fish & Chips");

  NSButton* button = [[[NSButton alloc] initWithFrame:NSMakeRect(0, 0, 1, 1)] autorelease];
  char quit[] = "&Quit";
  EXPECT_EQ(ui::setMnemonicKey(button, quit, false), uint32_t('q'));
  EXPECT_EQ(str([button keyEquivalent]), "");
  char quit2[] = "&Quit";
  EXPECT_EQ(ui::setMnemonicKey(button, quit2, true), uint32_t('q'));
  EXPECT_EQ(str([button keyEquivalent]), "q");
}

TEST_F(CocoaOpsTest, NaturalSizesAndMeasureOnlyFitting) {
  NSTextField* field = [[[NSTextField alloc] initWithFrame:NSMakeRect(0, 0, 1, 1)] autorelease];
  [field setStringValue:@"A label wide enough to measure"];
  NSSize fitted = ui::sizeToFit(field, true);
  EXPECT_GT(fitted.width, 50);
  EXPECT_EQ([field frame].size.width, 1);
  EXPECT_EQ([field frame].size.height, 1);
  EXPECT_EQ(ui::sizeToFit(field, false).width, fitted.width);
  EXPECT_EQ([field frame].size.width, fitted.width);

  NSSize fieldSize = ui::defaultTextFieldSize();
  EXPECT_GT(fieldSize.height, 10);
  NSSize buttonSize = ui::defaultButtonSize(NSMomentaryPushInButton, NSRoundedBezelStyle);
  EXPECT_GT(buttonSize.height, 10);

  NSImage* image = [[[NSImage alloc] initWithSize:NSMakeSize(20, 12)] autorelease];
  NSButton* button = ui::makeImageButton(image, image, "Tip");
  EXPECT_EQ([button frame].size.width, 20);
  EXPECT_EQ([button frame].size.height, 12);
  EXPECT_FALSE([button isBordered]);
  EXPECT_EQ(str([button toolTip]), "Tip");
  EXPECT_EQ([button image], image);
}

TEST_F(CocoaOpsTest, EditedTextFieldIsFocusedThroughItsFieldEditor) {
  NSTextField* field = [[[NSTextField alloc] initWithFrame:NSMakeRect(10, 10, 200, 24)] autorelease];
  NSTextField* other = [[[NSTextField alloc] initWithFrame:NSMakeRect(10, 50, 200, 24)] autorelease];
  [[window() contentView] addSubview:field];
  [[window() contentView] addSubview:other];
  EXPECT_FALSE(ui::isFocused(nil));
  ASSERT_TRUE([window() makeFirstResponder:field]);
  ASSERT_NE([window() firstResponder], static_cast<id>(field)) << "the field editor takes over";
  EXPECT_TRUE(ui::isFocused(field));
  EXPECT_FALSE(ui::isFocused(other));

  [[window() firstResponder] insertText:@"abc"];
  ui::endFieldEditing(window());
  EXPECT_FALSE(ui::isFocused(field));
  EXPECT_EQ(str([field stringValue]), "abc");
}

TEST_F(CocoaOpsTest, ScrollSizesGoBothWays) {
  NSScrollView* view = [[[NSScrollView alloc] initWithFrame:NSMakeRect(0, 0, 200, 100)] autorelease];
  [view setBorderType:NSBezelBorder];
  NSSize content = ui::scrollContentSize(view, true, true, NSMakeSize(200, 100));
  EXPECT_LT(content.width, 200);
  EXPECT_LT(content.height, 100);
  NSSize frame = ui::scrollFrameSize(view, true, true, content);
  EXPECT_EQ(frame.width, 200);
  EXPECT_EQ(frame.height, 100);
  NSSize bare = ui::scrollContentSize(view, false, true, NSMakeSize(200, 100));
  EXPECT_GT(bare.height, content.height);
  EXPECT_EQ(bare.width, content.width);
  ui::disableElasticScrolling(view);
  EXPECT_EQ([view verticalScrollElasticity], NSScrollElasticityNone);
}

TEST_F(CocoaOpsTest, FullKeyboardAccessFollowsTheTestSwitch) {
  EXPECT_FALSE(ui::isFullKeyboardAccess());
  TqSetFullKeyboardAccessForTests(YES);
  EXPECT_TRUE(ui::isFullKeyboardAccess());
  TqSetFullKeyboardAccessForTests(NO);
  ui::setDockBadge("3");
}

TEST_F(CocoaOpsTest, ScreenPointsOfAViewFollowItsWindow) {
  NSView* view = [[[NSView alloc] initWithFrame:NSMakeRect(20, 30, 50, 50)] autorelease];
  [[window() contentView] addSubview:view];
  const NSRect content = [window() contentRectForFrameRect:[window() frame]];
  NSPoint p = ui::viewPointToScreen(view, NSMakePoint(1, 2));
  EXPECT_EQ(p.x, content.origin.x + 21);
  EXPECT_EQ(p.y, content.origin.y + 32);
  NSRect r = ui::viewRectToScreen(view, NSMakeRect(1, 2, 5, 6));
  EXPECT_EQ(r.origin.x, p.x);
  EXPECT_EQ(r.origin.y, p.y);
  EXPECT_EQ(r.size.width, 5);
}

TEST_F(CocoaOpsTest, MouseEventsMoveToChildWindowsByScreenPosition) {
  ui::RetainPtr<NSPanel> child = ui::RetainPtr<NSPanel>::adopt(
      [[NSPanel alloc] initWithContentRect:NSMakeRect(150, 120, 50, 40)
                                 styleMask:NSBorderlessWindowMask
                                   backing:NSBackingStoreBuffered
                                     defer:NO]);
  [child.get() setReleasedWhenClosed:NO];
  [window() addChildWindow:child.get() ordered:NSWindowAbove];
  [child.get() orderFront:nil];

  // A click at (60, 30) in the parent's base coordinates, over the child.
  const NSPoint inParent = [window() convertScreenToBase:NSMakePoint(160, 130)];
  NSEvent* click = [NSEvent mouseEventWithType:NSLeftMouseDown
                                      location:inParent
                                 modifierFlags:0
                                     timestamp:1.5
                                  windowNumber:[window() windowNumber]
                                       context:nil
                                   eventNumber:7
                                    clickCount:2
                                      pressure:1.0];
  EXPECT_TRUE(ui::isOverChildWindow(click, window(), [NSPanel class]));
  EXPECT_FALSE(ui::isOverChildWindow(click, window(), [NSMenu class]));
  NSEvent* moved = ui::retargetMouseEvent(click, child.get());
  EXPECT_EQ([moved windowNumber], [child.get() windowNumber]);
  EXPECT_EQ([moved clickCount], 2);
  EXPECT_EQ([moved timestamp], 1.5);
  EXPECT_EQ([moved type], NSLeftMouseDown);
  const NSPoint inChild = [child.get() convertScreenToBase:NSMakePoint(160, 130)];
  EXPECT_EQ([moved locationInWindow].x, inChild.x);
  EXPECT_EQ([moved locationInWindow].y, inChild.y);

  [child.get() orderOut:nil];
  EXPECT_FALSE(ui::isOverChildWindow(click, window(), [NSPanel class]));
  [window() removeChildWindow:child.get()];
  [child.get() close];
}

// The colour at (x, y) of rep, top-down rows.
void pixelAt(NSBitmapImageRep* rep, int x, int y, NSUInteger out[4]) {
  out[0] = out[1] = out[2] = 0;
  out[3] = 255;
  [rep getPixel:out atX:x y:y];
}

TEST_F(CocoaOpsTest, DrawnImageBlendsTranslucentPixelsOverTheView) {
  ui::setBackingScaleFactorOverride(1);
  // Opaque red, and blue at half alpha (premultiplied, as pixel buffers hold it).
  ui::ImageRepPixelBuffer pb(rfb::Rect(0, 0, 2, 1));
  pb.setPixel(rfb::Point(0, 0), pb.getPf().encodePixel(rfb::Colour{255, 0, 0, 255}, nullptr));
  pb.setPixel(rfb::Point(1, 0), pb.getPf().encodePixel(rfb::Colour{0, 0, 128, 128}, nullptr));
  NSImage* image = pb.makeNSImage();
  ui::setBackingScaleFactorOverride(0);

  NSView* view = [window() contentView];
  [view lockFocus];
  [[NSColor whiteColor] set];
  NSRectFill([view bounds]);
  ui::drawImageInRect(image, NSMakeRect(0, 0, 20, 10), 1.0);
  NSBitmapImageRep* capture =
      [[[NSBitmapImageRep alloc] initWithFocusedViewRect:NSMakeRect(0, 0, 20, 10)] autorelease];
  [view unlockFocus];
  ASSERT_NE(capture, nil);

  NSUInteger red[4], blend[4];
  pixelAt(capture, 4, 5, red);
  pixelAt(capture, 15, 5, blend);
  EXPECT_EQ(red[0], 255u);
  EXPECT_EQ(red[1], 0u);
  EXPECT_EQ(red[2], 0u);
  // Half blue over white: 127, 127, 255.
  EXPECT_NEAR(double(blend[0]), 127, 2);
  EXPECT_NEAR(double(blend[1]), 127, 2);
  EXPECT_NEAR(double(blend[2]), 255, 2);
}

}  // namespace
