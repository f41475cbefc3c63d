// mui::MuPagerMac: the Cocoa pager. Style 0 shows the pages as the tabs of
// a tab view, whose user choice of a tab selects the page (NotifyChanged);
// every other style shows the current page alone as the content of a
// borderless, untitled box (the wizard's pages). Every page gets the size
// of the pager's content area. Objective-C++; main thread.
#pragma once

#import <AppKit/NSBox.h>
#import <AppKit/NSTabView.h>

#include "tqcore/uilibs/mui/MuPager.h"
#include "tqcore/uilibs/ui/mac/BridgePtr.h"
#include "tqcore/uilibs/ui/mac/RetainPtr.h"

namespace mui {
class MuPagerMac;
}

// The tab view of a tabbed pager, its own delegate: a tab the user selects
// reaches the pager while cxx is set.
@interface PagerTabbedOC : NSTabView {
@public
  mui::MuPagerMac* cxx;  // not owned; cleared by the pager
}
@end

namespace mui {

class MuPagerMac : public MuPager {
public:
  MuPagerMac(MuContainer* parent, const char* id, int style);
  // Deletes the pages while the views still exist, then lets the view go.
  ~MuPagerMac() override;

  // The muPagerFactory creator.
  static MuPager* create(MuContainer* parent, const char* id, int style);

  // The page's view becomes a new tab, or shows in the box when it is the
  // current page.
  void addChild(MuElement* element) override;
  // The page's tab or view goes, then the page; the current page shows.
  void removeChild(MuElement* element) override;
  // The base's, then every page gets the size of the content area.
  void layoutChildren() override;
  // The largest page's, plus the tab view's border and tab row.
  int getPreferredWidth(int height) const override;
  int getPreferredHeight(int width) const override;
  // The tab's label becomes the page's title.
  void pageTitleChanged(int index) override;
  // Selects the tab, or puts the current page's view in the box.
  void selectTab(int index) override;

  // The tab view's report of a tab the user picked; ignored while the
  // program itself adds, removes or selects a tab.
  void tabSelected(int index);

  // Nil for the style without it.
  NSTabView* getTabView() const { return tabView.get(); }
  NSBox* getBox() const { return box.get(); }

private:
  // The space the tab view (or the box) takes around the pages.
  NSSize chrome() const;

  ui::BridgePtr<PagerTabbedOC> tabView;  // nil for the style without it
  ui::RetainPtr<NSBox> box;               // nil for the tabbed style
  bool adding = false;
};

}  // namespace mui
