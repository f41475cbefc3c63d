#import <AppKit/NSBitmapImageRep.h>
#import <AppKit/NSColor.h>
#import <AppKit/NSGraphics.h>
#import <AppKit/NSImage.h>
#import <AppKit/NSTextStorage.h>

#include <gtest/gtest.h>

#include <thread>

#include "gnustep/AppKitCompat.h"
#include "testsupport/GuiApp.h"
#include "tqcore/base/os/AutoreleasePool.h"
#include "tqcore/uilibs/ui/mac/AttrString.h"
#include "tqcore/uilibs/ui/mac/TextMeasurer.h"

namespace {

const char longText[] =
    "The quick brown fox jumps over the lazy dog, and then it jumps over the lazy dog once more "
    "so that the text needs several lines in a narrow column.";

class TextMeasurerTest : public testing::Test {
protected:
  void SetUp() override { ASSERT_NE(testsupport::sharedTestApp(), nil); }
  os::AutoreleasePool pool;
};

TEST_F(TextMeasurerTest, EmptyTextMeasuresZeroAndLeavesTheLayoutObjectsAlone) {
  ui::TextMeasurer measurer;
  NSTextStorage* storage = ui::TextMeasurer::threadTextStorage();
  ASSERT_NE(storage, nil);
  ui::AttrString x("x", true, 0);
  EXPECT_GT(measurer.singleLineWidth(x.get(), 0), 0);
  ASSERT_EQ([[storage string] UTF8String], std::string("x"));

  ui::AttrString empty("", true, 0);
  NSSize size = measurer.measureForWidth(empty.get(), 100, 0);
  EXPECT_EQ(size.width, 0);
  EXPECT_EQ(size.height, 0);
  EXPECT_EQ(measurer.heightForWidth(nil, 100, 0), 0);
  EXPECT_EQ([[storage string] UTF8String], std::string("x"));

  // Another thread has no layout objects until it builds a measurer.
  NSTextStorage* other = storage;
  std::thread([&] { other = ui::TextMeasurer::threadTextStorage(); }).join();
  EXPECT_EQ(other, nil);
}

TEST_F(TextMeasurerTest, NarrowerColumnsNeedMoreHeight) {
  ui::TextMeasurer measurer;
  ui::AttrString s(longText, true, 0);
  const int line = measurer.lineHeight([NSFont systemFontOfSize:13]);
  EXPECT_GT(line, 0);
  EXPECT_EQ(line, measurer.lineHeight(plat::Markup::Style()));
  const int wide = measurer.heightForWidth(s.get(), 400, 0);
  const int narrow = measurer.heightForWidth(s.get(), 100, 0);
  EXPECT_GE(wide, line);
  EXPECT_GT(narrow, wide);

  // On one line the text is wider than either column; as tall as one line.
  const int single = measurer.singleLineWidth(s.get(), 0);
  EXPECT_GT(single, 400);
  EXPECT_EQ(measurer.widthForHeight(s.get(), 0, 0), single);
  EXPECT_LT(measurer.heightForWidth(s.get(), single + 10, 0), 2 * line);

  NSSize plain = measurer.measureString(@"Hello", [NSFont systemFontOfSize:13], 100);
  NSSize big = measurer.measureString(@"Hello", [NSFont systemFontOfSize:26], 100);
  EXPECT_GT(big.width, plain.width);
  EXPECT_GT(big.height, plain.height);
}

// The darkest pixel's row in a white image after drawing black text.
int inkRow(NSBitmapImageRep* rep, int* rows) {
  int first = -1, last = -1;
  for (int y = 0; y < [rep pixelsHigh]; ++y)
    for (int x = 0; x < [rep pixelsWide]; ++x) {
      NSUInteger p[4] = {0, 0, 0, 0};
      [rep getPixel:p atX:x y:y];
      if (p[0] < 128) {
        if (first < 0) first = y;
        last = y;
      }
    }
  *rows = last - first + 1;
  return first;
}

TEST_F(TextMeasurerTest, DrawTextPlacesTheLineByVerticalAlignment) {
  ui::TextMeasurer measurer;
  int firstRow[3];
  for (int v = 0; v < 3; ++v) {
    NSImage* image = [[[NSImage alloc] initWithSize:NSMakeSize(200, 100)] autorelease];
    [image lockFocus];
    [[NSColor whiteColor] set];
    NSRectFill(NSMakeRect(0, 0, 200, 100));
    measurer.drawText("Hxg", plat::Markup::Style(), [NSColor blackColor], rfb::Rect(0, 0, 200, 100), 0, v, 0);
    NSBitmapImageRep* rep =
        [[[NSBitmapImageRep alloc] initWithFocusedViewRect:NSMakeRect(0, 0, 200, 100)] autorelease];
    [image unlockFocus];
    int rows = 0;
    firstRow[v] = inkRow(rep, &rows);
    ASSERT_GE(firstRow[v], 0) << "nothing drawn at alignment " << v;
    EXPECT_LT(rows, 40);
  }
  // The image is not flipped: a larger y in drawing is higher up, so the
  // rows read top-down go the other way round.
  EXPECT_GT(firstRow[0], firstRow[1]);
  EXPECT_GT(firstRow[1], firstRow[2]);
}

}  // namespace
