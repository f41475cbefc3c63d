/*
 * Keeps the list's model in memory: a column table of id and kind pairs, and rows of cell strings
 * with one cell per column that existed when the row was made. Rows are inserted and removed by
 * index; cells are written by column id through storeCell and read by column index through
 * getCell. The state and items texts render the selection and the rows, and performCommand lets a
 * "select" command set the selection and notify observers.
 */
#include "tqcore/uilibs/mui/MuList.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "tqcore/base/plat/DString.h"
#include "tqcore/base/rdr/KeyValueLines.h"
#include "tqcore/uilibs/mui/MuContainer.h"
#include "tqcore/uilibs/mui/MuFactory.h"

namespace mui {

namespace {

// A whole decimal int (optional sign), else false.
bool parseRow(const char* text, int& row) {
  // Only an optional sign followed by at least one digit passes: "+12" gives 12, while "", "-",
  // "12a" and " 1" fail, and so does a value beyond the 32-bit range such as "99999999999".
  if (!text || !*text) return false;
  const char* digits = (*text == '-' || *text == '+') ? text + 1 : text;
  if (!*digits) return false;
  for (const char* p = digits; *p; p++) {
    if (*p < '0' || *p > '9') return false;
  }
  errno = 0;
  long value = strtol(text, nullptr, 10);
  if (errno == ERANGE || value < INT32_MIN || value > INT32_MAX) return false;
  row = int(value);
  return true;
}

}  // namespace

MuList::MuList(MuContainer* parent, const char* id, int style, uint32_t flags)
    : MuElement(parent, id, nullptr), flags(flags), style(style) {}

MuList::~MuList() {
  rows.clear();
  columns.clear();
}

MuList* MuList::create(MuContainer* parent, const char* id, int style, uint32_t flags) {
  MuList* list = MUI_FACTORY_CALL(muListFactory, parent, id, style, flags);
  parent->addChild(list);
  return list;
}

// The label and width are not kept here, and rows already present get no cell for the new column.
void MuList::addColumn(uint32_t columnId, uint32_t kind, const char*, int) {
  columns.emplace_back(columnId, kind);
}

void MuList::insertRow(int index) {
  std::vector<plat::String> row;
  for (size_t i = 0; i < columns.size(); i++) row.emplace_back("");
  // An out-of-range index, whether negative or past the end, appends the row.
  if (index < 0 || index > int(rows.size())) index = int(rows.size());
  rows.insert(rows.begin() + index, std::move(row));
}

void MuList::removeRow(int index) {
  if (index < 0 || index >= int(rows.size())) return;
  rows.erase(rows.begin() + index);
}

void MuList::removeAllRows() { rows.clear(); }

void MuList::ensureRowVisible(int) {}

void MuList::refreshRow(int) {}

const char* MuList::getTypeName() const { return "list"; }

plat::String MuList::getStateText() const {
  plat::DString text;
  text.append(MuElement::getStateText().str());
  text.appendf("element List\nvalue %d\n", getSelection());
  return plat::String(text.str());
}

plat::String MuList::getItemsText() const {
  plat::DString text;
  for (size_t r = 0; r < rows.size(); r++) {
    text.appendf("%d:", int(r));
    const std::vector<plat::String>& row = rows[r];
    for (size_t c = 0; c < row.size(); c++) {
      // Each row renders as its index, a colon and the quoted cells separated by bars, for example
      // 0:"a"|"b".
      text.appendf("%s\"%s\"", c ? "|" : "", plat::escapeLineBreaks(row[c].str()).str());
    }
    text.append("\n");
  }
  return plat::String(text.str());
}

int MuList::performCommand(const char* command, const char* argument) {
  if (!command || strcmp(command, "select") != 0) return 0;
  int row = 0;
  // Selection by command works only when the list's flags are 0 and the argument parses as a whole
  // number; the parsed row goes to setSelection as it is.
  if (getFlags() != 0 || !parseRow(argument, row)) return 0;
  setSelection(row);
  notifyObservers(this, NotifyChanged);
  return 1;
}

void MuList::insertRowWithTexts(int index, const std::vector<const char*>& texts) {
  // The index is clamped here the same way insertRow clamps it, so setRowTexts writes to the row
  // just inserted.
  if (index < 0 || index > int(rows.size())) index = int(rows.size());
  insertRow(index);
  setRowTexts(index, texts);
}

void MuList::setRowTexts(int row, const std::vector<const char*>& texts) {
  setRowTextArray(row, texts.data(), int(texts.size()));
}

void MuList::setRowTextArray(int row, const char* const* texts, int count) {
  // setCell may not change the columns, but copy the ids first all the same.
  std::vector<uint32_t> ids;
  for (const auto& column : columns) ids.push_back(column.first);
  // Texts pair with columns in column order; extra texts are ignored, and columns beyond count
  // keep their cells.
  for (size_t i = 0; i < ids.size() && int(i) < count; i++) setCell(row, ids[i], texts[i]);
}

int MuList::findColumn(uint32_t columnId) const {
  for (size_t i = 0; i < columns.size(); i++) {
    if (columns[i].first == columnId) return int(i);
  }
  return -1;
}

const char* MuList::getCell(int row, int columnIndex) const {
  if (row < 0 || row >= int(rows.size())) return nullptr;
  const std::vector<plat::String>& cells = rows[size_t(row)];
  if (columnIndex < 0 || columnIndex >= int(cells.size())) return nullptr;
  return cells[size_t(columnIndex)].str();
}

bool MuList::storeCell(int row, uint32_t columnId, const char* text) {
  int column = findColumn(columnId);
  if (row < 0 || row >= int(rows.size()) || column < 0) return false;
  std::vector<plat::String>& cells = rows[size_t(row)];
  // A row made before the column was added has no cell for it.
  if (column >= int(cells.size())) return false;
  plat::String& cell = cells[size_t(column)];
  // Returns true only when the cell changes: null and text count as different, and an equal string
  // leaves the cell as it is.
  if (cell.isNull() && !text) return false;
  if (!cell.isNull() && text && strcmp(cell.get(), text) == 0) return false;
  cell.assign(text);
  return true;
}

}  // namespace mui
