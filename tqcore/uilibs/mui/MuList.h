// mui::MuList: a table of text cells in rows and columns with one selected
// row. The list keeps the row and column model itself, so that automation
// reads every cell; the back-end shows the model, holds the selection and
// reports clicks. Created through the hook muListFactory.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "tqcore/base/plat/String.h"
#include "tqcore/uilibs/mui/MuElement.h"

namespace mui {

class MuList : public MuElement {
public:
  // Column kinds: an image column's cells are image names.
  enum ColumnKind : uint32_t { TextColumn = 0, ImageColumn = 1 };
  // Bits of the flags word the back-end reads.
  enum ListFlags : uint32_t { ShowHeaders = 1, FitTextColumns = 4, FixedSelection = 8 };

  // What the list's owner decides row by row; the back-end asks it while
  // it selects and draws.
  class RowCallback {
  public:
    virtual ~RowCallback() {}
    // Whether row may become the selected one.
    virtual bool canSelectRow(const MuList* list, int row) = 0;
    // Fills style (it comes with flags 0, size 120, weight 400, no colours)
    // for the cell of row and columnId and answers true; false leaves the
    // cell in the list's plain text.
    virtual bool getCellStyle(const MuList* list, int row, uint32_t columnId,
                              plat::Markup::Style& style) = 0;
  };

  // flags and style are kept for the back-end.
  MuList(MuContainer* parent, const char* id, int style, uint32_t flags);
  // Frees every cell of every row, then the columns.
  ~MuList() override;

  // The generic create function ("muListFactory"); adds the list to parent.
  static MuList* create(MuContainer* parent, const char* id, int style, uint32_t flags);

  // The back-end's selection: -1 for none.
  virtual void setSelection(int row) = 0;
  virtual int getSelection() const = 0;
  // Appends the (columnId, kind) pair; label and width (1 or more fixed, 0
  // left to the platform, below 0 shared) are the back-end's. Rows already
  // there get no cell for the new column.
  virtual void addColumn(uint32_t columnId, uint32_t kind, const char* label, int width);
  // Inserts a row of empty cells, one per column; a negative index or one
  // past the end appends.
  virtual void insertRow(int index);
  // Removes the row; an index out of range is ignored.
  virtual void removeRow(int index);
  virtual void removeAllRows();
  // The back-end stores text in the model (storeCell) and shows it.
  virtual void setCell(int row, uint32_t columnId, const char* text) = 0;
  // Nothing here.
  virtual void ensureRowVisible(int row);
  virtual void refreshRow(int row);

  // "list".
  const char* getTypeName() const override;
  // The base lines, then "element List" and "value %d" with the selection.
  plat::String getStateText() const override;
  // One line per row: "%d:" with the row index, then each cell quoted,
  // separated by "|": 0:"a"|"b". Line breaks and backslashes in cells are
  // escaped, so that a cell cannot start a line of its own.
  plat::String getItemsText() const override;
  // "select" with a decimal row on a list neither disabled nor locked:
  // setSelection, then notification code 0; answers 1. Anything else 0.
  int performCommand(const char* command, const char* argument) override;

  // index is clamped (negative or past the end: the row count); insertRow,
  // then setCell for each column in order with the next text.
  void insertRowWithTexts(int index, const std::vector<const char*>& texts);
  // setCell for each column in order with the next text; missing texts
  // leave their cells.
  void setRowTexts(int row, const std::vector<const char*>& texts);
  void setRowTextArray(int row, const char* const* texts, int count);
  // The column's index, or -1.
  int findColumn(uint32_t columnId) const;

  int getRowCount() const { return int(rows.size()); }
  int getColumnCount() const { return int(columns.size()); }
  // The column at index as (id, kind).
  std::pair<uint32_t, uint32_t> getColumn(int index) const { return columns[size_t(index)]; }
  // The cell text ("" for a new cell); null when the row or column does not
  // exist.
  const char* getCell(int row, int columnIndex) const;
  uint32_t getListFlags() const { return flags; }
  // Not owned; null (the default) selects any row and draws plain cells.
  void setRowCallback(RowCallback* callback) { rowCallback = callback; }
  RowCallback* getRowCallback() const { return rowCallback; }
  int getListStyle() const { return style; }

protected:
  // Stores text (null allowed) in the cell of row and columnId; false when
  // there is no such cell or it already held that text.
  bool storeCell(int row, uint32_t columnId, const char* text);

private:
  uint32_t flags;
  std::vector<std::pair<uint32_t, uint32_t>> columns;
  std::vector<std::vector<plat::String>> rows;
  int style;
  RowCallback* rowCallback = nullptr;
};

}  // namespace mui
