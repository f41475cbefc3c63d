#import <AppKit/NSLayoutManager.h>
#import <AppKit/NSTextContainer.h>
#import <AppKit/NSTextStorage.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "gnustep/AppKitCompat.h"
#include "testsupport/GuiApp.h"
#include "testsupport/gui/GuiTest.h"
#include "tqcore/base/os/AutoreleasePool.h"
#include "tqcore/uilibs/mui/MuLayout.h"
#include "tqcore/uilibs/mui/mac/MuCommonMac.h"
#include "tqcore/uilibs/mui/mac/MuTextMac.h"
#include "tqcore/uilibs/mui/mac/MuiMac.h"
#include "tqcore/uilibs/mui/mac/testdata/MacElementTest.h"
#include "tqcore/uilibs/ui/mac/FlippedViews.h"
#include "tqcore/uilibs/ui/mac/SysColorsMac.h"

namespace mui {
namespace {

struct Links : plat::Markup::LinkCallback {
  bool linkClicked(const char* url) override {
    clicked.push_back(url);
    return true;
  }
  std::vector<std::string> clicked;
};

class MuTextMacTest : public MacWindowRootTest {
protected:
  MuTextMac* text(const char* markup, uint32_t flags, plat::Markup::LinkCallback* handler) {
    MuText* made = MuText::create(root.get(), nullptr, markup, handler, flags);
    [content addSubview:MuCommonMac::getView(made, true)];
    return static_cast<MuTextMac*>(made);
  }

};

TEST_F(MuTextMacTest, SelectableOnlyWithFlagsOrLinks) {
  struct Case {
    const char* markup;
    uint32_t flags;
    bool selectable;
  } cases[] = {
      {"<div>plain words</div>", 0, false},
      {"<div>plain words</div>", 1, true},
      {"<div>see <a href=\"x\">here</a></div>", 0, true},
      {"", 0, false},
  };
  for (const Case& c : cases) {
    MuTextMac* t = text(c.markup, c.flags, nullptr);
    EXPECT_EQ(bool([t->getTextView() isSelectable]), c.selectable) << c.markup;
    EXPECT_FALSE([t->getTextView() isEditable]);
    EXPECT_STREQ(t->getTypeName(), "text");
  }

  // A link set later makes the view selectable, and one taken away not.
  MuTextMac* t = text("<div>plain</div>", 0, nullptr);
  t->setText("<div><a href=\"y\">link</a> at the start</div>");
  EXPECT_TRUE([t->getTextView() isSelectable]);
  ASSERT_EQ(t->getLinks().size(), 1u);
  t->setText("<div>plain again</div>");
  EXPECT_FALSE([t->getTextView() isSelectable]);

  // The constructor's text is shown as it is, not read as markup.
  MuTextMac literal(root.get(), "lit", "<b>a & b</b>", nullptr, 0);
  EXPECT_STREQ([[[literal.getTextView() textStorage] string] UTF8String], "<b>a & b</b>");
  EXPECT_TRUE(literal.getLinks().empty());
}

TEST_F(MuTextMacTest, AClickOnTheLinkReachesTheHandler) {
  Links links;
  MuTextMac* t = text("<div>Read <a href=\"x\">the terms</a> first</div>", 0, &links);
  t->setPosition({20, 30});
  t->setSize({300, t->getPreferredHeight(300)});
  EXPECT_GT(t->getPreferredWidth(-1), 0);
  [content display];

  // The middle of the link's glyphs, in the content view's top-down
  // coordinates.
  NSTextView* view = t->getTextView();
  NSString* shown = [[view textStorage] string];
  // The link's words are joined by a no-break space (U+00A0).
  NSRange linkChars = [shown rangeOfString:[NSString stringWithUTF8String:"the\u00a0terms"]];
  ASSERT_NE(linkChars.location, NSUInteger(NSNotFound));
  NSLayoutManager* layout = [view layoutManager];
  NSRange glyphs = [layout glyphRangeForCharacterRange:linkChars actualCharacterRange:nullptr];
  NSRect box = [layout boundingRectForGlyphRange:glyphs inTextContainer:[view textContainer]];
  NSPoint origin = [view textContainerOrigin];
  NSPoint inView = NSMakePoint(NSMidX(box) + origin.x, NSMidY(box) + origin.y);
  NSPoint inContent = [view convertPoint:inView toView:content];

  testsupport::postEvent(
      testsupport::mouseEvent(window->get(), NSLeftMouseUp, inContent.x, inContent.y));
  testsupport::sendEvent(
      testsupport::mouseEvent(window->get(), NSLeftMouseDown, inContent.x, inContent.y));
  testsupport::serveEventsUntil([&] { return !links.clicked.empty(); }, 5);
  ASSERT_EQ(links.clicked.size(), 1u);
  EXPECT_EQ(links.clicked[0], "x");

  // Outside the link nothing is reported.
  testsupport::postEvent(testsupport::mouseEvent(window->get(), NSLeftMouseUp, 22, 32));
  testsupport::sendEvent(testsupport::mouseEvent(window->get(), NSLeftMouseDown, 22, 32));
  testsupport::serveEventsFor(0.2);
  EXPECT_EQ(links.clicked.size(), 1u);
}

TEST_F(MuTextMacTest, ABackgroundOfTheStyleFillsTheView) {
  MuTextMac* t = text("<div>on colour</div>", 0, nullptr);
  EXPECT_FALSE([t->getTextView() drawsBackground]);
  t->setBackground("#00ff00");
  EXPECT_TRUE([t->getTextView() drawsBackground]);
  plat::Color c = ui::getRGB([t->getTextView() backgroundColor]);
  EXPECT_EQ(c.green, 255);
  EXPECT_EQ(c.red, 0);
}

}  // namespace
}  // namespace mui
