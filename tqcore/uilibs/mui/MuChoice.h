// mui::MuChoice: a drop-down list of items (an integer id and a text each),
// possibly with an editable text. The items live in the back-end.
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

  virtual void setSelection(int itemId) = 0;
  // The selected item's id, -1 for none.
  virtual int getSelection() const = 0;
  virtual int getItemCount() const = 0;
  virtual void setText(const char* text) = 0;
  virtual plat::String getText() const = 0;
  // An id already present replaces that item's entry.
  virtual void addItem(int itemId, const char* text) = 0;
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
