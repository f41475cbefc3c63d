/*
 * Holds a check's state and mixed flag in the element itself, and links radio buttons through a
 * shared Group that observes them and deletes itself. When a member notifies, the group sets each
 * member's state to whether it is the notifying one. Joining happens in the constructor and
 * leaving in the destructor, and the last member to leave deletes the group.
 */
#include "tqcore/uilibs/mui/MuCheck.h"

#include <algorithm>
#include <cstring>

#include "tqcore/base/plat/DString.h"
#include "tqcore/uilibs/mui/MuContainer.h"
#include "tqcore/uilibs/mui/MuDecimal.h"
#include "tqcore/uilibs/mui/MuFactory.h"

namespace mui {

void MuCheck::Group::onChange(MuElement* element) {
  // A copy: setState of a back-end may notify, and an observer may then
  // delete members.
  std::vector<MuCheck*> current = members;
  for (MuCheck* member : current) {
    // A member deleted during an earlier setState is skipped instead of touched.
    if (std::find(members.begin(), members.end(), member) == members.end()) continue;
    member->setState(member == element);
  }
}

void MuCheck::Group::join(MuCheck* check) {
  members.push_back(check);
  check->setObserver(this, true);
}

void MuCheck::Group::leave(MuCheck* check) {
  check->setObserver(this, false);
  members.erase(std::remove(members.begin(), members.end(), check), members.end());
  // After the last member leaves the group is gone, so nothing may use it afterwards.
  if (members.empty()) delete this;
}

MuCheck::MuCheck(MuContainer* parent, const char* id, const char* label, int style,
                 MuCheck* radioSibling)
    : MuElement(parent, id, label), style(uint32_t(style)) {
  if (this->style != Radio) return;
  // A sibling that is no radio button has no group, so a new group starts here.
  group = radioSibling && radioSibling->group ? radioSibling->group : new Group;
  group->join(this);
}

MuCheck::~MuCheck() {
  if (group) group->leave(this);
}

MuCheck* MuCheck::create(MuContainer* parent, const char* id, const char* label, int style,
                         MuCheck* radioSibling, const char* text) {
  MuCheck* check = MUI_FACTORY_CALL(muCheckFactory, parent, id, label, style, radioSibling, text);
  parent->addChild(check);
  return check;
}

void MuCheck::setState(bool checked) {
  state = checked ? On : Off;
  mixedAllowed = false;
}

void MuCheck::setMixed(bool mixed) {
  if (mixed) {
    state = Mixed;
  } else if (state == Mixed) {
    state = Off;
  }
  // setMixed(false) on a check that is on or off keeps its state and only withdraws the mixed
  // offer.
  mixedAllowed = mixed;
}

void MuCheck::takeClickedState(State clicked) {
  state = clicked;
  // A click that leaves the mixed state withdraws it; a click onto it keeps it offered.
  if (state != Mixed) mixedAllowed = false;
}

void MuCheck::setLabel(const char*) {}

const char* MuCheck::getTypeName() const { return "check"; }

plat::String MuCheck::getStateText() const {
  plat::DString text;
  text.append(MuElement::getStateText().str());
  text.appendf("element Check\ntype %s\nvalue %d\nindeterminate %d\n",
               style == Radio ? "Radio" : "Normal", getState() ? 1 : 0, isMixed() ? 1 : 0);
  return plat::String(text.str());
}

int MuCheck::performCommand(const char* command, const char* argument) {
  if (!command || strcmp(command, "click") != 0) return 0;
  if (getFlags() != 0 || !isShown()) return 0;
  int value = 0;
  if (!parseDecimalArgument(argument, value)) return 0;
  // Example: argument "2" checks, "0" unchecks, and "x" or "" answers 0 without a change. For a
  // radio button, the notification reaches its group, which unchecks the others.
  setState(value != 0);
  notifyObservers(this, NotifyChanged);
  return 1;
}

}  // namespace mui
