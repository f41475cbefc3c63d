// mui::MuPager: titled pages of which exactly one is shown; the wizard
// switches its pages with it. The back-end shows tabs (style 0) or a plain
// box (any other style) and reports the user's choice of a tab with
// pageSelected.
//
//   MuPager* pager = MuPager::create(dialog, "pager", 1);
//   MuLayout* page = MuLayout::create(pager, "welcome", MuLayout::Vertical);
//   pager->setPageTitle(page, "Welcome");
//   pager->setPage(0);
#pragma once

#include <memory>
#include <vector>

#include "tqcore/base/plat/String.h"
#include "tqcore/uilibs/mui/MuContainer.h"

namespace mui {

class MuPager : public MuContainer {
public:
  // One page: the element (owned) and its title (null until set).
  struct Page {
    std::unique_ptr<MuElement> element;
    plat::String title;
  };

  MuPager(MuContainer* parent, const char* id, int style);
  // Deletes the pages from the last to the first.
  ~MuPager() override;

  // The generic create function ("muPagerFactory"); adds the pager to parent.
  static MuPager* create(MuContainer* parent, const char* id, int style);

  // The page element at index; a negative index counts from the end (-1 the
  // last); null out of range.
  MuElement* getChild(int index) const override;
  int getChildCount() const override;
  // Appends a page without title; null is the fatal assertion "element".
  void addChild(MuElement* element) override;
  // element must be a page (fatal assertion "i != pages.end()"). Removing
  // the current page or one before it moves current back by one, never
  // below 0. The element and its title are deleted.
  void removeChild(MuElement* element) override;
  // Shows the page at current and hides every other one.
  void layoutChildren() override;
  // From the last page to the first; current becomes 0.
  void deleteChildren() override;
  // "pager".
  const char* getTypeName() const override;
  // The base lines, then "element Pager" and "page %d" with current.
  plat::String getStateText() const override;
  // One line "%d:%s\n" per page with its index and title (empty when it
  // has none; line breaks escaped).
  plat::String getItemsText() const override;
  // "select" with a decimal page index on an enabled, unlocked pager: shows
  // that page, notifies code 0 and answers 1. A missing, malformed or out
  // of range index answers 0 and changes nothing, as does anything else.
  int performCommand(const char* command, const char* argument) override;

  // The back-end updates the tab of the page at index; nothing here.
  virtual void pageTitleChanged(int index);
  // The back-end shows the tab (or the box content) of the page at index;
  // nothing here.
  virtual void selectTab(int index);

  // Shows the page at index without notifying; an index out of range is
  // ignored.
  void setPage(int index);
  // Gives element's page a copy of title (null allowed) and tells the
  // back-end; nothing happens when element is no page.
  void setPageTitle(MuElement* element, const char* title);
  // The back-end's report of a tab the user picked: shows it and notifies
  // code 0. An invalid index is the fatal assertion "isValid(i)".
  void pageSelected(int index);

  int getPagerStyle() const { return style; }
  int getCurrent() const { return current; }
  // The title of the page at index, or null (also out of range).
  const char* getPageTitle(int index) const;
  bool isValid(int index) const { return index >= 0 && index < int(pages.size()); }

private:
  // Makes index current and shows it.
  void showPage(int index);

  int style;
  std::vector<Page> pages;
  int current = 0;
};

}  // namespace mui
