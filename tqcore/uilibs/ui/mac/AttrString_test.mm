#import <AppKit/NSColor.h>
#import <AppKit/NSCursor.h>
#import <AppKit/NSFont.h>
#import <AppKit/NSLayoutManager.h>
#import <AppKit/NSParagraphStyle.h>
#import <AppKit/NSTextContainer.h>
#import <AppKit/NSTextStorage.h>
#import <Foundation/NSValue.h>

#include <gtest/gtest.h>

#include <string>

#include "gnustep/AppKitCompat.h"
#include "testsupport/GuiApp.h"
#include "tqcore/base/os/AutoreleasePool.h"
#include "tqcore/uilibs/ui/mac/AttrString.h"
#include "tqcore/uilibs/ui/mac/AttrStringMarkup.h"
#include "tqcore/uilibs/ui/mac/SysColorsMac.h"
#include "tqcore/uilibs/ui/mac/TextMeasurer.h"

namespace {

std::string text(NSAttributedString* s) { return s ? [[s string] UTF8String] : "<null>"; }

id attributeAt(NSAttributedString* s, NSString* name, NSUInteger index) {
  return [s attribute:name atIndex:index effectiveRange:NULL];
}

// The top of the line that holds the character at index when s is laid
// out width points wide.
CGFloat lineTopOf(NSAttributedString* s, CGFloat width, NSUInteger index) {
  NSTextStorage* storage = [[[NSTextStorage alloc] initWithAttributedString:s] autorelease];
  NSLayoutManager* layout = [[[NSLayoutManager alloc] init] autorelease];
  NSTextContainer* container =
      [[[NSTextContainer alloc] initWithContainerSize:NSMakeSize(width, 1e7)] autorelease];
  [container setLineFragmentPadding:0];
  [layout addTextContainer:container];
  [storage addLayoutManager:layout];
  NSUInteger glyph =
      [layout glyphRangeForCharacterRange:NSMakeRange(index, 1) actualCharacterRange:NULL].location;
  return [layout lineFragmentRectForGlyphAtIndex:glyph effectiveRange:NULL].origin.y;
}

bool sameColour(NSColor* a, NSColor* b) {
  if (!a || !b) return a == b;
  NSColor* ra = [a colorUsingColorSpaceName:NSCalibratedRGBColorSpace];
  NSColor* rb = [b colorUsingColorSpaceName:NSCalibratedRGBColorSpace];
  return [ra redComponent] == [rb redComponent] && [ra greenComponent] == [rb greenComponent] &&
         [ra blueComponent] == [rb blueComponent];
}

class AttrStringTest : public testing::Test {
protected:
  void SetUp() override { ASSERT_NE(testsupport::sharedTestApp(), nil); }
  os::AutoreleasePool pool;
};

TEST_F(AttrStringTest, NullTextGivesTheNullStringWhichSettersLeaveAlone) {
  ui::AttrString s(nullptr, true, 0);
  EXPECT_TRUE(s.isNull());
  s.setBold(0).setUnderline().setAlignment(NSCenterTextAlignment).setLink("http://x", "x", nullptr);
  EXPECT_TRUE(s.isNull());
  EXPECT_EQ(s.getAttribute(NSFontAttributeName), nil);
  EXPECT_TRUE(ui::AttrString(nullptr, plat::Markup::Style(), "contentText").isNull());

  const char bytes[] = "abcdef";
  EXPECT_EQ(text(ui::AttrString(bytes, bytes + 3, false, 0).get()), "abc");
  EXPECT_EQ(ui::AttrString("", false, 0).getAttribute(NSFontAttributeName), nil);
}

TEST_F(AttrStringTest, FontSizeZeroIsTheSystemSize) {
  NSFont* font = ui::AttrString("x", true, 0).getAttribute(NSFontAttributeName);
  EXPECT_EQ([font pointSize], 13.0);
  font = ui::AttrString("x", true, 20).setBold(0).getAttribute(NSFontAttributeName);
  EXPECT_TRUE([font isEqual:[NSFont boldSystemFontOfSize:13]]);
  EXPECT_EQ(ui::AttrString("x", false, 0).getAttribute(NSFontAttributeName), nil);
}

TEST_F(AttrStringTest, StyleColourFallsBackToTheDefaultThenGrey) {
  struct Case {
    const char* colour;
    const char* defaultColour;
    unsigned flags;
    const char* expected;  // null: no colour
    bool underline;
  } cases[] = {
      {"#ff0000", "contentText", 0, "#ff0000", false},
      {nullptr, "contentText", 0, "contentText", false},
      {nullptr, nullptr, 0, nullptr, false},
      {"noSuchColour", nullptr, 0, "#808080", false},
      {"noSuchColour", "#00ff00", 0, "#00ff00", false},
      {nullptr, "contentText", plat::Markup::Style::Underline, "contentText", true},
      // Font only: neither colour nor underline.
      {"#ff0000", "contentText", plat::Markup::Style::Underline | plat::Markup::Style::Link, nullptr, false},
  };
  for (const Case& c : cases) {
    plat::Markup::Style style;
    style.colour = plat::String(c.colour);
    style.flags = c.flags;
    ui::AttrString s("text", style, c.defaultColour);
    std::string what = std::string(c.colour ? c.colour : "null") + " / " +
                       (c.defaultColour ? c.defaultColour : "null") + " flags " + std::to_string(c.flags);
    EXPECT_NE(s.getAttribute(NSFontAttributeName), nil) << what;
    NSColor* colour = s.getAttribute(NSForegroundColorAttributeName);
    EXPECT_TRUE(sameColour(colour, c.expected ? ui::getNSColor(c.expected, nullptr) : nil)) << what;
    EXPECT_EQ(s.getAttribute(NSUnderlineStyleAttributeName) != nil, c.underline) << what;
  }
}

TEST_F(AttrStringTest, ParagraphSettersKeepEachOthersProperties) {
  ui::AttrString s("one two", true, 0);
  EXPECT_EQ([s.getParagraphStyle() alignment], [[NSParagraphStyle defaultParagraphStyle] alignment]);
  s.setIndent(10).setLineSpacing(2).setLineBreakMode(NSLineBreakByTruncatingTail).setAlignment(
      NSRightTextAlignment);
  NSParagraphStyle* p = s.getAttribute(NSParagraphStyleAttributeName);
  ASSERT_NE(p, nil);
  EXPECT_EQ([p firstLineHeadIndent], 10);
  EXPECT_EQ([p headIndent], 10);
  EXPECT_EQ([p lineSpacing], 2);
  EXPECT_EQ([p lineBreakMode], NSLineBreakByTruncatingTail);
  EXPECT_EQ([p alignment], NSRightTextAlignment);
  // A copy: changing it leaves the string's style alone.
  [s.getParagraphStyle() setHeadIndent:99];
  EXPECT_EQ([s.getParagraphStyle() headIndent], 10);
}

TEST_F(AttrStringTest, LinkCarriesUrlColourUnderlineCursorAndTooltip) {
  ui::AttrString s("Help", true, 0);
  s.setLink("https://example.com/help", "Help", nullptr);
  EXPECT_TRUE([s.getAttribute(NSLinkAttributeName) isEqual:@"https://example.com/help"]);
  EXPECT_TRUE([s.getAttribute(NSToolTipAttributeName) isEqual:@"Help"]);
  EXPECT_TRUE(sameColour(s.getAttribute(NSForegroundColorAttributeName), ui::getNSColor("linkText", nullptr)));
  EXPECT_EQ([s.getAttribute(NSUnderlineStyleAttributeName) intValue], 1);
  EXPECT_EQ(s.getAttribute(NSCursorAttributeName), [NSCursor pointingHandCursor]);

  s.setLink("x:", "t", "#00ff00");
  EXPECT_TRUE(sameColour(s.getAttribute(NSForegroundColorAttributeName), ui::getNSColor("#00ff00", nullptr)));
}

TEST_F(AttrStringTest, MarkupParagraphsAreSeparatedByHalfALine) {
  ui::AttrStringMarkup m("<div>a</div><div>b</div>");
  NSAttributedString* s = m.get();
  ASSERT_EQ(text(s), "a\n\nb");
  EXPECT_EQ([attributeAt(s, NSFontAttributeName, 1) pointSize], 13.0);
  EXPECT_EQ([attributeAt(s, NSFontAttributeName, 2) pointSize], 6.5);
  EXPECT_EQ([attributeAt(s, NSFontAttributeName, 3) pointSize], 13.0);
  EXPECT_TRUE(sameColour(attributeAt(s, NSForegroundColorAttributeName, 0),
                         ui::getNSColor("contentText", nullptr)));

  // The half line follows the size of the paragraph's last run.
  ui::AttrStringMarkup big("<div><span style=\"font-size:200%\">a</span></div><div>b</div>");
  EXPECT_EQ([attributeAt(big.get(), NSFontAttributeName, 2) pointSize], 13.0);

  EXPECT_EQ(text(ui::AttrStringMarkup(nullptr).get()), "");
  EXPECT_EQ(text(ui::AttrStringMarkup("<div>unclosed").get()), "");
}

TEST_F(AttrStringTest, MarkupLinkShowsItsTextAsTooltipInLinkColour) {
  ui::AttrStringMarkup m("<div>see <a href=\"https://example.com/\">the site</a></div>");
  NSAttributedString* s = m.get();
  // The link's words are joined by a no-break space; its tooltip keeps
  // the text as written.
  ASSERT_EQ(text(s), "see the\u00a0site");
  EXPECT_EQ(attributeAt(s, NSLinkAttributeName, 0), nil);
  EXPECT_TRUE([attributeAt(s, NSLinkAttributeName, 4) isEqual:@"https://example.com/"]);
  EXPECT_TRUE([attributeAt(s, NSToolTipAttributeName, 4) isEqual:@"the site"]);
  EXPECT_TRUE(sameColour(attributeAt(s, NSForegroundColorAttributeName, 4), ui::getNSColor("linkText", nullptr)));
  EXPECT_EQ([attributeAt(s, NSUnderlineStyleAttributeName, 4) intValue], 1);
}

TEST_F(AttrStringTest, MarkupLinkIsNeverBrokenAcrossLines) {
  // At every width from the first words alone to the whole line, the
  // link's first and last characters share a line: it moves down whole.
  ui::AttrStringMarkup m(
      "<div>Use an account on a domain. <a href=\"https://example.com/\">Learn more</a></div>");
  NSAttributedString* s = m.get();
  NSUInteger first = [[s string] rangeOfString:@"Learn"].location, last = [s length] - 1;
  ASSERT_TRUE([attributeAt(s, NSLinkAttributeName, first) isEqual:@"https://example.com/"]);
  ui::TextMeasurer measurer;
  int whole = measurer.singleLineWidth(s, 0);
  int words = measurer.singleLineWidth(ui::AttrStringMarkup("<div>Use an account</div>").get(), 0);
  for (int width = words; width <= whole + 1; width++)
    EXPECT_EQ(lineTopOf(s, width, first), lineTopOf(s, width, last)) << "at width " << width;
  // Still one line where it all fits.
  EXPECT_EQ(lineTopOf(s, whole + 1, 0), lineTopOf(s, whole + 1, last));
  EXPECT_LT(lineTopOf(s, words, 0), lineTopOf(s, words, first));
}

TEST_F(AttrStringTest, MarkupIndentsAndAlignmentScaleWithTheFontSize) {
  ui::AttrStringMarkup m("<div style=\"text-align:center;padding-left:2;padding-right:1\">x</div>");
  NSParagraphStyle* p = attributeAt(m.get(), NSParagraphStyleAttributeName, 0);
  ASSERT_NE(p, nil);
  EXPECT_EQ([p alignment], NSCenterTextAlignment);
  EXPECT_EQ([p headIndent], 26);
  EXPECT_EQ([p firstLineHeadIndent], 26);
  // Right padding is kept from the trailing edge, whatever the width.
  EXPECT_EQ([p tailIndent], -13);
  ui::TextMeasurer measurer;
  ui::AttrStringMarkup plain("<div>several words that fit one line</div>");
  ui::AttrStringMarkup padded("<div style=\"padding-right:1\">several words that fit one line</div>");
  EXPECT_EQ(measurer.heightForWidth(padded.get(), 600, 0), measurer.heightForWidth(plain.get(), 600, 0));
}

}  // namespace
