// mui::MuPagerHeadless: the pager of the headless back-end. Every page sits
// at the child origin with the pager's size; style 0 draws a tab row of 24
// px above the pages, so its child origin is (0, 24) and the pages are that
// much shorter. It prefers the size of its largest page (plus the tab row)
// and lays out again whenever a page comes or goes, so that the current
// page shows at once.
#pragma once

#include "tqcore/uilibs/mui/MuPager.h"

namespace mui {

class MuPagerHeadless : public MuPager {
public:
  static constexpr int TabRowHeight = 24;

  MuPagerHeadless(MuContainer* parent, const char* id, int style);

  // The pager's own, then lays out.
  void addChild(MuElement* element) override;
  void removeChild(MuElement* element) override;
  // Shows the current page only and gives every page the room below the
  // tab row.
  void layoutChildren() override;
  // (0, 24) with tabs, else (0, 0).
  Point getChildOrigin() const override;
  int getPreferredWidth(int height) const override;
  int getPreferredHeight(int width) const override;
  void selectTab(int index) override { selectedTab = index; }

  // The index last given to selectTab, -1 before any.
  int getSelectedTab() const { return selectedTab; }

private:
  int tabRow() const { return getPagerStyle() == 0 ? TabRowHeight : 0; }

  int selectedTab = -1;
};

}  // namespace mui
