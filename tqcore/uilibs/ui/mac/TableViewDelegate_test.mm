#include "tqcore/uilibs/ui/mac/TableViewDelegate.h"

#include <gtest/gtest.h>

#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "gnustep/AppKitCompat.h"
#include "testsupport/GuiApp.h"
#include "testsupport/LogCapture.h"
#include "testsupport/gui/GuiTest.h"
#include "tqcore/base/os/AutoreleasePool.h"
#include "tqcore/base/plat/Exception.h"

namespace {

constexpr int kRows = 3;
constexpr double kRowHeight = 20;

// Three rows of text; rows in refused cannot be selected.
struct Rows : ui::TableViewDelegate {
  int32_t numberOfRows(NSTableView*) override { return kRows; }
  id objectValue(NSTableView*, NSTableColumn*, NSInteger row) override {
    return [NSString stringWithFormat:@"row %ld", static_cast<long>(row)];
  }
  bool shouldSelectRow(NSTableView*, NSInteger row) override {
    asked.push_back(static_cast<int>(row));
    return refused.count(static_cast<int>(row)) == 0;
  }
  bool allowEmptySelection(NSTableView*) override { return allowEmpty; }
  void selectionDidChange(NSTableView* tableView) override {
    changes.push_back(static_cast<int>([tableView selectedRow]));
    if (throwOnChange) {
      throwOnChange = false;
      throw plat::Exception("selection boom");
    }
  }
  double heightOfRow(NSTableView*, NSInteger row) override { return 10 + 5 * row; }

