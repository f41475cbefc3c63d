#import <AppKit/NSButton.h>
#import <AppKit/NSTextStorage.h>
#import <AppKit/NSTextView.h>
#import <AppKit/NSWindow.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "gnustep/AppKitCompat.h"
#include "testsupport/GuiApp.h"
#include "testsupport/gui/GuiTest.h"
#include "tqcore/base/os/AutoreleasePool.h"
#include "tqcore/base/rfb/FullFramePixelBuffer.h"
#include "tqcore/uilibs/mui/MuFactory.h"
#include "tqcore/uilibs/mui/Mui.h"
#include "tqcore/uilibs/mui/mac/MuButtonMac.h"
#include "tqcore/uilibs/mui/mac/MuCommonMac.h"
#include "tqcore/uilibs/mui/mac/MuLayoutMac.h"
#include "tqcore/uilibs/mui/mac/MuiMac.h"
#include "tqcore/uilibs/mui/mac/testdata/MacElementTest.h"
#include "tqcore/uilibs/ui/mac/CocoaOps.h"

namespace mui {
namespace {

// Records the codes of the notifications it hears.
class Recorder : public MuObserver {
public:
  void notify(MuElement*, uint32_t code) override { codes.push_back(code); }
  std::vector<uint32_t> codes;
};

const rfb::Colour kRed{255, 0, 0, 255}, kGreen{0, 255, 0, 255}, kBlue{0, 0, 255, 255},
    kWhite{255, 255, 255, 255}, kYellow{255, 255, 0, 255};

// A 12 × 12 nine-patch with 4-pixel corners: red top left, green bottom
// right, the rest (edges and centre) in the colour given.
rfb::ManagedPixelBuffer* ninePatch(rfb::Colour rest) {
  auto* pb = new rfb::ManagedPixelBuffer(rfb::PixelFormat::rgba32(), rfb::Rect(0, 0, 12, 12));
  const rfb::PixelFormat& pf = pb->getPf();
  pb->fillRect(pb->getRect(), pf.encodePixel(rest, nullptr));
  pb->fillRect(rfb::Rect(0, 0, 4, 4), pf.encodePixel(kRed, nullptr));
  pb->fillRect(rfb::Rect(8, 8, 12, 12), pf.encodePixel(kGreen, nullptr));
  return pb;
}

std::string utf8(NSString* s) { return s ? [s UTF8String] : ""; }

std::string titleOf(NSButton* button) { return utf8([[button attributedTitle] string]); }

class MuButtonMacTest : public MacCreatorsRootTest {
protected:
  void TearDown() override { TqSetFullKeyboardAccessForTests(NO); }
};

TEST_F(MuButtonMacTest, PushButtonsTakeTheirBezelAndInsetsFromTheImage) {
  MuButton* menu = MuButton::create(&root, "menu", "&Options", MuButton::Normal, 0x1);
  auto* button = dynamic_cast<MuButtonMac*>(menu);
  ASSERT_NE(button, nullptr);
  NSButton* b = button->button();
  EXPECT_EQ(titleOf(b), "Options \xE2\x96\xBE");
  EXPECT_TRUE([[b keyEquivalent] isEqualToString:@"o"]);
  EXPECT_TRUE([b isBordered]);
  EXPECT_EQ([b bezelStyle], NSRoundedBezelStyle);
  EXPECT_EQ([b imagePosition], NSNoImage);
  auto* common = static_cast<MuCommonMac*>(button->getCommon());
  EXPECT_EQ(common->getLeadingInset(), (Point{5, 4}));
  EXPECT_EQ(common->getTrailingInset(), (Point{5, 4}));
  EXPECT_GE(button->getPreferredWidth(-1), Mui::metrics().buttonMinWidth);
  EXPECT_GE(button->getPreferredHeight(-1) + 8, Mui::metrics().buttonHeight);

  button->setImageBuffer(ninePatch(kBlue), true, 0);
  EXPECT_EQ([b bezelStyle], NSRegularSquareBezelStyle);
  EXPECT_EQ([b imagePosition], NSImageLeft);
  EXPECT_EQ(common->getLeadingInset(), (Point{2, 1}));
  EXPECT_EQ(common->getTrailingInset(), (Point{2, 1}));
  button->setLabel("");
  EXPECT_EQ([b imagePosition], NSImageOnly);
  EXPECT_EQ(titleOf(b), " \xE2\x96\xBE");
  EXPECT_EQ([[b keyEquivalent] length], 0u);

  // Borderless: no bezel, no insets, no least width.
  auto* plain = static_cast<MuButtonMac*>(MuButton::create(&root, "plain", "x", 0, 0x8));
  EXPECT_FALSE([plain->button() isBordered]);
  EXPECT_EQ(static_cast<MuCommonMac*>(plain->getCommon())->getLeadingInset(), (Point{0, 0}));
  EXPECT_LT(plain->getPreferredWidth(-1), Mui::metrics().buttonMinWidth);

  Recorder recorder;
  button->setObserver(&recorder, true);
  [b performClick:nil];
  EXPECT_EQ(recorder.codes, (std::vector<uint32_t>{1}));
  button->setObserver(&recorder, false);
  EXPECT_STREQ(button->getTypeName(), "button");
}

TEST_F(MuButtonMacTest, ImageButtonsStretchTheirNinePatchesAndSwapTheHoverImage) {
  testsupport::TestWindow window(NSMakeRect(100, 100, 200, 120));
  ASSERT_TRUE(testsupport::focusWindow(window.get()));
  [[window.get() contentView] addSubview:root.layoutView()];
  [root.layoutView() setFrameSize:NSMakeSize(200, 120)];
  auto* button = static_cast<MuButtonMac*>(MuButton::create(&root, "img", nullptr, 1, 0));
  root.setChildSpec(button, MuLayout::Fixed | MuLayout::AlignStart, 30);
  button->setImageMargins({4, 4}, {4, 4});
  button->setImageBuffer(ninePatch(kBlue), true, 0);
  button->setImageBuffer(ninePatch(kWhite), true, 1);
  button->setImageBuffer(ninePatch(kYellow), true, 2);
  EXPECT_NE([button->button() alternateImage], nil);
  EXPECT_EQ(button->getPreferredWidth(-1), 12);
  NSView* view = button->button();

  for (int width : {40, 90}) {
    SCOPED_TRACE(width);
    // The layout gives the button its preferred width: fix it instead.
    button->setSize({width, 30});
    testsupport::serveEventsFor(0.2);
    testsupport::Capture shot = testsupport::captureView(view);
    ASSERT_EQ(shot.width(), width);
    EXPECT_TRUE(testsupport::pixelIs(shot, 0, 0, {255, 0, 0}));
    EXPECT_TRUE(testsupport::pixelIs(shot, 3, 3, {255, 0, 0}));
    EXPECT_TRUE(testsupport::pixelIs(shot, 4, 4, {0, 0, 255}));
    EXPECT_TRUE(testsupport::pixelIs(shot, width - 1, 29, {0, 255, 0}));
    EXPECT_TRUE(testsupport::pixelIs(shot, width - 4, 26, {0, 255, 0}));
    EXPECT_TRUE(testsupport::pixelIs(shot, width - 5, 25, {0, 0, 255}));
    EXPECT_TRUE(testsupport::pixelIs(shot, width / 2, 15, {0, 0, 255}));
  }

  // The real pointer in and out, through the window's tracking areas.
  NSPoint centre = ui::viewPointToScreen(view, NSMakePoint(45, 15));
  int screenHeight = int(NSHeight([[window.get() screen] frame]));
  ASSERT_EQ(testsupport::xdotool({"mousemove", std::to_string(int(centre.x)),
                                  std::to_string(screenHeight - int(centre.y))}),
            0);
  EXPECT_TRUE(testsupport::serveEventsUntil([button] { return button->isHovering(); }));
  testsupport::serveEventsFor(0.1);
  EXPECT_TRUE(testsupport::pixelIs(testsupport::captureView(view), 45, 15, {255, 255, 255}));
  ASSERT_EQ(testsupport::xdotool({"mousemove", "5", "5"}), 0);
  EXPECT_TRUE(testsupport::serveEventsUntil([button] { return !button->isHovering(); }));
  testsupport::serveEventsFor(0.1);
  EXPECT_TRUE(testsupport::pixelIs(testsupport::captureView(view), 45, 15, {0, 0, 255}));
  [root.layoutView() removeFromSuperview];
}

TEST_F(MuButtonMacTest, HyperlinksShowNoImageAndTakeSpaceOnlyWithKeyboardAccess) {
  testsupport::TestWindow window(NSMakeRect(100, 100, 200, 120));
  ASSERT_TRUE(testsupport::focusWindow(window.get()));
  [[window.get() contentView] addSubview:root.layoutView()];
  auto* link = dynamic_cast<MuButtonHyperlinkMac*>(
      MuButton::create(&root, "help", "&Help me", MuButton::Hyperlink, 0));
  ASSERT_NE(link, nullptr);
  root.setSize({200, 120});
  NSTextView* view = link->textView();
  EXPECT_EQ(utf8([[view textStorage] string]), "Help me");
  EXPECT_NE([[view textStorage] attribute:NSLinkAttributeName atIndex:0 effectiveRange:nullptr],
            nil);
  link->setImage("anything", nullptr, 0);
  link->setImageBuffer(ninePatch(kBlue), true, 0);
  EXPECT_EQ([[view subviews] count], 0u);
  EXPECT_GT(link->getPreferredWidth(-1), 0);
  EXPECT_GT(link->getPreferredHeight(link->getPreferredWidth(-1)), 0);

  EXPECT_FALSE([window.get() makeFirstResponder:view]);
  TqSetFullKeyboardAccessForTests(YES);
  ASSERT_TRUE([window.get() makeFirstResponder:view]);
  Recorder recorder;
  link->setObserver(&recorder, true);
  ASSERT_EQ(testsupport::xdotool({"key", "space"}), 0);
  EXPECT_TRUE(testsupport::serveEventsUntil([&recorder] { return !recorder.codes.empty(); }));
  EXPECT_EQ(recorder.codes, (std::vector<uint32_t>{1}));
  // Other keys go on and change nothing: the selection stays.
  ASSERT_EQ(testsupport::xdotool({"key", "x"}), 0);
  testsupport::serveEventsFor(0.3);
  EXPECT_EQ(recorder.codes, (std::vector<uint32_t>{1}));
  EXPECT_EQ(utf8([[view textStorage] string]), "Help me");
  link->setObserver(&recorder, false);
  [root.layoutView() removeFromSuperview];
}

}  // namespace
}  // namespace mui
