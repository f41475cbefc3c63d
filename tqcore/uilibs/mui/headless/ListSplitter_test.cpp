// The list and the splitter on the headless back-end: the list's model,
// items text, selection and automation; the splitter's layout, drags and
// hidden panes.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "tqcore/uilibs/mui/MuLayout.h"
#include "tqcore/uilibs/mui/headless/HeadlessDump.h"
#include "tqcore/uilibs/mui/headless/MuListHeadless.h"
#include "tqcore/uilibs/mui/headless/MuSplitterHeadless.h"
#include "tqcore/uilibs/mui/headless/testdata/TestTree.h"

namespace mui {
namespace {

// Only NotifyChanged is counted, so other notification codes leave the tallies alone.
class Counter : public MuObserver {
public:
  void notify(MuElement*, uint32_t code) override {
    if (code == NotifyChanged) changes++;
  }
  int changes = 0;
};

class ListTest : public ::testing::Test {
protected:
  // Every list test starts with a shown dialog and a list of two text columns, ids 1 and 2,
  // observed by counter.
  ListTest() {
    dialog->setVisible(true);
    list = MuList::create(dialog.get(), "list", 0, 0);
    list->addColumn(1, MuList::TextColumn, "A", -1);
    list->addColumn(2, MuList::TextColumn, "B", -1);
    list->setObserver(&counter, true);
  }

  test::PpmmSetting ppmm{8};
  test::HeadlessToolkit toolkit;
  std::unique_ptr<MuDialog> dialog = toolkit.dialog();
  MuList* list = nullptr;
  Counter counter;
};

TEST_F(ListTest, ItemsTextQuotesEveryCellAndEscapesLineBreaks) {
  EXPECT_STREQ("", list->getItemsText().str());
  list->insertRowWithTexts(-1, {"a", "b"});
  list->insertRowWithTexts(-1, {"c", ""});
  // Each row is its index and a colon, followed by its cells in quotes joined by "|". An empty
  // cell is still quoted.
  EXPECT_STREQ("0:\"a\"|\"b\"\n1:\"c\"|\"\"\n", list->getItemsText().str());
  // A cell cannot forge a line of its own.
  list->setCell(1, 2, "x\n2:\"y\\");
  // The newline becomes \n and the backslash is doubled, while the quote is kept as it is. The
  // whole cell therefore stays on row 1's line.
  EXPECT_STREQ("0:\"a\"|\"b\"\n1:\"c\"|\"x\\n2:\"y\\\\\"\n", list->getItemsText().str());
  // A row made before a column was added has no cell for it.
  list->addColumn(3, MuList::TextColumn, "C", 0);
  list->insertRowWithTexts(-1, {"d", "e", "f"});
  EXPECT_NE(std::string::npos,
            std::string(list->getItemsText().str()).find("\n2:\"d\"|\"e\"|\"f\"\n"));
  // findColumn maps a column id to its index, or -1 for an unknown id.
  EXPECT_EQ(2, list->findColumn(3));
  EXPECT_EQ(-1, list->findColumn(9));
}

TEST_F(ListTest, RowsInsertAndRemoveWithinRange) {
  for (int i = 0; i < 3; i++) list->insertRowWithTexts(-1, {std::to_string(i).c_str(), ""});
  // An index past the end appends, giving 4 rows; the new row's cells are empty.
  list->insertRow(10);
  ASSERT_EQ(4, list->getRowCount());
  EXPECT_STREQ("", list->getCell(3, 0));
  list->insertRowWithTexts(0, {"first", "x"});
  EXPECT_STREQ("first", list->getCell(0, 0));
  EXPECT_STREQ("0", list->getCell(1, 0));
  // With 5 rows, the indices -1 and 5 are both ignored.
  list->removeRow(-1);
  list->removeRow(5);
  EXPECT_EQ(5, list->getRowCount());
  list->removeRow(0);
  EXPECT_STREQ("0", list->getCell(0, 0));
  // A row out of range reads as nullptr.
  EXPECT_EQ(nullptr, list->getCell(9, 0));
  list->removeAllRows();
  EXPECT_EQ(0, list->getRowCount());
}

TEST_F(ListTest, SelectionOutOfRangeSelectsNoneWithoutNotification) {
  for (int i = 0; i < 3; i++) list->insertRowWithTexts(-1, {"r", "s"});
  list->setSelection(2);
  EXPECT_EQ(2, list->getSelection());
  // setSelection outside 0..2 selects none. The counter shows that setSelection never notifies.
  list->setSelection(3);
  EXPECT_EQ(-1, list->getSelection());
  list->setSelection(-5);
  EXPECT_EQ(-1, list->getSelection());
  EXPECT_EQ(0, counter.changes);
  list->setSelection(2);
  // The selection is not shifted with the rows. Index 2 no longer exists among the two rows left,
  // so the selection becomes -1.
  list->removeRow(0);
  EXPECT_EQ(-1, list->getSelection()) << "no row 2 is left";
  EXPECT_NE(std::string::npos,
            std::string(list->getStateText().str()).find("element List\nvalue -1\n"));
}

TEST_F(ListTest, SelectionSkipsRowsTheCallbackRefuses) {
  struct OddRowsOnly : MuList::RowCallback {
    // Only odd rows may be selected. getCellStyle returning false adds no style to any cell.
    bool canSelectRow(const MuList*, int row) override { return row % 2 == 1; }
    bool getCellStyle(const MuList*, int, uint32_t, plat::Markup::Style&) override {
      return false;
    }
  } oddRowsOnly;
  for (int i = 0; i < 3; i++) list->insertRowWithTexts(-1, {"r", "s"});
  list->setRowCallback(&oddRowsOnly);
  list->setSelection(1);
  EXPECT_EQ(1, list->getSelection());
  // A refused row clears the selection to -1 rather than keeping 1.
  list->setSelection(2);
  EXPECT_EQ(-1, list->getSelection());
  EXPECT_EQ(0, counter.changes);
  list->setRowCallback(nullptr);
}

TEST_F(ListTest, SelectCommandNeedsANumberAndAnEnabledList) {
  for (int i = 0; i < 3; i++) list->insertRowWithTexts(-1, {"r", "s"});
  struct Case {
    const char* command;
    const char* argument;
    int answer;
    int selection;
  } cases[] = {
      {"select", "1", 1, 1},  {"select", "abc", 0, 1}, {"select", "", 0, 1},
      {"select", nullptr, 0, 1}, {"click", "2", 0, 1},  {"select", "7", 1, -1},
      {"select", "+2", 1, 2}, {"select", "99999999999", 0, 2},
  };
  int changes = 0;
  // Each accepted command answers 1 and notifies once, so the running sum of answers must match
  // counter.changes. "7" is accepted but out of range, so it selects none. "+2" parses as 2, while
  // a number past the int range is refused.
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.command) + " " + (c.argument ? c.argument : "(null)"));
    EXPECT_EQ(c.answer, list->performCommand(c.command, c.argument));
    EXPECT_EQ(c.selection, list->getSelection());
    changes += c.answer;
    EXPECT_EQ(changes, counter.changes);
  }
  // Disabled, and later locked, the list refuses the command, and the selection stays 2.
  list->setEnabled(false);
  EXPECT_EQ(0, list->performCommand("select", "0"));
  EXPECT_EQ(2, list->getSelection());
  list->setEnabled(true);
  list->setLocked(true);
  EXPECT_EQ(0, list->performCommand("select", "0"));
}

