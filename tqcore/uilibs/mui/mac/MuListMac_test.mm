#include "tqcore/uilibs/mui/mac/MuListMac.h"

#import <AppKit/NSClipView.h>
#import <AppKit/NSColor.h>
#import <AppKit/NSTableColumn.h>
#import <AppKit/NSTextFieldCell.h>
#import <AppKit/NSWindow.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "gnustep/AppKitCompat.h"
#include "testsupport/GuiApp.h"
#include "testsupport/gui/GuiTest.h"
#include "tqcore/base/os/AutoreleasePool.h"
#include "tqcore/uilibs/mui/MuFactory.h"
#include "tqcore/uilibs/mui/mac/MuiMac.h"
#include "tqcore/uilibs/ui/mac/AttrString.h"
#include "tqcore/uilibs/ui/mac/SysColorsMac.h"
#include "tqcore/uilibs/ui/mac/TextMeasurer.h"

namespace mui {
namespace {

// The codes the list notified, in order.
struct Codes : MuObserver {
  void notify(MuElement*, uint32_t code) override { seen.push_back(code); }
  std::vector<uint32_t> seen;
};

// Refuses the rows it is given; styles the cells of column 7 in red on a
// blue background.
struct Rows : MuList::RowCallback {
  bool canSelectRow(const MuList*, int row) override { return !refused.count(row); }
  bool getCellStyle(const MuList*, int, uint32_t columnId, plat::Markup::Style& style) override {
    if (columnId != 7) return false;
    style.colour = plat::String("#ff0000");
    style.background = plat::String("#0000ff");
    return true;
  }
  std::set<int> refused;
};

class MuListMacTest : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_NE(testsupport::sharedTestApp(), nil);
    Mui::setInstance(&mui);
    installMacCreators();
    window.reset(new testsupport::TestWindow(NSMakeRect(100, 100, 700, 400)));
  }

  // A list in the test window at (10, 10), 600 × 300.
  std::unique_ptr<MuListMac> makeList(uint32_t flags) {
    std::unique_ptr<MuListMac> list(
        static_cast<MuListMac*>(muListFactory(nullptr, "list", 0, flags)));
    [[window->get() contentView] addSubview:list->getScrollView()];
    [list->getScrollView() setFrameOrigin:NSMakePoint(10, 10)];
    list->setSize({600, 300});
    return list;
  }

  // A click (clickCount 1 or 2) in the middle of row's first cell, posted
  // as a press and a release.
  void postClick(MuListMac* list, int row, int clickCount) {
    NSTableView* table = list->getTableView();
    NSRect cell = [table frameOfCellAtColumn:0 row:row];
    NSPoint inWindow = [table convertPoint:NSMakePoint(NSMidX(cell), NSMidY(cell)) toView:nil];
    for (NSEventType type : {NSLeftMouseDown, NSLeftMouseUp}) {
      testsupport::postEvent([NSEvent mouseEventWithType:type
                                                location:inWindow
                                           modifierFlags:0
                                               timestamp:[[NSProcessInfo processInfo] systemUptime]
                                            windowNumber:[window->get() windowNumber]
                                                 context:nil
                                             eventNumber:0
                                              clickCount:clickCount
                                                pressure:1.0]);
    }
  }

  static void addRows(MuList* list, int count) {
    for (int i = 0; i < count; i++) list->insertRowWithTexts(-1, {"a", "b", "c"});
  }

  MuiMac mui;
  os::AutoreleasePool pool;
  std::unique_ptr<testsupport::TestWindow> window;
};

// The description of an object, as UTF-8.
std::string text(id object) { return object ? [[object description] UTF8String] : "(nil)"; }

double contentWidth(MuListMac* list) {
  return [[list->getScrollView() contentView] bounds].size.width;
}

double columnWidth(MuListMac* list, int index) {
  return [[[list->getTableView() tableColumns] objectAtIndex:NSUInteger(index)] width];
}

