#import <AppKit/NSBox.h>
#import <AppKit/NSTabView.h>
#import <AppKit/NSTabViewItem.h>

#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

#include "gnustep/AppKitCompat.h"
#include "testsupport/GuiApp.h"
#include "testsupport/gui/GuiTest.h"
#include "tqcore/base/os/AutoreleasePool.h"
#include "tqcore/uilibs/mui/MuLayout.h"
#include "tqcore/uilibs/mui/mac/MuCommonMac.h"
#include "tqcore/uilibs/mui/mac/MuPagerMac.h"
#include "tqcore/uilibs/mui/mac/MuiMac.h"
#include "tqcore/uilibs/mui/mac/testdata/MacElementTest.h"
#include "tqcore/uilibs/ui/mac/FlippedViews.h"

namespace mui {
namespace {

struct Notes : MuObserver {
  void notify(MuElement* source, uint32_t code) override { seen.push_back({source, code}); }
  std::vector<std::pair<MuElement*, uint32_t>> seen;
};

class MuPagerMacTest : public MacWindowRootTest {
protected:
  MuPagerMac* pager(int style) {
    MuPager* made = MuPager::create(root.get(), "pager", style);
    [content addSubview:MuCommonMac::getView(made, true)];
    made->setPosition({10, 10});
    made->setSize({300, 200});
    made->setObserver(&notes, true);
    return static_cast<MuPagerMac*>(made);
  }

  // A page of a plain flipped view, as a layout back-end gives.
  static MuLayout* page(MuPager* pager, const char* id) {
    MuLayout* made = new MuLayout(pager, id, 0);
    NSView* view = [[[NSViewFlipped alloc] initWithFrame:NSMakeRect(0, 0, 1, 1)] autorelease];
    made->setCommon(std::unique_ptr<MuCommon>(new MuCommonMac(made, view, {}, {})));
    pager->addChild(made);
    return made;
  }

  static NSView* viewOf(MuElement* e) { return MuCommonMac::getView(e, true); }

