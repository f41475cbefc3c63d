// mui::MuChoice: a drop-down list of items (an integer id and a text each),
// possibly with an editable text. The items live in the back-end's list
// control, in the order added, each id mapped to its item's index; every
// back-end keeps them the same way.
#pragma once

#include <cstdint>

#include "tqcore/uilibs/mui/MuElement.h"

namespace mui {

class MuChoice : public MuElement {
public:
  MuChoice(MuContainer* parent, const char* id, const char* label);

  // The generic create function ("muChoiceFactory"); adds the choice to parent.
  static MuChoice* create(MuContainer* parent, const char* id, const char* label,
                          uint32_t flags);

  // An id without an item selects nothing (and empties an editable text).
  virtual void setSelection(int itemId) = 0;
  // The selected item's id, -1 for none.
  virtual int getSelection() const = 0;
  virtual int getItemCount() const = 0;
  // An editable choice's text; a pop-up list selects the first item with
  // that title and keeps its selection when there is none.
  virtual void setText(const char* text) = 0;
  // The editable text, or the selected item's title ("" for none).
  virtual plat::String getText() const = 0;
  // Appends an item; an id already present loses its earlier item first:
  // addItem(9, "A"); addItem(3, "B"); addItem(9, "C") leaves 3:B, 9:C.
  virtual void addItem(int itemId, const char* text) = 0;
  // The later items move up; removing the selected item selects nothing.
  virtual void removeItem(int itemId) = 0;
  virtual void removeAllItems() = 0;

  // "choice".
  const char* getTypeName() const override;
  // The base lines, then "element Choice", "value %d" (the selected id) and
  // "valuestr %s" (the text, line breaks escaped).
  plat::String getStateText() const override;
  // On a choice neither disabled nor locked: "click" (also shown) notifies
  // code 1; "select" with a decimal id and "settext" with a text change it
  // and notify code 0. Each answers 1; anything else 0.
  int performCommand(const char* command, const char* argument) override;
};

}  // namespace mui
