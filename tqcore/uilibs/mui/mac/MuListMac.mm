#include "tqcore/uilibs/mui/mac/MuListMac.h"

#import <AppKit/NSClipView.h>
#import <AppKit/NSImageCell.h>
#import <AppKit/NSTableColumn.h>
#import <AppKit/NSTextFieldCell.h>
#import <Foundation/NSIndexSet.h>
#import <Foundation/NSValue.h>

#include <algorithm>
#include <cmath>

#include "gnustep/AppKitCompat.h"
#include "tqcore/base/plat/String.h"
#include "tqcore/uilibs/mui/Mui.h"
#include "tqcore/uilibs/mui/mac/MuCommonMac.h"
#include "tqcore/uilibs/ui/mac/AttrString.h"
#include "tqcore/uilibs/ui/mac/NamedNSImage.h"
#include "tqcore/uilibs/ui/mac/SysColorsMac.h"

// The text cell of the list's text columns: one line centred vertically,
// drawn 2 points in from each side over its own background.
@interface TextFieldCellOC : NSTextFieldCell
@end

@implementation TextFieldCellOC

- (NSRect)titleRectForBounds:(NSRect)bounds {
  NSRect title = [super titleRectForBounds:bounds];
  CGFloat textHeight = [[self attributedStringValue] size].height;
  title.origin.y = bounds.origin.y - 0.5 + (bounds.size.height - textHeight) * 0.5;
  return title;
}

- (void)drawInteriorWithFrame:(NSRect)frame inView:(NSView*)view {
  (void)view;
  if ([self drawsBackground]) {
    [[self backgroundColor] set];
    NSRectFill(frame);
  }
  [[self attributedStringValue] drawInRect:NSInsetRect([self titleRectForBounds:frame], 2, 0)];
}

@end