TEST_F(MuListMacTest, SharedColumnsSplitWhatTheOthersLeave) {
  std::unique_ptr<MuListMac> list = makeList(0);
  list->addColumn(1, MuList::TextColumn, "first", -1);
  list->addColumn(2, MuList::TextColumn, "fixed", 100);
  list->addColumn(3, MuList::TextColumn, "last", -1);
  // Make the content exactly 500 wide, whatever the bezel and scrollers take.
  list->setSize({600, 300});
  int chrome = 600 - int(contentWidth(list.get()));
  list->setSize({500 + chrome, 300});
  ASSERT_EQ(contentWidth(list.get()), 500);
  EXPECT_EQ(columnWidth(list.get(), 0), 200);
  EXPECT_EQ(columnWidth(list.get(), 1), 100);
  EXPECT_EQ(columnWidth(list.get(), 2), 200) << "the last shared column takes the rest";

  // An image column asked for at 0 takes its real width from the rest.
  std::unique_ptr<MuListMac> images = makeList(0);
  images->addColumn(1, MuList::ImageColumn, nullptr, 0);
  images->addColumn(2, MuList::TextColumn, "a", -1);
  images->addColumn(3, MuList::TextColumn, "b", -1);
  images->setSize({500 + chrome, 300});
  int image = Mui::metrics().listColumnWidth;
  EXPECT_EQ(columnWidth(images.get(), 0), image);
  EXPECT_EQ(columnWidth(images.get(), 1), (500 - image) / 2.0);
  EXPECT_LE(columnWidth(images.get(), 0) + columnWidth(images.get(), 1) +
                columnWidth(images.get(), 2),
            500)
      << "the shared columns overflow the view";
}

TEST_F(MuListMacTest, ProgramSelectionNotifiesNothingAndHonoursTheCallback) {
  std::unique_ptr<MuListMac> list = makeList(0);
  list->addColumn(1, MuList::TextColumn, "a", -1);
  addRows(list.get(), 4);
  Codes codes;
  list->setObserver(&codes, true);
  Rows rows;
  list->setRowCallback(&rows);
  rows.refused.insert(2);

  struct Case {
    int row;
    int selected;
  } cases[] = {{1, 1}, {-1, -1}, {3, 3}, {4, -1}, {0, 0}, {2, -1}};
  for (const Case& c : cases) {
    list->setSelection(c.row);
    EXPECT_EQ(list->getSelection(), c.selected) << "setSelection(" << c.row << ")";
  }
  EXPECT_TRUE(codes.seen.empty());

  // Automation's "select" notifies once, as the generic list does.
  EXPECT_EQ(list->performCommand("select", "3"), 1);
  EXPECT_EQ(list->getSelection(), 3);
  EXPECT_EQ(codes.seen, std::vector<uint32_t>{NotifyChanged});
  list->setObserver(&codes, false);
}

TEST_F(MuListMacTest, ClicksNotifySelectionActionAndRowActivation) {
  std::unique_ptr<MuListMac> list = makeList(0);
  list->addColumn(1, MuList::TextColumn, "a", -1);
  addRows(list.get(), 4);
  Codes codes;
  list->setObserver(&codes, true);
  [window->get() display];

  postClick(list.get(), 2, 1);
  ASSERT_TRUE(testsupport::serveEventsUntil([&] { return codes.seen.size() >= 2; }));
  EXPECT_EQ(list->getSelection(), 2);
  EXPECT_EQ(codes.seen, (std::vector<uint32_t>{NotifyChanged, NotifyAction}));

  codes.seen.clear();
  postClick(list.get(), 1, 1);
  postClick(list.get(), 1, 2);
  ASSERT_TRUE(testsupport::serveEventsUntil([&] {
    return std::count(codes.seen.begin(), codes.seen.end(), NotifyRowActivated) > 0;
  }));
  EXPECT_EQ(list->getSelection(), 1);
  EXPECT_EQ(std::count(codes.seen.begin(), codes.seen.end(), NotifyRowActivated), 1);
  list->setObserver(&codes, false);
}

TEST_F(MuListMacTest, AFixedSelectionIgnoresTheUsersClicks) {
  std::unique_ptr<MuListMac> list = makeList(MuList::FixedSelection);
  list->addColumn(1, MuList::TextColumn, "a", -1);
  addRows(list.get(), 4);
  list->setSelection(0);
  ASSERT_EQ(list->getSelection(), 0);
  Codes codes;
  list->setObserver(&codes, true);
  [window->get() display];

  postClick(list.get(), 2, 1);
  ASSERT_TRUE(testsupport::serveEventsUntil([&] { return !codes.seen.empty(); }));
  testsupport::serveEventsFor(0.2);
  EXPECT_EQ(list->getSelection(), 0);
  EXPECT_EQ(codes.seen, std::vector<uint32_t>{NotifyAction});

  // The program still moves it, and may clear it.
  list->setSelection(3);
  EXPECT_EQ(list->getSelection(), 3);
  list->setSelection(-1);
  EXPECT_EQ(list->getSelection(), -1);
  list->setObserver(&codes, false);
}

