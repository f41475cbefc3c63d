// mui::MuListMac: the Cocoa back-end of mui::MuList, an NSTableView in a
// bezelled NSScrollView fed from the rows the generic list keeps. Cells
// take their text style and background from the list's row callback,
// image columns show named images, shared columns split the width the
// others leave, and the table's selection, clicks and double clicks
// notify NotifyChanged, NotifyAction and NotifyRowActivated. Objective-C++
// only; main thread.
#pragma once

#import <AppKit/NSScrollView.h>
#import <AppKit/NSTableView.h>

#include <memory>
#include <vector>

#include "tqcore/uilibs/mui/MuList.h"
#include "tqcore/uilibs/ui/mac/Action.h"
#include "tqcore/uilibs/ui/mac/RetainPtr.h"
#include "tqcore/uilibs/ui/mac/TableViewDelegate.h"

namespace mui {

class MuListMac : public MuList, private ui::TableViewDelegate, private ui::ActionCallback {
public:
  // flags: MuList's ListFlags bits.
  MuListMac(MuContainer* parent, const char* id, int style, uint32_t flags);
  ~MuListMac() override;

  // The muListFactory creator.
  static MuList* create(MuContainer* parent, const char* id, int style, uint32_t flags);

  // Selects only row, scrolled into view, when it exists and the row
  // callback allows it; else selects none. Notifies nothing.
  void setSelection(int row) override;
  int getSelection() const override;
  // width 1 or more fixes a text column's width, 0 leaves it to the table,
  // below 0 shares the free width; an image column is listColumnWidth wide.
  void addColumn(uint32_t columnId, uint32_t kind, const char* label, int width) override;
  void insertRow(int index) override;
  void removeRow(int index) override;
  void removeAllRows() override;
  // Shows the text when it changed; with FitTextColumns the shared text
  // columns then fit their widest text.
  void setCell(int row, uint32_t columnId, const char* text) override;
  void ensureRowVisible(int row) override;
  // A row below 0 reloads every row.
  void refreshRow(int row) override;
  // 8, plus listColumnWidth per image column and the widest text of each
  // text column on one line.
  int getPreferredWidth(int height) const override;
  // Then, unless FitTextColumns is set, the shared columns split the width.
  void setSize(Size size) override;

  NSScrollView* getScrollView() const { return scrollView_.get(); }
  NSTableView* getTableView() const { return tableView_.get(); }

private:
  // ui::TableViewDelegate
  double heightOfRow(NSTableView* tableView, NSInteger row) override;
  bool shouldSelectRow(NSTableView* tableView, NSInteger row) override;
  bool allowEmptySelection(NSTableView* tableView) override;
  void selectionDidChange(NSTableView* tableView) override;
  int32_t numberOfRows(NSTableView* tableView) override;
  id objectValue(NSTableView* tableView, NSTableColumn* column, NSInteger row) override;
  void willDisplayCell(NSCell* cell, NSTableColumn* column, NSInteger row) override;

  // ui::ActionCallback
  void action(id sender) override;
  void doubleClick(id sender) override;

  // Whether the user may change the selection now.
  bool selectionMayChange() const;
  // The index of column in the list (its identifier), or -1.
  int columnIndex(NSTableColumn* column) const;
  // The row callback's style for the cell; false without a callback or one.
  bool cellStyle(int row, int column, plat::Markup::Style& style) const;
  // The width of text on one line at the row height.
  double textWidth(const char* text) const;
  // The widest cell text of column; 0 without rows.
  double widestText(int column) const;
  void distributeSharedWidths();
  void fitTextColumns();

  ui::RetainPtr<NSScrollView> scrollView_;
  ui::RetainPtr<NSTableView> tableView_;
  std::unique_ptr<ui::TableViewDelegateAttachment> delegate_;
  std::unique_ptr<ui::Action> action_;
  double rowHeight_ = 0;
  std::vector<int> requestedWidths_;
  bool programmatic_ = false;
};

}  // namespace mui
