/*
 * Gives the drop-down list element its type name, its automation state text and its automation
 * commands. The items themselves are the back-end's, reached only through the pure virtual
 * methods.
 */
#include "tqcore/uilibs/mui/MuChoice.h"

#include <cstring>

#include "tqcore/base/plat/DString.h"
#include "tqcore/base/rdr/KeyValueLines.h"
#include "tqcore/uilibs/mui/MuContainer.h"
#include "tqcore/uilibs/mui/MuDecimal.h"
#include "tqcore/uilibs/mui/MuFactory.h"

namespace mui {

MuChoice::MuChoice(MuContainer* parent, const char* id, const char* label)
    : MuElement(parent, id, label) {}

MuChoice* MuChoice::create(MuContainer* parent, const char* id, const char* label,
                           uint32_t flags) {
  MuChoice* choice = MUI_FACTORY_CALL(muChoiceFactory, parent, id, label, flags);
  parent->addChild(choice);
  return choice;
}

const char* MuChoice::getTypeName() const { return "choice"; }

plat::String MuChoice::getStateText() const {
  plat::DString text;
  text.append(MuElement::getStateText().str());
  plat::String value = getText();
  // Line breaks are escaped so that the value stays on its single valuestr line.
  plat::String escaped = plat::escapeLineBreaks(value.str());
  text.appendf("element Choice\nvalue %d\nvaluestr %s\n", getSelection(), escaped.str());
  return plat::String(text.str());
}

int MuChoice::performCommand(const char* command, const char* argument) {
  // The flags test applies to all three commands; only click also needs the choice to be shown.
  if (!command || getFlags() != 0) return 0;
  if (strcmp(command, "click") == 0) {
    if (!isShown()) return 0;
    notifyObservers(this, NotifyAction);
    return 1;
  }
  if (strcmp(command, "select") == 0) {
    int itemId = 0;
    // Example: "7" selects item 7 (or nothing when 7 has no item) and notifies; "7a" answers 0 and
    // changes nothing.
    if (!parseDecimalArgument(argument, itemId)) return 0;
    setSelection(itemId);
    notifyObservers(this, NotifyChanged);
    return 1;
  }
  if (strcmp(command, "settext") == 0) {
    // A null text is refused; an empty one is passed on.
    if (!argument) return 0;
    setText(argument);
    notifyObservers(this, NotifyChanged);
    return 1;
  }
  return 0;
}

}  // namespace mui