TEST_F(MuListMacTest, HeadersOnlyWithTheirFlag) {
  // plain keeps no column: it has to go away cleanly all the same.
  std::unique_ptr<MuListMac> plain = makeList(0);
  std::unique_ptr<MuListMac> headed = makeList(MuList::ShowHeaders);
  EXPECT_EQ([plain->getTableView() headerView], nil);
  EXPECT_NE([headed->getTableView() headerView], nil);
  headed->addColumn(1, MuList::TextColumn, "Name", -1);
  NSTableColumn* column = [[headed->getTableView() tableColumns] objectAtIndex:0];
  EXPECT_EQ(text([[column headerCell] stringValue]), "Name");
}

TEST_F(MuListMacTest, CellsTakeTheCallbacksStyleAndTheSelectionColour) {
  std::unique_ptr<MuListMac> list = makeList(0);
  list->addColumn(7, MuList::TextColumn, "styled", -1);
  list->addColumn(8, MuList::TextColumn, "plain", -1);
  list->insertRowWithTexts(-1, {"one", "two"});
  list->insertRowWithTexts(-1, {"three", "four"});
  NSTableView* table = list->getTableView();
  id source = [table dataSource];
  NSTableColumn* styled = [[table tableColumns] objectAtIndex:0];
  NSTableColumn* plain = [[table tableColumns] objectAtIndex:1];

  // Without a callback every cell is its plain text.
  id value = [source tableView:table objectValueForTableColumn:styled row:0];
  EXPECT_TRUE([value isKindOfClass:[NSString class]]);
  EXPECT_EQ(text(value), "one");

  Rows rows;
  list->setRowCallback(&rows);
  list->setSelection(1);
  value = [source tableView:table objectValueForTableColumn:styled row:0];
  ASSERT_TRUE([value isKindOfClass:[NSAttributedString class]]);
  EXPECT_EQ(text([value string]), "one");
  NSColor* colour = [value attribute:NSForegroundColorAttributeName atIndex:0 effectiveRange:NULL];
  EXPECT_EQ(ui::getRGB(colour), (plat::Color{255, 0, 0}));
  value = [source tableView:table objectValueForTableColumn:styled row:1];
  colour = [value attribute:NSForegroundColorAttributeName atIndex:0 effectiveRange:NULL];
  EXPECT_EQ(ui::getRGB(colour), ui::getRGB([NSColor alternateSelectedControlTextColor]))
      << "a selected row is drawn in the selection's text colour";
  EXPECT_EQ(text([source tableView:table objectValueForTableColumn:plain row:1]), "four");

  NSTextFieldCell* cell = [[[NSTextFieldCell alloc] initTextCell:@""] autorelease];
  [source tableView:table willDisplayCell:cell forTableColumn:styled row:0];
  EXPECT_TRUE([cell drawsBackground]);
  EXPECT_EQ(ui::getRGB([cell backgroundColor]), (plat::Color{0, 0, 255}));
  [source tableView:table willDisplayCell:cell forTableColumn:plain row:0];
  EXPECT_FALSE([cell drawsBackground]);
  list->setRowCallback(nullptr);
}

TEST_F(MuListMacTest, WidthsFollowTheTexts) {
  std::unique_ptr<MuListMac> list = makeList(MuList::FitTextColumns);
  list->addColumn(1, MuList::ImageColumn, nullptr, 0);
  list->addColumn(2, MuList::TextColumn, "text", -1);
  list->addColumn(3, MuList::TextColumn, "fixed", 50);
  int image = Mui::metrics().listColumnWidth;
  EXPECT_EQ(list->getPreferredWidth(-1), 8 + image) << "columns without rows add nothing";

  list->insertRow(-1);
  list->insertRow(-1);
  const char* longText = "a rather longer text than the other";
  list->setCell(0, 2, "short");
  list->setCell(1, 2, longText);
  list->setCell(1, 3, "xyz");
  ui::TextMeasurer measurer;
  ui::AttrString s(longText, true, 0);
  double widest = measurer.measureForHeight(s.get(), float([list->getTableView() rowHeight]),
                                            -1).width;
  ui::AttrString fixedText("xyz", true, 0);
  double fixedWidest = measurer.measureForHeight(fixedText.get(),
                                                 float([list->getTableView() rowHeight]),
                                                 -1).width;
  EXPECT_EQ(columnWidth(list.get(), 1), std::trunc(widest + 4)) << "fitted to its widest text";
  EXPECT_EQ(columnWidth(list.get(), 2), 50) << "a fixed column keeps its width";
  EXPECT_EQ(list->getPreferredWidth(-1),
            8 + image + int(std::ceil(widest)) + int(std::ceil(fixedWidest)));

  // Fitting replaces the sharing: a new size leaves the fitted width.
  list->setSize({400, 200});
  EXPECT_EQ(columnWidth(list.get(), 1), std::trunc(widest + 4));
}

}  // namespace
}  // namespace mui
