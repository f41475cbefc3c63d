#include "tqcore/uilibs/ui/mac/TableViewDelegate.h"

#import <AppKit/NSTextFieldCell.h>
#import <Foundation/NSIndexSet.h>
#import <Foundation/NSNotification.h>

#include <exception>

#include "gnustep/AppKitCompat.h"
#include "tqcore/base/plat/Exception.h"
#include "tqcore/base/plat/LogSrc.h"

namespace {

plat::LogSrc& tableLog() {
  static plat::LogSrc* log = new plat::LogSrc("TableViewDelegate");  // used until exit
  return *log;
}
// Built before main at the latest, so that a later "Log" setting reaches it.
plat::LogSrc& forceTableLog = tableLog();

// f(delegate) when a delegate is set, else fallback; an exception thrown
// by the delegate is logged and gives fallback too.
template <class R, class F>
R ask(ui::TableViewDelegate* delegate, R fallback, F f) {
  if (!delegate)
    return fallback;
  try {
    return f(delegate);
  } catch (const plat::Exception& e) {
    tableLog().error("Unhandled exception: %s", e.str());
  } catch (const std::exception& e) {
    tableLog().error("Unhandled exception: %s", e.what());
  }
  return fallback;
}

// Keeps the table's allowsEmptySelection in step with the delegate.
void syncEmptySelection(ui::TableViewDelegate* delegate, NSTableView* tableView) {
  if (!delegate || !tableView)
    return;
  bool allow = ask(delegate, true, [&](ui::TableViewDelegate* d) {
    return d->allowEmptySelection(tableView);
  });
  if (allow != static_cast<bool>([tableView allowsEmptySelection]))
    [tableView setAllowsEmptySelection:allow ? YES : NO];
}

}  // namespace

namespace ui {

double TableViewDelegate::heightOfRow(NSTableView* tableView, NSInteger) {
  return [tableView rowHeight];
}

bool TableViewDelegate::shouldEditTableColumn(NSTableView*, NSTableColumn*, NSInteger) {
  return false;
}

bool TableViewDelegate::shouldSelectRow(NSTableView*, NSInteger) {
  return true;
}

bool TableViewDelegate::allowEmptySelection(NSTableView*) {
  return true;
}

bool TableViewDelegate::shouldSelectTableColumn(NSTableView*, NSTableColumn*) {
  return false;
}

NSString* TableViewDelegate::toolTip(NSTableView*, NSTableColumn*, NSInteger) {
  return nil;
}

NSIndexSet* filterProposedSelection(TableViewDelegate* delegate, NSTableView* tableView,
                                    NSIndexSet* proposed) {
  NSIndexSet* current = [tableView selectedRowIndexes];
  return ask(delegate, current, [&](TableViewDelegate* d) -> NSIndexSet* {
    if ([proposed count] == 0)
      return d->allowEmptySelection(tableView) ? proposed : current;
    for (NSUInteger row = [proposed firstIndex]; row != NSNotFound;
         row = [proposed indexGreaterThanIndex:row]) {
      if (!d->shouldSelectRow(tableView, static_cast<NSInteger>(row)))
        return current;
    }
    return proposed;
  });
}

TableViewDelegateAttachment::TableViewDelegateAttachment(TableViewDelegate* delegate,
                                                         NSTableView* tableView,
                                                         bool variableRowHeights)
    : bridge_(variableRowHeights ? [[TableViewDelegateHorOC alloc] init]
                                 : [[TableViewDelegateOC alloc] init],
              delegate),
      dataSource_(nil),
      delegateOf_(nil) {
  if (tableView) {
    [tableView setDataSource:bridge_.get()];
    dataSource_ = tableView;
    [tableView setDelegate:bridge_.get()];
    delegateOf_ = tableView;
    syncEmptySelection(delegate, tableView);
  }
}

// The table lets go of the bridge first; then the holder cuts the
// bridge's way back and releases it.
TableViewDelegateAttachment::~TableViewDelegateAttachment() {
  [delegateOf_ setDelegate:nil];
  [dataSource_ setDataSource:nil];
}

}  // namespace ui

