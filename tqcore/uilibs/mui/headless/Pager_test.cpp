// The pager on the headless back-end: pages, the current page, titles,
// automation's "select" and the layout with and without tabs.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "tqcore/uilibs/mui/MuButton.h"
#include "tqcore/uilibs/mui/MuLayout.h"
#include "tqcore/uilibs/mui/MuPager.h"
#include "tqcore/uilibs/mui/MuiCommands.h"
#include "tqcore/uilibs/mui/headless/HeadlessDump.h"
#include "tqcore/uilibs/mui/headless/MuPagerHeadless.h"
#include "tqcore/uilibs/mui/headless/testdata/TestTree.h"

namespace mui {
namespace {

// A visible dialog holds a pager of three vertical pages, observed by recorder. Created with 1,
// this pager has no tab row (child origin y is 0), unlike the pager created with 0 in
// TabsTakeARowAboveThePages.
class Pager : public ::testing::Test {
protected:
  Pager() {
    dialog->setVisible(true);
    pager = MuPager::create(dialog.get(), "pager", 1);
    for (const char* id : {"one", "two", "three"}) {
      pages.push_back(MuLayout::create(pager, id, MuLayout::Vertical));
    }
    pager->setObserver(&recorder, true);
  }
  // Members are destroyed in reverse order, so recorder goes before the dialog and pager.
  // Unregistering here keeps the pager from keeping a dangling observer.
  ~Pager() override { pager->setObserver(&recorder, false); }

  // Which pages are shown, as "100" for the first.
  std::string shown() const {
    std::string flags;
    for (MuElement* page : pages) flags += page->isShown() ? "1" : "0";
    return flags;
  }

  // Order matters: ppmm comes before the toolkit so its metrics are the design values, and the
  // toolkit comes before the dialog, which is made through its creators.
  test::PpmmSetting ppmm{8};
  test::HeadlessToolkit toolkit;
  std::unique_ptr<MuDialog> dialog = toolkit.dialog();
  MuPager* pager = nullptr;
  std::vector<MuElement*> pages;
  test::NotificationLog recorder;
};

// Titles are listed as "index:title" lines in page order, with untitled pages left empty and
// newlines escaped. A title set on something that is not a page is ignored. In the dump, 16,16 and
// 368,268 are the 400 × 300 dialog less a 16-pixel dialog margin on each side, followed by the
// current page, 2.
TEST_F(Pager, ShowsOnlyTheCurrentPageAndListsTitles) {
  EXPECT_EQ(pager->getCurrent(), 0);
  EXPECT_EQ(shown(), "100");
  EXPECT_EQ(pager->getChild(-1), pages[2]);
  EXPECT_EQ(pager->getChild(3), nullptr);
  EXPECT_EQ(pager->getChild(-4), nullptr);

  pager->setPageTitle(pages[0], "Welcome");
  pager->setPageTitle(pages[2], "Done\nreally");
  pager->setPageTitle(dialog.get(), "not a page");
  EXPECT_STREQ(pager->getItemsText().str(), "0:Welcome\n1:\n2:Done\\nreally\n");

  pager->setPage(2);
  EXPECT_EQ(shown(), "001");
  EXPECT_EQ(static_cast<MuPagerHeadless*>(pager)->getSelectedTab(), 2);
  // Indices 3 and -1 fall outside the pages, so both calls are ignored and page 2 stays current.
  pager->setPage(3);
  pager->setPage(-1);
  EXPECT_EQ(pager->getCurrent(), 2);
  EXPECT_TRUE(recorder.take().empty()) << "setPage notifies nothing";

  std::string state = pager->getStateText().str();
  EXPECT_NE(state.find("element Pager\npage 2\n"), std::string::npos) << state;
  EXPECT_NE(headlessDumpTree(*pager).find("pager pager pos 16,16 size 368,268 shown 1 enabled 1 2\n"),
            std::string::npos)
      << headlessDumpTree(*pager);
}

// Removing a page before the current one lowers the current index (2 to 1), so the same page stays
// shown. Removing the current last page falls back to index 0 and shows it. An empty pager reports
// 0.
TEST_F(Pager, RemovingAPageMovesTheCurrentOneBack) {
  pager->setPage(2);
  pager->remove(pages[1]);
  EXPECT_EQ(pager->getCurrent(), 1);
  EXPECT_TRUE(pages[2]->isShown()) << "the same page stays current";
  pager->remove(pages[2]);
  EXPECT_EQ(pager->getCurrent(), 0);
  EXPECT_TRUE(pages[0]->isShown()) << "the new current page shows at once";
  pager->remove(pages[0]);
  EXPECT_EQ(pager->getCurrent(), 0);
  EXPECT_EQ(pager->getChildCount(), 0);
}

TEST_F(Pager, RemovingAPageAfterTheCurrentOneKeepsIt) {
  pager->setPage(1);
  pager->remove(pages[2]);
  EXPECT_EQ(pager->getCurrent(), 1);
  // Clearing every page resets the current index to 0.
  pager->deleteChildren();
  EXPECT_EQ(pager->getCurrent(), 0);
  EXPECT_EQ(pager->getChildCount(), 0);
}

// select is accepted only for a plain decimal index of an existing page. Out-of-range,
// non-numeric, empty, null, negative, suffixed, space-led and overflowing arguments are answered 0
// and leave page 2 current. A success notifies "pager:0", and click is not a pager command.
TEST_F(Pager, SelectCommandShowsOnlyPagesThatExist) {
  struct Case {
    const char* command;
    const char* argument;
    int answer;
    int current;
  } cases[] = {
      {"select", "2", 1, 2},  {"select", "7", 0, 2},   {"select", "x", 0, 2},
      {"select", "", 0, 2},   {"select", nullptr, 0, 2}, {"select", "-1", 0, 2},
      {"select", "1x", 0, 2}, {"select", " 1", 0, 2},  {"select", "99999999999999999999", 0, 2},
      {"click", "1", 0, 2},   {"select", "0", 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.command) + " " + (c.argument ? c.argument : "(null)"));
    EXPECT_EQ(pager->performCommand(c.command, c.argument), c.answer);
    EXPECT_EQ(pager->getCurrent(), c.current);
    std::vector<std::string> expected;
    if (c.answer) expected.push_back("pager:0");
    EXPECT_EQ(recorder.take(), expected);
  }
  EXPECT_EQ(shown(), "100");

