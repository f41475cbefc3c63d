#import <AppKit/NSFont.h>
#import <AppKit/NSFontManager.h>

#include <gtest/gtest.h>

#include "gnustep/AppKitCompat.h"
#include "testsupport/GuiApp.h"
#include "tqcore/base/os/AutoreleasePool.h"
#include "tqcore/uilibs/ui/mac/Font.h"

namespace {

plat::Markup::Style style(int size, int weight) {
  plat::Markup::Style s;
  s.size = size;
  s.weight = weight;
  return s;
}

bool isBold(NSFont* font) {
  return ([[NSFontManager sharedFontManager] traitsOfFont:font] & NSBoldFontMask) != 0;
}

class FontTest : public testing::Test {
protected:
  void SetUp() override { ASSERT_NE(testsupport::sharedTestApp(), nil); }
  os::AutoreleasePool pool;
};

TEST_F(FontTest, SystemSizeIsTheRegisteredThirteenPoints) {
  EXPECT_EQ(ui::systemFontSize(), 13.0f);
  EXPECT_EQ([NSFont systemFontSize], 13.0);
}

TEST_F(FontTest, StyleSizesRoundHalfAwayFromZero) {
  struct Case {
    int size, points;
  } cases[] = {{120, 13}, {60, 7}, {0, 0}, {4, 0}, {5, 1}, {-5, -1}, {-60, -7}, {240, 26}, {140, 15}};
  for (const Case& c : cases) EXPECT_EQ(ui::fontPointSize(c.size), c.points) << "size " << c.size;
  EXPECT_EQ([ui::getFont(style(60, 400)) pointSize], 7.0);
}

TEST_F(FontTest, DefaultStyleIsExactlyTheSystemFont) {
  NSFont* system = [NSFont systemFontOfSize:13];
  EXPECT_TRUE([ui::getFont(plat::Markup::Style()) isEqual:system]);

  // A colour name alone takes the descriptor path and still gives the
  // regular 13-point font.
  plat::Markup::Style coloured;
  coloured.colour = plat::String("contentText");
  NSFont* font = ui::getFont(coloured);
  ASSERT_NE(font, nil);
  EXPECT_EQ([font pointSize], 13.0);
  EXPECT_FALSE(isBold(font));
  EXPECT_TRUE([[font familyName] isEqual:[system familyName]]) << [[font familyName] UTF8String];
}

TEST_F(FontTest, WeightsFromTheBoldClassGiveABoldFont) {
  struct Case {
    int weight;
    bool bold;
  } cases[] = {{400, false}, {549, false}, {550, true}, {700, true}, {900, true}, {100, false}};
  for (const Case& c : cases) {
    NSFont* font = ui::getFont(style(120, c.weight));
    ASSERT_NE(font, nil) << c.weight;
    EXPECT_EQ(isBold(font), c.bold) << "weight " << c.weight << ": " << [[font fontName] UTF8String];
    EXPECT_EQ([font pointSize], 13.0) << c.weight;
  }
}

TEST_F(FontTest, LargerSizesGiveLargerFontsAndItalicStaysItalic) {
  EXPECT_GT([ui::getFont(style(140, 400)) pointSize], [ui::getFont(style(120, 400)) pointSize]);
  plat::Markup::Style italic = style(120, 400);
  italic.flags = plat::Markup::Style::Italic;
  NSFont* font = ui::getFont(italic);
  EXPECT_EQ([font pointSize], 13.0);
  EXPECT_TRUE([[NSFontManager sharedFontManager] traitsOfFont:font] & NSItalicFontMask)
      << [[font fontName] UTF8String];
}

}  // namespace