@implementation TableViewDelegateOC

- (NSInteger)numberOfRowsInTableView:(NSTableView*)tableView {
  // Sign-extended: a negative count stays negative, as AppKit would see it.
  return ask(cxx, NSInteger(0), [&](ui::TableViewDelegate* d) {
    return static_cast<NSInteger>(d->numberOfRows(tableView));
  });
}

- (id)tableView:(NSTableView*)tableView
    objectValueForTableColumn:(NSTableColumn*)column
                          row:(NSInteger)row {
  return ask(cxx, id(nil), [&](ui::TableViewDelegate* d) {
    return d->objectValue(tableView, column, row);
  });
}

- (void)tableView:(NSTableView*)tableView
    setObjectValue:(id)object
    forTableColumn:(NSTableColumn*)column
               row:(NSInteger)row {
  ask(cxx, 0, [&](ui::TableViewDelegate* d) {
    d->setObjectValue(tableView, column, row, object);
    return 0;
  });
}

- (BOOL)tableView:(NSTableView*)tableView
    shouldEditTableColumn:(NSTableColumn*)column
                      row:(NSInteger)row {
  return ask(cxx, false, [&](ui::TableViewDelegate* d) {
    return d->shouldEditTableColumn(tableView, column, row);
  });
}

- (BOOL)tableView:(NSTableView*)tableView shouldSelectRow:(NSInteger)row {
  syncEmptySelection(cxx, tableView);
  return ask(cxx, false, [&](ui::TableViewDelegate* d) {
    return d->shouldSelectRow(tableView, row);
  });
}

- (BOOL)tableView:(NSTableView*)tableView shouldSelectTableColumn:(NSTableColumn*)column {
  return ask(cxx, false, [&](ui::TableViewDelegate* d) {
    return d->shouldSelectTableColumn(tableView, column);
  });
}

- (BOOL)selectionShouldChangeInTableView:(NSTableView*)tableView {
  // Asked before each change the user makes: the moment to bring the
  // table's own empty-selection rule in step with the delegate.
  syncEmptySelection(cxx, tableView);
  return YES;
}

- (NSIndexSet*)tableView:(NSTableView*)tableView
    selectionIndexesForProposedSelection:(NSIndexSet*)proposed {
  return ui::filterProposedSelection(cxx, tableView, proposed);
}

- (void)tableViewSelectionDidChange:(NSNotification*)notification {
  NSTableView* tableView = static_cast<NSTableView*>([notification object]);
  ask(cxx, 0, [&](ui::TableViewDelegate* d) {
    d->selectionDidChange(tableView);
    return 0;
  });
}

- (NSString*)tableView:(NSTableView*)tableView
        toolTipForCell:(NSCell*)cell
                  rect:(NSRect*)rect
           tableColumn:(NSTableColumn*)column
                   row:(NSInteger)row
         mouseLocation:(NSPoint)mouse {
  (void)cell;
  (void)rect;
  (void)mouse;
  return ask(cxx, static_cast<NSString*>(nil), [&](ui::TableViewDelegate* d) {
    return d->toolTip(tableView, column, row);
  });
}

- (void)tableView:(NSTableView*)tableView
    willDisplayCell:(id)cell
     forTableColumn:(NSTableColumn*)column
                row:(NSInteger)row {
  (void)tableView;
  if (![cell isKindOfClass:[NSTextFieldCell class]])
    return;
  ask(cxx, 0, [&](ui::TableViewDelegate* d) {
    d->willDisplayCell(static_cast<NSCell*>(cell), column, row);
    return 0;
  });
}

@end

@implementation TableViewDelegateHorOC

- (CGFloat)tableView:(NSTableView*)tableView heightOfRow:(NSInteger)row {
  CGFloat own = [tableView rowHeight];
  return ask(cxx, own, [&](ui::TableViewDelegate* d) {
    return static_cast<CGFloat>(d->heightOfRow(tableView, row));
  });
}

@end