TEST_F(ListTest, PrefersItsWidestCellsByOneLinePerRowPlusOne) {
  list->addColumn(3, MuList::ImageColumn, nullptr, 0);
  // With no rows the width is 8 plus the image column's 32, and the height is one line of 16.
  EXPECT_EQ(8 + 32, list->getPreferredWidth(-1));
  EXPECT_EQ(16, list->getPreferredHeight(-1));
  list->insertRowWithTexts(-1, {"abc", "de", "img"});
  list->insertRowWithTexts(-1, {"a", "defgh", "img"});
  // The widest text cells are 3 and 5 characters at 8 px each. Two rows plus one line give a
  // height of 3 x 16.
  EXPECT_EQ(8 + 3 * 8 + 5 * 8 + 32, list->getPreferredWidth(-1));
  EXPECT_EQ(3 * 16, list->getPreferredHeight(-1));
  list->setSelection(1);
  // The dump ends with the selected row.
  EXPECT_NE(std::string::npos, headlessDumpTree(*list).find(" 1\n")) << headlessDumpTree(*list);
}

// A pane that prefers a fixed size along both axes.
class Pane : public MuElement {
public:
  Pane(MuContainer* parent, const char* id, int width, int height)
      : MuElement(parent, id, nullptr), width(width), height(height) {
    // The pane gets a headless common part.
    setCommon(std::unique_ptr<MuCommon>(new MuCommonHeadless(this)));
  }
  int getPreferredWidth(int) const override { return width; }
  int getPreferredHeight(int) const override { return height; }
  int width, height;
};

