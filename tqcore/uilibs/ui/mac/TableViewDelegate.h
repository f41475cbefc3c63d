// The data and the delegate answers of an NSTableView, from C++: a list
// back-end implements ui::TableViewDelegate and holds a
// ui::TableViewDelegateAttachment, which makes a TableViewDelegateOC (or,
// for rows of different heights, a TableViewDelegateHorOC) the table's
// data source and delegate:
//   ui::TableViewDelegateAttachment attachment(this, tableView, false);
// The bridge holds the delegate in cxx without owning it; with cxx cleared
// it answers as a table without data (no rows, nothing selectable).
// A plat::Exception or std::exception thrown by the delegate inside a
// Cocoa call is logged on "TableViewDelegate" as "Unhandled exception:
// <message>" and the call answers as without a delegate.
// Objective-C++ only.
#pragma once

#import <AppKit/NSTableView.h>

#include <cstdint>

#include "tqcore/base/plat/NonCopyable.h"
#include "tqcore/uilibs/ui/mac/BridgePtr.h"

@class NSCell;
@class NSIndexSet;
@class NSNotification;
@class NSString;
@class NSTableColumn;
@class TableViewDelegateOC;

namespace ui {

class TableViewDelegate {
public:
  virtual ~TableViewDelegate() {}

  // Asked only through a TableViewDelegateHorOC. Default: the table's
  // rowHeight.
  virtual double heightOfRow(NSTableView* tableView, NSInteger row);
  // Default: false (the list's cells are not edited in place).
  virtual bool shouldEditTableColumn(NSTableView* tableView, NSTableColumn* column,
                                     NSInteger row);
  // Default: true.
  virtual bool shouldSelectRow(NSTableView* tableView, NSInteger row);
  // Whether a click may leave no row selected. Default: true.
  virtual bool allowEmptySelection(NSTableView* tableView);
  // Default: false (columns are not selected).
  virtual bool shouldSelectTableColumn(NSTableView* tableView, NSTableColumn* column);
  virtual void selectionDidChange(NSTableView*) {}
  // Default: nil (no tool tip).
  virtual NSString* toolTip(NSTableView* tableView, NSTableColumn* column, NSInteger row);
  virtual int32_t numberOfRows(NSTableView* tableView) = 0;
  virtual id objectValue(NSTableView* tableView, NSTableColumn* column, NSInteger row) = 0;
  virtual void setObjectValue(NSTableView*, NSTableColumn*, NSInteger, id) {}
  // Asked for cells that are NSTextFieldCells only.
  virtual void willDisplayCell(NSCell*, NSTableColumn*, NSInteger) {}
};

// The selection filter of a table: the proposed selection when the delegate
// takes it whole (an empty one by allowEmptySelection, every row of a
// non-empty one by shouldSelectRow), else the table's current selection.
// A delegate's exception is logged and keeps the current selection.
NSIndexSet* filterProposedSelection(TableViewDelegate* delegate, NSTableView* tableView,
                                    NSIndexSet* proposed);

// Makes the bridge the data source and the delegate of tableView (nil: of
// nothing, for a table set later by hand) and sets the table's
// allowsEmptySelection from the delegate's answer, which the bridge keeps
// in step before each change of selection the user makes: AppKit on
// GNUstep never asks tableView:selectionIndexesForProposedSelection:. The
// destructor sets the table's delegate and data source to nil, cuts the
// bridge's way back and releases it. The table view is not retained: it
// must outlive this object; the delegate is not owned and must be able to
// answer allowEmptySelection when this object is made.
class TableViewDelegateAttachment : plat::NonCopyable {
public:
  TableViewDelegateAttachment(TableViewDelegate* delegate, NSTableView* tableView,
                              bool variableRowHeights);
  ~TableViewDelegateAttachment();

  id bridge() const { return bridge_.get(); }

private:
  BridgePtr<TableViewDelegateOC> bridge_;
  NSTableView* dataSource_;   // the table whose data source the bridge is, or nil
  NSTableView* delegateOf_;   // the table whose delegate the bridge is, or nil
};

}  // namespace ui

// The data source and delegate of a table with rows of one height.
@interface TableViewDelegateOC : NSObject {
@public
  ui::TableViewDelegate* cxx;  // not owned; may be null
}
- (NSInteger)numberOfRowsInTableView:(NSTableView*)tableView;
- (id)tableView:(NSTableView*)tableView
    objectValueForTableColumn:(NSTableColumn*)column
                          row:(NSInteger)row;
- (void)tableView:(NSTableView*)tableView
    setObjectValue:(id)object
    forTableColumn:(NSTableColumn*)column
               row:(NSInteger)row;
- (BOOL)tableView:(NSTableView*)tableView
    shouldEditTableColumn:(NSTableColumn*)column
                      row:(NSInteger)row;
- (BOOL)tableView:(NSTableView*)tableView shouldSelectRow:(NSInteger)row;
- (BOOL)tableView:(NSTableView*)tableView shouldSelectTableColumn:(NSTableColumn*)column;
- (BOOL)selectionShouldChangeInTableView:(NSTableView*)tableView;
- (NSIndexSet*)tableView:(NSTableView*)tableView
    selectionIndexesForProposedSelection:(NSIndexSet*)proposed;
- (void)tableViewSelectionDidChange:(NSNotification*)notification;
- (NSString*)tableView:(NSTableView*)tableView
        toolTipForCell:(NSCell*)cell
                  rect:(NSRect*)rect
           tableColumn:(NSTableColumn*)column
                   row:(NSInteger)row
         mouseLocation:(NSPoint)mouse;
- (void)tableView:(NSTableView*)tableView
    willDisplayCell:(id)cell
     forTableColumn:(NSTableColumn*)column
                row:(NSInteger)row;
@end

// The same for rows of different heights: it also answers each row's
// height.
@interface TableViewDelegateHorOC : TableViewDelegateOC
- (CGFloat)tableView:(NSTableView*)tableView heightOfRow:(NSInteger)row;
@end