  // A disabled pager and a locked pager both refuse select, so page 0 stays current.
  pager->setEnabled(false);
  EXPECT_EQ(pager->performCommand("select", "1"), 0);
  pager->setEnabled(true);
  pager->setLocked(true);
  EXPECT_EQ(pager->performCommand("select", "1"), 0);
  EXPECT_EQ(pager->getCurrent(), 0);
}

// A page that was replaced keeps its place and its name in the pager, as the
// wizard's retired pages do: a path reaches the page on screen, and the
// first of the same-named pages while none of them shows.
TEST_F(Pager, PathsReachTheShownOneOfSameNamedPages) {
  // Page 1 gets a "next" button. A second page named "two" is then added at index 3 with its own
  // "next". When page 0 or 2 is shown, neither "two" shows, and paths reach pages[1], the first of
  // them.
  MuElement* retired = MuButton::create(static_cast<MuContainer*>(pages[1]), "next", "Next", 0, 0);
  MuLayout* again = MuLayout::create(pager, "two", MuLayout::Vertical);
  MuElement* current = MuButton::create(again, "next", "Next", 0, 0);
  struct Case {
    int page;
    MuElement* page2;
    MuElement* next;
  } cases[] = {
      {1, pages[1], retired},
      {3, again, current},
      {0, pages[1], retired},
      {2, pages[1], retired},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("page " + std::to_string(c.page));
    pager->setPage(c.page);
    EXPECT_EQ(dialog->findByPath("pager.two"), c.page2);
    EXPECT_EQ(dialog->findByPath("pager.two.next"), c.next);
    // findMuiTarget takes a path that starts at the dialog's id, "dlg".
    EXPECT_EQ(findMuiTarget("dlg.pager.two.next"), c.next);
  }
  // An element both pages hide is still the shown page's.
  retired->setVisible(false);
  current->setVisible(false);
  pager->setPage(3);
  EXPECT_EQ(dialog->findByPath("pager.two.next"), current);
  EXPECT_EQ(findMuiTarget("dlg.pager.two.next"), current);
  retired->setVisible(true);
  current->setVisible(true);
  // Automation drives the shown page's button.
  EXPECT_EQ(runMuiCommand("click dlg.pager.two.next"), "1\n\n");
  EXPECT_EQ(recorder.take(), std::vector<std::string>{"next:1"});
  // The state of the page the path reaches starts with "shown 1", so it is the page on screen.
  EXPECT_EQ(runMuiCommand("state dlg.pager.two").find("shown 1\n"), 0u);
}

// pageSelected is the tab-pick path: unlike setPage it notifies "pager:0". An index past the last
// page and removing a child that is not a page both fail assertions.
TEST_F(Pager, PickedTabShowsAndNotifies) {
  pager->pageSelected(1);
  EXPECT_EQ(shown(), "010");
  EXPECT_EQ(recorder.take(), std::vector<std::string>{"pager:0"});
  EXPECT_DEATH(pager->pageSelected(3), "isValid\\(i\\)");
  EXPECT_DEATH(pager->remove(dialog.get()), "i != pages.end\\(\\)");
}

// A pager created with 0 sets its pages below a tab row. Sized 300 × 200, each page sits at 0,0
// from the child origin with a height of 200 − TabRowHeight = 176. The preferred height is the
// tallest page's preferred height plus that row.
TEST_F(Pager, TabsTakeARowAboveThePages) {
  std::unique_ptr<MuDialog> tabbed = toolkit.dialog("tabs", Size{400, 300});
  MuPager* tabs = MuPager::create(tabbed.get(), "tabs", 0);
  MuElement* small = test::addLeaf(tabs, "small");
  MuElement* large = MuLayout::create(tabs, "large", MuLayout::Vertical);
  MuLayout::create(static_cast<MuContainer*>(large), "inner", MuLayout::Vertical);
  EXPECT_EQ(tabs->getChildOrigin().y, MuPagerHeadless::TabRowHeight);
  tabs->setSize(Size{300, 200});
  for (MuElement* page : {small, large}) {
    EXPECT_EQ(page->getPosition().x, 0);
    EXPECT_EQ(page->getPosition().y, 0);
    EXPECT_EQ(page->getSize().width, 300);
    EXPECT_EQ(page->getSize().height, 176);
  }
  int largest = std::max(small->getPreferredHeight(300), large->getPreferredHeight(300));
  EXPECT_EQ(tabs->getPreferredHeight(300), largest + MuPagerHeadless::TabRowHeight);
  EXPECT_EQ(pager->getChildOrigin().y, 0) << "no tab row without tabs";
}

}  // namespace
}  // namespace mui