class SplitterTest : public ::testing::Test {
protected:
  // Three panes of minimum 50, 60 and 40 across 300 px, dividers of 5.
  MuSplitterHeadless* make(int style = 0, uint32_t flags = 0) {
    // The splitter is sized before the panes are added, so each addChild lays them out at 300 x
    // 100. The widths 50, 60 and 40 serve as the panes' minimums.
    auto* s = static_cast<MuSplitterHeadless*>(
        MuSplitter::create(box, "split", false, style, flags));
    s->setSize(Size{300, 100});
    for (int w : {50, 60, 40}) s->addChild(new Pane(s, nullptr, w, 20));
    s->setObserver(&counter, true);
    return s;
  }
  // This builds an event with only code and x set, the two fields the splitter tests vary.
  static tqutil::MouseEvent event(int code, int x) {
    tqutil::MouseEvent e;
    e.code = code;
    e.x = x;
    return e;
  }

  test::PpmmSetting ppmm{8};
  test::HeadlessToolkit toolkit;
  std::unique_ptr<MuDialog> dialog = toolkit.dialog();
  test::TestBox* box = test::addBox(dialog.get(), "box");
  Counter counter;
};

TEST_F(SplitterTest, LastVisiblePaneTakesTheRest) {
  MuSplitterHeadless* s = make();
  EXPECT_EQ(5, s->getDividerThickness());
  EXPECT_EQ((std::vector<int>{50, 60, 40}), s->getPaneSizes());
  EXPECT_EQ(0, s->getChild(0)->getPosition().x);
  // Panes sit one divider of 5 apart: 0, then 50 + 5 = 55, then 55 + 60 + 5 = 120. The last pane
  // takes 300 - 120 = 180 across and the full height.
  EXPECT_EQ(55, s->getChild(1)->getPosition().x);
  EXPECT_EQ(120, s->getChild(2)->getPosition().x);
  EXPECT_EQ(180, s->getChild(2)->getSize().width);
  EXPECT_EQ(100, s->getChild(2)->getSize().height);
  // getDividerEnds lists where each divider ends, while getDividerPosition gives where one starts,
  // 50.
  EXPECT_EQ((std::vector<int>{55, 120}), s->getDividerEnds());
  EXPECT_EQ(50, s->getDividerPosition(0));
  EXPECT_EQ(50 + 60 + 40 + 10, s->getPreferredWidth(-1));
  EXPECT_EQ(20 + 10, s->getPreferredHeight(-1)) << "the dividers count across too";
  EXPECT_EQ(s->getChild(2), s->getChild(-1));
  EXPECT_EQ(nullptr, s->getChild(3));
  EXPECT_NE(std::string::npos, std::string(s->getStateText().str()).find("element Splitter\n\n"));
  EXPECT_NE(std::string::npos, headlessDumpTree(*s).find("enabled 1 50 60 40\n"));
  MuSplitter* thin = MuSplitter::create(box, "thin", true, 2, 0);
  // The splitter made with these arguments has dividers 3 thick.
  EXPECT_EQ(3, thin->getDividerThickness());
}

TEST_F(SplitterTest, DragStopsAtTheMinimumAndReturningToTheStartChangesNothing) {
  MuSplitterHeadless* s = make();
  // Hover over the first divider (50..55), press, drag left past the minimum.
  EXPECT_TRUE(s->mouseEvent(event(tqutil::MouseEvent::Move, 52)));
  EXPECT_EQ(0, s->getDivider());
  EXPECT_TRUE(s->mouseEvent(event(tqutil::MouseEvent::ButtonDown, 52)));
  EXPECT_EQ(1, s->getDragsBegun());
  // A move that leaves the position unchanged returns false, and so does a second press.
  EXPECT_FALSE(s->mouseEvent(event(tqutil::MouseEvent::Move, 52))) << "back at the start";
  EXPECT_FALSE(s->mouseEvent(event(tqutil::MouseEvent::ButtonDown, 52))) << "already dragging";
  int before = counter.changes;
  // The press was 2 px into the divider, so x = 12 asks for a pane of 10. That stops at the
  // minimum of 50 but still notifies. x = 102 then gives 100, which moves pane 1 to 105.
  EXPECT_TRUE(s->mouseEvent(event(tqutil::MouseEvent::Move, 12)));
  EXPECT_EQ(50, s->getPaneSize(0));
  EXPECT_GT(counter.changes, before);
  EXPECT_TRUE(s->mouseEvent(event(tqutil::MouseEvent::Move, 102)));
  EXPECT_EQ(100, s->getPaneSize(0));
  EXPECT_EQ(105, s->getChild(1)->getPosition().x);
  // Leaving does not end a drag.
  EXPECT_FALSE(s->mouseEvent(event(tqutil::MouseEvent::Leave, 400)));
  EXPECT_TRUE(s->isDragging());
  // The release ends the drag and counts it. Afterwards, presses and moves inside a pane are not
  // handled.
  EXPECT_TRUE(s->mouseEvent(event(tqutil::MouseEvent::ButtonUp, 102)));
  EXPECT_EQ(1, s->getDragsEnded());
  EXPECT_FALSE(s->isDragging());
  EXPECT_FALSE(s->mouseEvent(event(tqutil::MouseEvent::ButtonDown, 20))) << "inside a pane";
  EXPECT_FALSE(s->mouseEvent(event(tqutil::MouseEvent::Move, 20)));
}

