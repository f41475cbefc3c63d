#import <AppKit/NSFontManager.h>
#import <AppKit/NSParagraphStyle.h>
#import <AppKit/NSTextStorage.h>

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "gnustep/AppKitCompat.h"
#include "testsupport/GuiApp.h"
#include "testsupport/gui/GuiTest.h"
#include "tqcore/base/os/AutoreleasePool.h"
#include "tqcore/uilibs/mui/MuLayout.h"
#include "tqcore/uilibs/mui/mac/MuCommonMac.h"
#include "tqcore/uilibs/mui/mac/MuStaticMac.h"
#include "tqcore/uilibs/mui/mac/MuiMac.h"
#include "tqcore/uilibs/mui/mac/testdata/MacElementTest.h"
#include "tqcore/uilibs/ui/mac/FlippedViews.h"
#include "tqcore/uilibs/ui/mac/SysColorsMac.h"

namespace mui {
namespace {

class MuStaticMacTest : public MacWindowRootTest {
protected:
  MuStaticMac* label(const char* text, int style) {
    MuStatic* made = MuStatic::create(root.get(), nullptr, text, style);
    [content addSubview:MuCommonMac::getView(made, true)];
    return static_cast<MuStaticMac*>(made);
  }

  static NSTextStorage* storage(MuStaticMac* s) { return [s->getTextView() textStorage]; }
  static NSFont* font(MuStaticMac* s) {
    return [storage(s) attribute:NSFontAttributeName atIndex:0 effectiveRange:nullptr];
  }
  static NSParagraphStyle* paragraph(MuStaticMac* s) {
    return [storage(s) attribute:NSParagraphStyleAttributeName atIndex:0 effectiveRange:nullptr];
  }
  static bool isBold(NSFont* f) {
    return ([[NSFontManager sharedFontManager] traitsOfFont:f] & NSBoldFontMask) != 0;
  }
  // The colour over the whole text, nil when it changes along it.
  static NSColor* wholeColour(MuStaticMac* s) {
    NSRange range;
    NSColor* c = [storage(s) attribute:NSForegroundColorAttributeName
                               atIndex:0
                 longestEffectiveRange:&range
                               inRange:NSMakeRange(0, [storage(s) length])];
    return range.length == [storage(s) length] ? c : nil;
  }

};

TEST_F(MuStaticMacTest, StylesSetFontAlignmentSpacingAndSelection) {
  struct Case {
    int style;
    NSTextAlignment alignment;
    float lineSpacing;
    bool selectable;
  } cases[] = {
      {MuStatic::Text, NSLeftTextAlignment, 2, false},
      {MuStatic::LeftText, NSLeftTextAlignment, 2, false},
      {MuStatic::CenteredText, NSCenterTextAlignment, 2, false},
      {MuStatic::RightText, NSRightTextAlignment, 2, false},
      {MuStatic::Heading, NSNaturalTextAlignment, 0, false},
      {MuStatic::Detail, NSNaturalTextAlignment, 2, false},
      {MuStatic::Selectable, NSNaturalTextAlignment, 2, true},
  };
  for (const Case& c : cases) {
    MuStaticMac* s = label("Some text", c.style);
    EXPECT_STREQ([[storage(s) string] UTF8String], "Some text") << c.style;
    EXPECT_EQ([paragraph(s) alignment], c.alignment) << c.style;
    EXPECT_EQ([paragraph(s) lineSpacing], c.lineSpacing) << c.style;
    EXPECT_EQ(bool([s->getTextView() isSelectable]), c.selectable) << c.style;
    EXPECT_FALSE([s->getTextView() isEditable]);
    EXPECT_STREQ(s->getTypeName(), "static");
  }

  // 120 of 13 points is 13 points; a heading's 140 gives 15, bold; a
  // detail's 110 gives 12.
  NSFont* plain = font(label("Text", MuStatic::Text));
  MuStaticMac* heading = label("Heading", MuStatic::Heading);
  MuStaticMac* detail = label("Detail", MuStatic::Detail);
  EXPECT_EQ([plain pointSize], 13);
  EXPECT_FALSE(isBold(plain));
  EXPECT_EQ([font(heading) pointSize], 15);
  EXPECT_TRUE(isBold(font(heading)));
  EXPECT_EQ([font(detail) pointSize], 12);
  EXPECT_FALSE(isBold(font(detail)));
  EXPECT_NE(heading->getStateText().str(), nullptr);
  EXPECT_NE(strstr(heading->getStateText().str(), "bold 1\n"), nullptr);
}

TEST_F(MuStaticMacTest, ColoursFollowTheStyleWhileEnabledAndGreyWhenNot) {
  MuStaticMac* plain = label("Plain text", MuStatic::Text);
  EXPECT_TRUE([wholeColour(plain) isEqual:[NSColor controlTextColor]]);

  MuStaticMac* red = label("Red text", MuStatic::Text);
  red->setTextColour("#ff0000");
  plat::Color rgb = ui::getRGB(wholeColour(red));
  EXPECT_EQ(rgb.red, 255);
  EXPECT_EQ(rgb.green, 0);
  red->setEnabled(false);
  EXPECT_TRUE([wholeColour(red) isEqual:[NSColor disabledControlTextColor]]);
  red->setEnabled(true);
  EXPECT_EQ(ui::getRGB(wholeColour(red)).red, 255);
  red->setLocked(true);
  EXPECT_TRUE([wholeColour(red) isEqual:[NSColor disabledControlTextColor]]);

  // An unknown colour name falls back to mid grey.
  MuStaticMac* odd = label("Odd", MuStatic::Text);
  odd->setTextColour("noSuchColour");
  EXPECT_EQ(ui::getRGB(wholeColour(odd)).red, 128);
}

TEST_F(MuStaticMacTest, TextChangesAreShownAndMeasured) {
  MuStaticMac* s = label("Short", MuStatic::Text);
  int shortWidth = s->getPreferredWidth(-1);
  EXPECT_GT(shortWidth, 0);
  int oneLine = s->getPreferredHeight(1000);
  EXPECT_GT(oneLine, 0);

  // The same text again is shown again (a colour set on the view meanwhile
  // goes).
  [storage(s) addAttribute:NSForegroundColorAttributeName
                     value:[NSColor blueColor]
                     range:NSMakeRange(0, 5)];
  const char* kept = s->getText();
  s->setText("Short", false, false);
  EXPECT_EQ(s->getText(), kept) << "not copied again";
  EXPECT_TRUE([wholeColour(s) isEqual:[NSColor controlTextColor]]);

  s->setText("A much longer text that wraps in a narrow width", true, true);
  EXPECT_GT(s->getPreferredWidth(-1), shortWidth);
  EXPECT_TRUE(isBold(font(s)));
  EXPECT_EQ([paragraph(s) lineBreakMode], NSLineBreakByTruncatingTail);
  s->setText(nullptr, false, false);
  EXPECT_EQ([storage(s) length], 0u);
  EXPECT_STREQ(s->getText(), "");

  // A larger text size is applied at once.
  s->setText("Sized", false, false);
  s->setTextSize(240);
  EXPECT_EQ([font(s) pointSize], 26);
  EXPECT_GT(s->getPreferredHeight(1000), oneLine);
}

}  // namespace
}  // namespace mui