  Notes notes;
};

TEST_F(MuPagerMacTest, TabsAreAddedQuietlyAndTheUsersChoiceIsReported) {
  MuPagerMac* p = pager(0);
  NSTabView* tabs = p->getTabView();
  ASSERT_NE(tabs, nil);
  EXPECT_EQ(p->getBox(), nil);
  MuLayout* one = page(p, "one");
  MuLayout* two = page(p, "two");
  MuLayout* three = page(p, "three");
  EXPECT_TRUE(notes.seen.empty()) << "adding pages reports nothing";
  ASSERT_EQ([tabs numberOfTabViewItems], 3);
  EXPECT_STREQ([[[tabs tabViewItemAtIndex:1] identifier] UTF8String], "two");
  EXPECT_EQ([[tabs tabViewItemAtIndex:1] view], viewOf(two));
  EXPECT_EQ([tabs indexOfTabViewItem:[tabs selectedTabViewItem]], 0);
  EXPECT_STREQ(p->getTypeName(), "pager");
  EXPECT_EQ(p->getChildOrigin(), (Point{0, 0}));

  p->setPageTitle(one, "One");
  p->setPageTitle(two, "Two");
  p->setPageTitle(three, "Three");
  EXPECT_STREQ([[[tabs tabViewItemAtIndex:2] label] UTF8String], "Three");

  // Shown by the program: the tab follows, nothing is reported.
  p->setPage(2);
  EXPECT_EQ([tabs indexOfTabViewItem:[tabs selectedTabViewItem]], 2);
  EXPECT_TRUE(notes.seen.empty());
  NSRect room = [tabs contentRect];
  EXPECT_EQ(three->getSize(), (Size{int(room.size.width), int(room.size.height)}));
  EXPECT_EQ(p->getPreferredHeight(-1),
            one->getPreferredHeight(-1) + int(200 - room.size.height));

  // A click on the first tab selects its page and reports code 0.
  [content display];
  NSPoint hit = NSZeroPoint;
  bool found = false;
  for (int y = 0; y < 40 && !found; y++) {
    for (int x = 0; x < 300 && !found; x++) {
      NSPoint point = NSMakePoint(x, [tabs isFlipped] ? y : NSHeight([tabs bounds]) - y);
      if ([tabs tabViewItemAtPoint:point] == [tabs tabViewItemAtIndex:0]) {
        hit = [tabs convertPoint:point toView:content];
        found = true;
      }
    }
  }
  ASSERT_TRUE(found);
  testsupport::postEvent(testsupport::mouseEvent(window->get(), NSLeftMouseUp, hit.x, hit.y));
  testsupport::sendEvent(testsupport::mouseEvent(window->get(), NSLeftMouseDown, hit.x, hit.y));
  testsupport::serveEventsUntil([&] { return !notes.seen.empty(); }, 5);
  ASSERT_EQ(notes.seen.size(), 1u);
  EXPECT_EQ(notes.seen[0], std::make_pair(static_cast<MuElement*>(p), uint32_t(0)));
  EXPECT_EQ(p->getCurrent(), 0);
  EXPECT_TRUE(one->isVisible());
  EXPECT_FALSE(three->isVisible());

  // Removing a page reports nothing and leaves the tabs in step.
  notes.seen.clear();
  p->setPage(1);
  p->removeChild(two);
  EXPECT_TRUE(notes.seen.empty());
  ASSERT_EQ([tabs numberOfTabViewItems], 2);
  EXPECT_EQ(p->getCurrent(), 0);
  EXPECT_EQ([tabs indexOfTabViewItem:[tabs selectedTabViewItem]], 0);
  EXPECT_STREQ([[[tabs tabViewItemAtIndex:1] identifier] UTF8String], "three");
}

// The tab view is its own delegate and may outlive the pager (a superview
// or a pool still holding it): a late report of a tab then reaches nothing.
TEST_F(MuPagerMacTest, ATabViewOutlivingItsPagerReportsToNobody) {
  MuPagerMac* p = pager(0);
  page(p, "one");
  page(p, "two");
  PagerTabbedOC* tabs = static_cast<PagerTabbedOC*>([p->getTabView() retain]);
  [tabs tabView:tabs didSelectTabViewItem:[tabs tabViewItemAtIndex:1]];
  EXPECT_EQ(notes.seen.size(), 1u);
  root->removeChild(p);  // deletes the pager
  notes.seen.clear();
  [tabs tabView:tabs didSelectTabViewItem:nil];
  EXPECT_TRUE(notes.seen.empty());
  [tabs release];
}

TEST_F(MuPagerMacTest, ABoxPagerHoldsOnlyTheCurrentPage) {
  MuPagerMac* p = pager(1);
  NSBox* box = p->getBox();
  ASSERT_NE(box, nil);
  EXPECT_EQ(p->getTabView(), nil);
  EXPECT_EQ([box titlePosition], NSNoTitle);
  EXPECT_EQ([box borderType], NSNoBorder);
  MuLayout* one = page(p, "one");
  MuLayout* two = page(p, "two");
  MuLayout* three = page(p, "three");
  EXPECT_EQ([box contentView], viewOf(one));
  EXPECT_EQ([viewOf(two) superview], nil);
  EXPECT_EQ(two->getSize(), (Size{300, 200}));

  p->setPage(2);
  EXPECT_EQ([box contentView], viewOf(three));
  EXPECT_EQ([viewOf(one) superview], nil);
  EXPECT_EQ([[box subviews] count], 1u);
  p->setPageTitle(three, "Three");
  EXPECT_STREQ(p->getPageTitle(2), "Three");

  // The current page going shows the one before it.
  p->removeChild(three);
  EXPECT_EQ(p->getCurrent(), 1);
  EXPECT_EQ([box contentView], viewOf(two));
  EXPECT_TRUE(notes.seen.empty());
  EXPECT_EQ(MuCommonMac::findElement(root.get(), viewOf(two)), two);
}

}  // namespace
}  // namespace mui