TEST_F(SplitterTest, DragThatCrowdsTheNextPanesIsShrunk) {
  MuSplitterHeadless* s = make();
  s->mouseEvent(event(tqutil::MouseEvent::ButtonDown, 52));
  // Room for pane 0: 300 - (60 + 40) - 2 x 5 = 190.
  s->mouseEvent(event(tqutil::MouseEvent::Move, 290));
  EXPECT_EQ(190, s->getPaneSize(0));
  EXPECT_EQ(260, s->getChild(2)->getPosition().x);
  EXPECT_EQ(40, s->getChild(2)->getSize().width);
}

TEST_F(SplitterTest, HiddenPaneGivesUpItsLengthAndOneDividerAndKeepsItsSize) {
  MuSplitterHeadless* s = make();
  s->setPaneSize(70, 1);
  // The hidden pane reports 0 and its divider drops out. Pane 2 moves to 50 + 5 = 55 and takes 300
  // - 55 = 245.
  s->setPaneVisible(false, 1);
  EXPECT_EQ((std::vector<int>{50, 0, 40}), s->getPaneSizes());
  EXPECT_EQ(55, s->getChild(2)->getPosition().x);
  EXPECT_EQ(245, s->getChild(2)->getSize().width);
  EXPECT_EQ(0, s->getDividerSize(1));
  EXPECT_EQ(0, s->previousVisiblePane(2));
  // Showing the pane again restores the set 70, which puts pane 2 at 50 + 5 + 70 + 5 = 130.
  s->setPaneVisible(true, 1);
  EXPECT_EQ(70, s->getPaneSize(1));
  EXPECT_EQ(130, s->getChild(2)->getPosition().x);
}

TEST_F(SplitterTest, MinimumsThatDoNotFitShrinkNothing) {
  MuSplitterHeadless* s = make();
  // At width 100 the minimums need 160, so no pane shrinks. The last pane keeps whatever is left,
  // 100 - 120 = -20.
  s->setSize(Size{100, 100});
  EXPECT_EQ((std::vector<int>{50, 60, 40}), s->getPaneSizes());
  EXPECT_EQ(55, s->getChild(1)->getPosition().x);
  EXPECT_EQ(120, s->getChild(2)->getPosition().x);
  EXPECT_EQ(-20, s->getChild(2)->getSize().width) << "the rest, whatever it is";
  // With flags set nothing shrinks even when it fits, and preferred sizes
  // use the sizes.
  MuSplitterHeadless* fixed = make(1, 1);
  // With this style and these flags the set 200 is kept, and the two dividers add 6 to the
  // preferred width.
  fixed->setPaneSize(200, 0);
  EXPECT_EQ(200, fixed->getPaneSize(0));
  EXPECT_EQ(200 + 60 + 40 + 6, fixed->getPreferredWidth(-1));
}

TEST_F(SplitterTest, RemovingAPaneLaysOutAgain) {
  MuSplitterHeadless* s = make();
  // Removal triggers a new layout: the two remaining panes are 50 and the rest, with one divider
  // ending at 55.
  s->removeChild(s->getChild(1));
  EXPECT_EQ(2, s->getChildCount());
  EXPECT_EQ(55, s->getChild(1)->getPosition().x);
  EXPECT_EQ(245, s->getChild(1)->getSize().width);
  EXPECT_EQ((std::vector<int>{55}), s->getDividerEnds());
}

}  // namespace
}  // namespace mui