  std::set<int> refused;
  bool allowEmpty = true;
  bool throwOnChange = false;
  std::vector<int> asked;
  std::vector<int> changes;
};

// A table of one column filling a window, its rows kRowHeight high.
struct TableFixture {
  TableFixture() : app(testsupport::sharedTestApp()), window(NSMakeRect(100, 100, 200, 200)) {
    table = [[NSTableView alloc] initWithFrame:NSMakeRect(0, 0, 200, 200)];
    NSTableColumn* column = [[[NSTableColumn alloc] initWithIdentifier:@"text"] autorelease];
    [column setWidth:200];
    [table addTableColumn:column];
    [table setHeaderView:nil];
    [table setRowHeight:kRowHeight];
    scroll = [[NSScrollView alloc] initWithFrame:NSMakeRect(0, 0, 200, 200)];
    [scroll setDocumentView:table];
    [window.get() setContentView:scroll];
  }
  ~TableFixture() {
    [window.get() setContentView:nil];
    [scroll release];
    [table release];
  }
  // A click at y (top-down, in the window's content) on the table: the up
  // is queued first, as the table tracks the press until it comes.
  void clickAt(double y) {
    NSWindow* w = window.get();
    testsupport::postEvent(testsupport::mouseEvent(w, NSLeftMouseUp, 50, y));
    testsupport::sendEvent(testsupport::mouseEvent(w, NSLeftMouseDown, 50, y));
    testsupport::serveEventsFor(0.05);
  }
  // Top-down y of the middle of row.
  double rowY(int row) const {
    NSRect r = [table rectOfRow:row];
    NSPoint p = [table convertPoint:NSMakePoint(50, NSMidY(r)) toView:nil];
    return NSHeight([[window.get() contentView] frame]) - p.y;
  }
  NSApplication* app;
  testsupport::TestWindow window;
  NSTableView* table;
  NSScrollView* scroll;
};

TEST(TableViewDelegate, DataComesFromTheDelegateAndStopsWithTheAttachment) {
  os::AutoreleasePool pool;
  TableFixture f;
  Rows rows;
  {
    ui::TableViewDelegateAttachment attachment(&rows, f.table, false);
    EXPECT_EQ([f.table dataSource], attachment.bridge());
    EXPECT_EQ([f.table delegate], attachment.bridge());
    [f.table reloadData];
    EXPECT_EQ([f.table numberOfRows], kRows);
    NSTableColumn* column = [[f.table tableColumns] objectAtIndex:0];
    EXPECT_TRUE([[attachment.bridge() tableView:f.table objectValueForTableColumn:column row:2]
        isEqual:@"row 2"]);
    // Rows of one height: the plain bridge answers no height.
    EXPECT_FALSE([attachment.bridge() respondsToSelector:@selector(tableView:heightOfRow:)]);
  }
  EXPECT_EQ([f.table dataSource], nil);
  EXPECT_EQ([f.table delegate], nil);
}

TEST(TableViewDelegate, VariableRowHeightsComeFromTheDelegate) {
  os::AutoreleasePool pool;
  TableFixture f;
  Rows rows;
  ui::TableViewDelegateAttachment attachment(&rows, f.table, true);
  EXPECT_TRUE([attachment.bridge() isKindOfClass:[TableViewDelegateHorOC class]]);
  EXPECT_EQ([attachment.bridge() tableView:f.table heightOfRow:2], 20.0);
}

TEST(TableViewDelegate, ClicksObeyTheSelectionRules) {
  os::AutoreleasePool pool;
  TableFixture f;
  Rows rows;
  rows.refused = {2};
  ui::TableViewDelegateAttachment attachment(&rows, f.table, false);
  [f.table reloadData];

  f.clickAt(f.rowY(1));
  EXPECT_EQ([f.table selectedRow], 1);
  EXPECT_EQ(rows.changes, std::vector<int>{1});
  // The table follows the delegate's rule from the next click on.
  rows.allowEmpty = false;

  // A refused row cannot be selected by a click.
  f.clickAt(f.rowY(2));
  EXPECT_EQ([f.table selectedRow], 1);

  // A click below the last row keeps the row while the delegate refuses
  // an empty selection.
  double below = kRows * kRowHeight + 30;
  f.clickAt(below);
  EXPECT_EQ([f.table selectedRow], 1);
  EXPECT_EQ(rows.changes, std::vector<int>{1});

  EXPECT_FALSE([f.table allowsEmptySelection]);

  // The table's own rule follows the delegate's at the next click.
  rows.allowEmpty = true;
  f.clickAt(f.rowY(0));
  EXPECT_EQ([f.table selectedRow], 0);
  EXPECT_TRUE([f.table allowsEmptySelection]);
}

TEST(TableViewDelegate, ExceptionInSelectionChangeIsLoggedAndTheTableStaysUsable) {
  os::AutoreleasePool pool;
  testsupport::LogCapture log("tablecapture", "TableViewDelegate", 0);
  TableFixture f;
  Rows rows;
  rows.throwOnChange = true;
  ui::TableViewDelegateAttachment attachment(&rows, f.table, false);
  [f.table reloadData];
  f.clickAt(f.rowY(0));
  f.clickAt(f.rowY(1));
  EXPECT_EQ([f.table selectedRow], 1);
  EXPECT_EQ(rows.changes, (std::vector<int>{0, 1}));
  EXPECT_EQ(log.texts(), std::vector<std::string>{"Unhandled exception: selection boom"});
}

TEST(TableViewDelegate, SelectionFilterTakesOnlyWhatTheDelegateAllows) {
  os::AutoreleasePool pool;
  TableFixture f;
  Rows rows;
  ui::TableViewDelegateAttachment attachment(&rows, f.table, false);
  [f.table reloadData];
  [f.table selectRowIndexes:[NSIndexSet indexSetWithIndex:0] byExtendingSelection:NO];
  NSIndexSet* current = [f.table selectedRowIndexes];
  NSIndexSet* empty = [NSIndexSet indexSet];
  NSMutableIndexSet* oneAndTwo = [NSMutableIndexSet indexSetWithIndex:1];
  [oneAndTwo addIndex:2];

  struct Case {
    const char* name;
    bool allowEmpty;
    std::set<int> refused;
    NSIndexSet* proposed;
    NSIndexSet* expected;
    std::vector<int> asked;
  } cases[] = {
      {"empty allowed", true, {}, empty, empty, {}},
      {"empty refused", false, {}, empty, current, {}},
      {"all rows taken", true, {}, oneAndTwo, oneAndTwo, {1, 2}},
      {"one refused row keeps the selection", true, {2}, oneAndTwo, current, {1, 2}},
      {"first refusal ends the asking", true, {1}, oneAndTwo, current, {1}},
  };
  for (const Case& c : cases) {
    rows.allowEmpty = c.allowEmpty;
    rows.refused = c.refused;
    rows.asked.clear();
    NSIndexSet* answer = ui::filterProposedSelection(&rows, f.table, c.proposed);
    EXPECT_TRUE([answer isEqualToIndexSet:c.expected]) << c.name;
    EXPECT_EQ(rows.asked, c.asked) << c.name;
  }
  EXPECT_TRUE([ui::filterProposedSelection(nullptr, f.table, oneAndTwo) isEqualToIndexSet:current]);
}

}  // namespace