namespace mui {

namespace {

NSString* nsString(const char* text) {
  NSString* s = text ? [NSString stringWithUTF8String:text] : nil;
  return s ? s : @"";
}

int imageColumnWidth() { return Mui::metrics().listColumnWidth; }

}  // namespace

MuListMac::MuListMac(MuContainer* parent, const char* id, int style, uint32_t flags)
    : MuList(parent, id, style, flags),
      scrollView_(ui::RetainPtr<NSScrollView>::adopt(
          [[NSScrollView alloc] initWithFrame:NSMakeRect(0, 0, 1, 1)])),
      tableView_(ui::RetainPtr<NSTableView>::adopt(
          [[NSTableView alloc] initWithFrame:NSMakeRect(0, 0, 1, 1)])) {
  NSTableView* table = tableView_.get();
  NSScrollView* scroll = scrollView_.get();
  delegate_.reset(new ui::TableViewDelegateAttachment(this, table, false));
  action_.reset(new ui::Action(this, table));
  rowHeight_ = [table rowHeight];
  [table setDoubleAction:@selector(doubleClick:)];
  [scroll setHasVerticalScroller:YES];
  [scroll setHasHorizontalScroller:YES];
  [scroll setAutohidesScrollers:YES];
  [scroll setBorderType:NSBezelBorder];
  [scroll setDocumentView:table];
  if (!(flags & ShowHeaders)) [table setHeaderView:nil];
  setCommon(std::unique_ptr<MuCommon>(new MuCommonMac(this, scroll, {}, {})));
}

MuListMac::~MuListMac() {
  NSTableView* table = tableView_.get();
  [table setTarget:nil];
  [table setDoubleAction:NULL];
  action_.reset();
  // GNUstep's table counts its rows through its first column once it has
  // no data source: setDataSource: nil raises NSRangeException in a table
  // without columns, so such a table gets a column before it lets go.
  if ([[table tableColumns] count] == 0)
    [table addTableColumn:[[[NSTableColumn alloc] initWithIdentifier:@""] autorelease]];
  delegate_.reset();
  [scrollView_.get() setDocumentView:nil];
}

MuList* MuListMac::create(MuContainer* parent, const char* id, int style, uint32_t flags) {
  return new MuListMac(parent, id, style, flags);
}

void MuListMac::setSelection(int row) {
  NSTableView* table = tableView_.get();
  bool previous = programmatic_;
  programmatic_ = true;
  RowCallback* callback = getRowCallback();
  if (row >= 0 && row < getRowCount() && (!callback || callback->canSelectRow(this, row))) {
    [table selectRowIndexes:[NSIndexSet indexSetWithIndex:NSUInteger(row)]
       byExtendingSelection:NO];
    [table scrollRowToVisible:row];
  } else {
    // A table that refuses empty selections ignores deselectAll:; this
    // one allows them while the program changes the selection.
    [table setAllowsEmptySelection:YES];
    [table deselectAll:nil];
  }
  programmatic_ = previous;
  [table setAllowsEmptySelection:allowEmptySelection(table) ? YES : NO];
}

int MuListMac::getSelection() const { return int([tableView_.get() selectedRow]); }

void MuListMac::addColumn(uint32_t columnId, uint32_t kind, const char* label, int width) {
  int index = getColumnCount();
  MuList::addColumn(columnId, kind, label, width);
  NSString* identifier = [[NSNumber numberWithInt:index] stringValue];
  NSTableColumn* column = [[[NSTableColumn alloc] initWithIdentifier:identifier] autorelease];
  [[column headerCell] setStringValue:nsString(label)];
  if (kind != ImageColumn) {
    if (width >= 1) {
      [column setWidth:width];
      [column setResizingMask:0];
    }
    TextFieldCellOC* cell = [[[TextFieldCellOC alloc] initTextCell:@""] autorelease];
    [cell setLineBreakMode:NSLineBreakByTruncatingTail];
    [column setDataCell:cell];
  } else {
    NSImageCell* cell = [[[NSImageCell alloc] initImageCell:nil] autorelease];
    [cell setImageScaling:NSImageScaleNone];
    [column setDataCell:cell];
    [column setWidth:imageColumnWidth()];
    [column setResizingMask:0];
  }
  requestedWidths_.push_back(width);
  [tableView_.get() addTableColumn:column];
}

void MuListMac::insertRow(int index) {
  MuList::insertRow(index);
  [tableView_.get() reloadData];
}

void MuListMac::removeRow(int index) {
  MuList::removeRow(index);
  [tableView_.get() reloadData];
}

void MuListMac::removeAllRows() {
  MuList::removeAllRows();
  [tableView_.get() reloadData];
}

void MuListMac::setCell(int row, uint32_t columnId, const char* text) {
  if (!storeCell(row, columnId, text)) return;
  refreshRow(row);
  if (getListFlags() & FitTextColumns) fitTextColumns();
}

void MuListMac::ensureRowVisible(int row) { [tableView_.get() scrollRowToVisible:row]; }

void MuListMac::refreshRow(int row) {
  NSTableView* table = tableView_.get();
  if (row < 0)
    [table reloadData];
  else
    [table setNeedsDisplayInRect:[table rectOfRow:row]];
}

int MuListMac::getPreferredWidth(int) const {
  double width = 8;
  for (int c = 0; c < getColumnCount(); c++) {
    if (getColumn(c).second == ImageColumn)
      width += imageColumnWidth();
    else
      width += std::ceil(widestText(c));
  }
  return int(width);
}

void MuListMac::setSize(Size size) {
  MuList::setSize(size);
  if (!(getListFlags() & FitTextColumns)) distributeSharedWidths();
}

double MuListMac::heightOfRow(NSTableView*, NSInteger) { return rowHeight_; }

bool MuListMac::shouldSelectRow(NSTableView*, NSInteger row) {
  if (row < 0 || row >= getRowCount()) return false;
  // A list whose selection only the program sets refuses the user's rows
  // too, not only an empty selection.
  if (!selectionMayChange()) return false;
  RowCallback* callback = getRowCallback();
  return !callback || callback->canSelectRow(this, int(row));
}

bool MuListMac::allowEmptySelection(NSTableView*) { return selectionMayChange(); }

void MuListMac::selectionDidChange(NSTableView*) {
  if (programmatic_ || getRowCount() == 0) return;
  notifyObservers(this, NotifyChanged);
}

int32_t MuListMac::numberOfRows(NSTableView*) { return getRowCount(); }

id MuListMac::objectValue(NSTableView* tableView, NSTableColumn* column, NSInteger row) {
  int index = columnIndex(column);
  if (index < 0 || row < 0 || row >= getRowCount()) return nil;
  const char* text = getCell(int(row), index);
  if (getColumn(index).second == ImageColumn) {
    int size = imageColumnWidth();
    ui::NamedNSImagePtr image =
        ui::getNamedImage(text, ui::packImageSize(uint32_t(size), uint32_t(size)));
    // The cache keeps the image for the rest of the run.
    return image->image.get();
  }
  plat::Markup::Style style;
  if (!cellStyle(int(row), index, style)) return nsString(text);
  if ([tableView isRowSelected:row]) {
    plat::Color selected = ui::getRGB([NSColor alternateSelectedControlTextColor]);
    style.colour = plat::String::format("#%02x%02x%02x", selected.red, selected.green,
                                        selected.blue);
  }
  ui::AttrString value(text ? text : "", style, "contentText");
  return [[value.get() retain] autorelease];
}

void MuListMac::willDisplayCell(NSCell* cell, NSTableColumn* column, NSInteger row) {
  NSTextFieldCell* textCell = static_cast<NSTextFieldCell*>(cell);
  int index = columnIndex(column);
  plat::Markup::Style style;
  if (index >= 0 && row >= 0 && row < getRowCount() && cellStyle(int(row), index, style) &&
      !style.background.isNull()) {
    [textCell setDrawsBackground:YES];
    [textCell setBackgroundColor:ui::getNSColor(style.background.str(), "#808080")];
  } else {
    [textCell setDrawsBackground:NO];
  }
}

void MuListMac::action(id) { notifyObservers(this, NotifyAction); }

void MuListMac::doubleClick(id) { notifyObservers(this, NotifyRowActivated); }

bool MuListMac::selectionMayChange() const {
  return programmatic_ || !(getListFlags() & FixedSelection);
}

int MuListMac::columnIndex(NSTableColumn* column) const {
  id identifier = [column identifier];
  if (![identifier isKindOfClass:[NSString class]]) return -1;
  int index = [static_cast<NSString*>(identifier) intValue];
  return index >= 0 && index < getColumnCount() ? index : -1;
}

bool MuListMac::cellStyle(int row, int column, plat::Markup::Style& style) const {
  RowCallback* callback = getRowCallback();
  if (!callback) return false;
  style = plat::Markup::Style();
  return callback->getCellStyle(this, row, getColumn(column).first, style);
}

double MuListMac::textWidth(const char* text) const {
  if (!text || !*text) return 0;
  ui::AttrString s(text, true, 0);
  const MuCommonMac* common = static_cast<const MuCommonMac*>(getCommon());
  return common->getTextMeasurer().measureForHeight(s.get(), float(rowHeight_), -1).width;
}

double MuListMac::widestText(int column) const {
  double widest = 0;
  for (int r = 0; r < getRowCount(); r++) widest = std::max(widest, textWidth(getCell(r, column)));
  return widest;
}

void MuListMac::distributeSharedWidths() {
  double width = [[scrollView_.get() contentView] bounds].size.width;
  std::vector<int> shared;
  for (int c = 0; c < getColumnCount(); c++) {
    uint32_t kind = getColumn(c).second;
    int requested = requestedWidths_[size_t(c)];
    if (kind == TextColumn && requested < 0)
      shared.push_back(c);
    else if (kind == ImageColumn)
      width -= imageColumnWidth();  // what it always gets, whatever was asked
    else
      width -= std::max(requested, 0);
  }
  if (shared.empty()) return;
  width /= double(shared.size());
  NSArray* columns = [tableView_.get() tableColumns];
  for (size_t i = 0; i + 1 < shared.size(); i++)
    [[columns objectAtIndex:NSUInteger(shared[i])] setWidth:width];
  // The Mac's table gives its last column what the others leave (its
  // columns autoresize); GNUstep's leaves it as it was, so ask for that.
  if ([[columns lastObject] resizingMask] & NSTableColumnAutoresizingMask)
    [tableView_.get() sizeLastColumnToFit];
}

void MuListMac::fitTextColumns() {
  NSArray* columns = [tableView_.get() tableColumns];
  for (int c = 0; c < getColumnCount(); c++) {
    if (getColumn(c).second != TextColumn || requestedWidths_[size_t(c)] >= 0) continue;
    NSTableColumn* column = [columns objectAtIndex:NSUInteger(c)];
    double fitted = std::trunc(widestText(c) + 4);
    if (fitted != [column width]) {
      [column setWidth:fitted];
      [column setResizingMask:0];
    }
  }
}

}  // namespace mui
