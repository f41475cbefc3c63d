// mui::MuListHeadless: the list of the headless back-end. It holds the
// selection (a row out of range, or one the row callback refuses, selects
// none, without a notification, as the Cocoa table does) and prefers 8 +
// listColumnWidth per image column + the widest cell per text column, by
// one line per row plus one (the header).
#pragma once

#include "tqcore/uilibs/mui/MuList.h"

namespace mui {

class MuListHeadless : public MuList {
public:
  MuListHeadless(MuContainer* parent, const char* id, int style, uint32_t flags);

  void setSelection(int row) override;
  int getSelection() const override { return selected; }
  // Like the reloaded table: the selected index stays unless no such row
  // is left, which selects none.
  void removeRow(int index) override;
  void removeAllRows() override;
  void setCell(int row, uint32_t columnId, const char* text) override;
  int getPreferredWidth(int height) const override;
  int getPreferredHeight(int width) const override;

private:
  int selected = -1;
};

}  // namespace mui
