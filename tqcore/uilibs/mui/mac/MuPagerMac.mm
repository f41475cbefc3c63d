#include "tqcore/uilibs/mui/mac/MuPagerMac.h"

#import <AppKit/NSTabViewItem.h>

#include <algorithm>
#include <cmath>
#include <memory>

#include "gnustep/AppKitCompat.h"
#include "tqcore/base/os/NSUtil.h"
#include "tqcore/base/plat/AssertionFail.h"
#include "tqcore/uilibs/mui/mac/MuCommonMac.h"
#include "tqcore/uilibs/ui/mac/FlippedViews.h"

@implementation PagerTabbedOC

- (void)tabView:(NSTabView*)view didSelectTabViewItem:(NSTabViewItem*)item {
  if (!cxx) return;
  cxx->tabSelected(int([view indexOfTabViewItem:item]));
}

@end

namespace mui {

namespace {

// Sets a flag for its life: the program, not the user, changes the tabs.
class FlagScope {
public:
  explicit FlagScope(bool& flag) : flag(flag), old(flag) { flag = true; }
  ~FlagScope() { flag = old; }

private:
  bool& flag;
  bool old;
};

}  // namespace

MuPagerMac::MuPagerMac(MuContainer* parent, const char* id, int style)
    : MuPager(parent, id, style) {
  NSView* view = nil;
  if (style == 0) {
    tabView = ui::BridgePtr<PagerTabbedOC>(
        [[PagerTabbedOC alloc] initWithFrame:NSMakeRect(0, 0, 1, 1)], this);
    [tabView.get() setDelegate:tabView.get()];
    view = tabView.get();
  } else {
    box.resetAdopting([[NSBoxFlipped alloc] initWithFrame:NSMakeRect(0, 0, 1, 1)]);
    [box.get() setTitlePosition:NSNoTitle];
    [box.get() setBorderType:NSNoBorder];
    [box.get() setContentViewMargins:NSMakeSize(0, 0)];
    view = box.get();
  }
  setCommon(std::unique_ptr<MuCommon>(new MuCommonMac(this, view, {}, {})));
}

MuPagerMac::~MuPagerMac() {
  tabView.cut();
  [tabView.get() setDelegate:nil];
  // The pages' views go while the pager's view still holds them; then the
  // members release the view.
  deleteChildren();
}

MuPager* MuPagerMac::create(MuContainer* parent, const char* id, int style) {
  return new MuPagerMac(parent, id, style);
}

void MuPagerMac::addChild(MuElement* element) {
  MuPager::addChild(element);
  NSView* page = MuCommonMac::getView(element, true);
  if (tabView) {
    NSTabViewItem* item = [[[NSTabViewItem alloc]
        initWithIdentifier:os::nsStringFromUtf8(element->getId() ? element->getId() : "")]
        autorelease];
    [item setView:page];
    FlagScope quiet(adding);
    [tabView.get() addTabViewItem:item];
  } else {
    selectTab(getCurrent());
  }
  layoutChildren();
}

void MuPagerMac::removeChild(MuElement* element) {
  int i = 0;
  while (i < getChildCount() && getChild(i) != element) i++;
  PLAT_ASSERT(isValid(i));
  {
    FlagScope quiet(adding);
    if (tabView)
      [tabView.get() removeTabViewItem:[tabView.get() tabViewItemAtIndex:i]];
    else
      [MuCommonMac::getView(element, true) removeFromSuperview];
  }
  MuPager::removeChild(element);
  if (getChildCount() > 0) selectTab(getCurrent());
  layoutChildren();
}

void MuPagerMac::layoutChildren() {
  MuPager::layoutChildren();
  NSSize room = [(tabView ? static_cast<NSView*>(tabView.get()) : box.get()) frame].size;
  NSSize around = chrome();
  Size size{std::max(0, int(room.width - around.width)),
            std::max(0, int(room.height - around.height))};
  for (int i = 0; i < getChildCount(); i++) getChild(i)->setSize(size);
}

NSSize MuPagerMac::chrome() const {
  if (!tabView) return NSMakeSize(0, 0);
  NSRect frame = [tabView.get() frame];
  NSRect content = [tabView.get() contentRect];
  return NSMakeSize(std::max(0.0, double(frame.size.width - content.size.width)),
                    std::max(0.0, double(frame.size.height - content.size.height)));
}

int MuPagerMac::getPreferredWidth(int height) const {
  NSSize around = chrome();
  int across = height < 0 ? -1 : std::max(0, height - int(std::ceil(around.height)));
  int width = 0;
  for (int i = 0; i < getChildCount(); i++)
    width = std::max(width, getChild(i)->getPreferredWidth(across));
  return width + int(std::ceil(around.width));
}

int MuPagerMac::getPreferredHeight(int width) const {
  NSSize around = chrome();
  int across = width < 0 ? -1 : std::max(0, width - int(std::ceil(around.width)));
  int height = 0;
  for (int i = 0; i < getChildCount(); i++)
    height = std::max(height, getChild(i)->getPreferredHeight(across));
  return height + int(std::ceil(around.height));
}

void MuPagerMac::pageTitleChanged(int index) {
  if (!tabView || !isValid(index)) return;
  const char* title = getPageTitle(index);
  [[tabView.get() tabViewItemAtIndex:index] setLabel:os::nsStringFromUtf8(title ? title : "")];
}

void MuPagerMac::selectTab(int index) {
  if (!isValid(index)) return;
  if (tabView) {
    FlagScope quiet(adding);
    [tabView.get() selectTabViewItemAtIndex:index];
  } else {
    [box.get() setContentView:MuCommonMac::getView(getChild(index), true)];
  }
}

void MuPagerMac::tabSelected(int index) {
  if (adding || !isValid(index)) return;
  pageSelected(index);
}

}  // namespace mui
