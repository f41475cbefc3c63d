#include "tqcore/uilibs/mui/mac/MuOutputViewMac.h"

#import <AppKit/NSClipView.h>
#import <AppKit/NSFont.h>
#import <AppKit/NSLayoutManager.h>
#import <AppKit/NSScreen.h>
#import <AppKit/NSWindow.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "tqcore/uilibs/mui/MuDialog.h"
#include "tqcore/uilibs/mui/MuMessageBox.h"
#include "tqcore/uilibs/mui/mac/MuCommonMac.h"
#include "tqcore/uilibs/mui/mac/testdata/MacElementTest.h"

namespace mui {
namespace {

class MuOutputViewMacTest : public MacLoopTest {
protected:
  void SetUp() override { setUpMuiApplication("outputviewtest"); }
};

// rect of view in its window's content view, top-down.
NSRect inContent(NSView* view, NSRect rect) {
  NSView* content = [[view window] contentView];
  NSRect r = [view convertRect:rect toView:nil];
  r.origin.y = NSHeight([content frame]) - NSMaxY(r);
  return r;
}

TEST_F(MuOutputViewMacTest, OutputBoxFitsTheScreenScrollsAndOpensAtItsLastLine) {
  std::string output;
  for (int i = 1; i <= 2000; i++) output += "installer: line " + std::to_string(i) + "\n";
  output += "installer: last line, status 3";
  MuMessageBox box(nullptr, output.c_str(), MuMessageBox::OutputText, "Output", nullptr, false,
                   nullptr);
  box.setSize(Size{Mui::scaled(1200), Mui::scaled(800)});
  box.run(true);
  NSWindow* window = static_cast<NSWindow*>(box.getDialog()->getNativeWindow());
  ASSERT_TRUE([window isVisible]);
  // The whole window within the screen, at the size asked for or the most
  // the screen allows.
  NSRect visible = [[window screen] ? [window screen] : [[NSScreen screens] objectAtIndex:0]
      visibleFrame];
  EXPECT_TRUE(NSContainsRect(visible, [window frame]))
      << NSStringFromRect([window frame]).UTF8String << " in "
      << NSStringFromRect(visible).UTF8String;
  Size room = box.getDialog()->getScreenRoom();
  Size size = box.getDialog()->getSize();
  EXPECT_EQ(size.width, std::min(Mui::scaled(1200), room.width));
  EXPECT_EQ(size.height, std::min(Mui::scaled(800), room.height));

  MuOutputViewMac* view = dynamic_cast<MuOutputViewMac*>(box.getOutputView());
  ASSERT_NE(view, nullptr);
  NSScrollView* scroll = view->getScrollView();
  NSTextView* text = view->getTextView();
  EXPECT_EQ(std::string([[text string] UTF8String]), output);
  NSFont* font = [[text textStorage] attribute:NSFontAttributeName
                                       atIndex:output.size() - 1
                                effectiveRange:nullptr];
  EXPECT_STREQ([[font fontName] UTF8String], [[[NSFont userFixedPitchFontOfSize:0] fontName] UTF8String])
      << "the output's columns line up";
  EXPECT_TRUE([scroll hasVerticalScroller]);
  EXPECT_GT(NSHeight([text frame]), 10 * NSHeight([[scroll contentView] bounds]));
  EXPECT_GT(NSHeight([[scroll contentView] bounds]), NSHeight([window frame]) / 2)
      << "the output takes the box's room";
  // The last line is in sight, the first is not.
  NSLayoutManager* layout = [text layoutManager];
  NSRange last = [layout glyphRangeForCharacterRange:NSMakeRange(output.size() - 1, 1)
                                actualCharacterRange:nullptr];
  NSRect lastRect = [layout boundingRectForGlyphRange:last inTextContainer:[text textContainer]];
  NSRect seen = [[scroll contentView] documentVisibleRect];
  EXPECT_TRUE(NSContainsRect(seen, lastRect))
      << NSStringFromRect(lastRect).UTF8String << " in " << NSStringFromRect(seen).UTF8String;
  EXPECT_GT(NSMinY(seen), 0);
  EXPECT_TRUE(view->showsEnd());
  EXPECT_NE(std::string(view->getStateText().str()).find("\nend 1\n"), std::string::npos);

  // The OK button lies inside the window's content.
  MuElement* ok = box.getDialog()->findByPath("main.buttons.ok");
  ASSERT_NE(ok, nullptr);
  NSView* button = MuCommonMac::getView(ok, false);
  NSRect shown = inContent(button, [button bounds]);
  EXPECT_TRUE(NSContainsRect([[window contentView] bounds], shown))
      << NSStringFromRect(shown).UTF8String;
  box.run(false);
}

// Each character takes a column of its own: letters that a font joins into
// one ligature glyph leave a line as wide as any other of its length.
TEST_F(MuOutputViewMacTest, EveryCharacterTakesAColumnOfItsOwn) {
  MuLayoutMac root(nullptr, "root", 0);
  root.setStyle(plat::Markup::Style());
  MuOutputViewMac* view =
      dynamic_cast<MuOutputViewMac*>(MuOutputView::create(&root, "output", nullptr));
  ASSERT_NE(view, nullptr);
  NSTextView* text = view->getTextView();
  NSLayoutManager* layout = [text layoutManager];
  for (const char* line : {"fi", "fl", "ff", "ffi", "ffl", "installer: copied files to /Library"}) {
    const std::string same(strlen(line), 'x');
    view->setText(same.c_str());
    const CGFloat width = NSWidth([layout usedRectForTextContainer:[text textContainer]]);
    view->setText(line);
    EXPECT_EQ([layout numberOfGlyphs], strlen(line)) << line;
    EXPECT_EQ(NSWidth([layout usedRectForTextContainer:[text textContainer]]), width) << line;
  }
}

}  // namespace
}  // namespace mui
