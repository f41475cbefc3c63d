/*
 * Headless list and splitter back-ends with their creators and dump values. The list keeps its
 * selected row itself, setting it to -1 when a row is refused or falls outside the rows. It
 * measures its cells with the headless text metrics. The splitter only gets a MuCommonHeadless.
 * installHeadlessListSplitterCreators, called from installHeadlessCreators, points the list and
 * splitter factory hooks here and registers the "list" and "splitter" dump values.
 */
#include <algorithm>
#include <memory>
#include <string>

#include "tqcore/base/plat/String.h"
#include "tqcore/uilibs/mui/MuFactory.h"
#include "tqcore/uilibs/mui/headless/HeadlessDump.h"
#include "tqcore/uilibs/mui/headless/MuiHeadless.h"

#include "tqcore/uilibs/mui/Mui.h"
#include "tqcore/uilibs/mui/headless/HeadlessText.h"
#include "tqcore/uilibs/mui/headless/MuCommonHeadless.h"
#include "tqcore/uilibs/mui/headless/MuListHeadless.h"
#include "tqcore/uilibs/mui/headless/MuSplitterHeadless.h"

namespace mui {

MuListHeadless::MuListHeadless(MuContainer* parent, const char* id, int style, uint32_t flags)
    : MuList(parent, id, style, flags) {
  setCommon(std::unique_ptr<MuCommon>(new MuCommonHeadless(this)));
}

void MuListHeadless::setSelection(int row) {
  RowCallback* callback = getRowCallback();
  // The range is checked first, so the callback only sees real rows. With 3 rows, setSelection(5)
  // gives -1 without asking it.
  bool allowed = row >= 0 && row < getRowCount();
  if (allowed && callback) allowed = callback->canSelectRow(this, row);
  selected = allowed ? row : -1;
}

void MuListHeadless::removeRow(int index) {
  MuList::removeRow(index);
  // If the selection now falls past the last row, it clears. With 3 rows and row 2 selected,
  // removing a row leaves 2 rows and selected becomes -1.
  if (selected >= getRowCount()) selected = -1;
}

void MuListHeadless::removeAllRows() {
  MuList::removeAllRows();
  selected = -1;
}

void MuListHeadless::setCell(int row, uint32_t columnId, const char* text) {
  // Only stores the text; nothing is drawn.
  storeCell(row, columnId, text);
}

int MuListHeadless::getPreferredWidth(int) const {
  int textSize = headless::textSizeOf(*this);
  // 8 px, plus the metric width per image column, plus each text column's widest cell. For
  // example, two text columns with widest cells of 5 and 3 chars at size 120 give 8 + 40 + 24 =
  // 72.
  int width = 8;
  for (int c = 0; c < getColumnCount(); c++) {
    if (getColumn(c).second == ImageColumn) {
      width += Mui::metrics().listColumnWidth;
      continue;
    }
    int widest = 0;
    for (int r = 0; r < getRowCount(); r++) {
      widest = std::max(widest, headless::measureText(getCell(r, c), -1, textSize).width);
    }
    width += widest;
  }
  return width;
}

int MuListHeadless::getPreferredHeight(int) const {
  // One line height per row plus one. For example, 3 rows at size 120 give 16 × 4 = 64.
  return headless::lineHeight(headless::textSizeOf(*this)) * (getRowCount() + 1);
}

MuSplitterHeadless::MuSplitterHeadless(MuContainer* parent, const char* id, bool vertical,
                                       int style, uint32_t flags)
    : MuSplitter(parent, id, vertical, style, flags) {
  setCommon(std::unique_ptr<MuCommon>(new MuCommonHeadless(this)));
}

namespace {

MuList* createList(MuContainer* parent, const char* id, int style, uint32_t flags) {
  return new MuListHeadless(parent, id, style, flags);
}

MuSplitter* createSplitter(MuContainer* parent, const char* id, bool vertical, int style,
                           uint32_t flags) {
  return new MuSplitterHeadless(parent, id, vertical, style, flags);
}

// The selected row.
std::string listValue(const MuElement& element) {
  const MuList* list = dynamic_cast<const MuList*>(&element);
  // No selection dumps "-1".
  return list ? plat::String::format("%d", list->getSelection()).str() : std::string();
}

// The pane sizes, 0 for a hidden pane: "120 0 80".
std::string splitterValue(const MuElement& element) {
  const MuSplitter* splitter = dynamic_cast<const MuSplitter*>(&element);
  if (!splitter) return std::string();
  std::string value;
  for (int size : splitter->getPaneSizes()) {
    if (!value.empty()) value += " ";
    value += std::to_string(size);
  }
  return value;
}

}  // namespace

void installHeadlessListSplitterCreators() {
  muListFactory = &createList;
  muSplitterFactory = &createSplitter;
  setHeadlessDumpValue("list", &listValue);
  setHeadlessDumpValue("splitter", &splitterValue);
}

}  // namespace mui
