// mui::MuCheck: a check box or a radio button. The state (off, on or mixed)
// lives here, so that every back-end answers alike; a back-end shows it and
// hands a user's click back with takeClickedState. Radio buttons created
// beside each other share a group that keeps exactly the last changed
// member checked.
#pragma once

#include <cstdint>
#include <vector>

#include "tqcore/uilibs/mui/MuElement.h"

namespace mui {

class MuCheck : public MuElement {
public:
  enum Style : uint32_t { Normal = 0, Radio = 1 };

  // The radio buttons that belong together. It observes each member; when
  // one notifies code 0 it checks that one and unchecks the others. It
  // deletes itself when its last member leaves.
  class Group : public MuObserver {
  public:
    void onChange(MuElement* element) override;
    const std::vector<MuCheck*>& getMembers() const { return members; }
    size_t getCount() const { return members.size(); }

  private:
    friend class MuCheck;
    void join(MuCheck* check);
    // Deletes this group when it was the last member.
    void leave(MuCheck* check);

    std::vector<MuCheck*> members;  // in joining order, not owned
  };

  // A radio button (style 1) joins radioSibling's group when that is a radio
  // button, else starts a group of its own.
  MuCheck(MuContainer* parent, const char* id, const char* label, int style,
          MuCheck* radioSibling);
  // Leaves the group.
  ~MuCheck() override;

  // The generic create function ("muCheckFactory"); adds the check to parent.
  // text: the back-end's image name, or null.
  static MuCheck* create(MuContainer* parent, const char* id, const char* label, int style,
                         MuCheck* radioSibling = nullptr, const char* text = nullptr);

  // On or off; ends the mixed state and no longer offers it to clicks.
  virtual void setState(bool checked);
  // True only when on: a mixed check answers false.
  virtual bool getState() const { return state == On; }
  // true shows the mixed state and offers it to clicks; false turns a
  // mixed check off and no longer offers it. setState(true);
  // setMixed(true) leaves getState() false and isMixed() true.
  virtual void setMixed(bool mixed);
  virtual bool isMixed() const { return state == Mixed; }
  // Nothing here.
  virtual void setLabel(const char* label);

  // "check".
  const char* getTypeName() const override;
  // The base lines, then "element Check", "type Radio" or "type Normal",
  // "value %d" and "indeterminate %d".
  plat::String getStateText() const override;
  // "click" with a decimal argument (non-zero checks) on a check that is
  // shown, neither disabled nor locked: sets the state, notifies code 0 and
  // answers 1. Anything else answers 0.
  int performCommand(const char* command, const char* argument) override;

  uint32_t getCheckStyle() const { return style; }
  Group* getGroup() const { return group; }

  // The shown state: -1 mixed, 0 off, 1 on.
  enum State : int { Mixed = -1, Off = 0, On = 1 };
  State getShownState() const { return state; }
  // Whether a click may still reach the mixed state.
  bool isMixedAllowed() const { return mixedAllowed; }

protected:
  // The state a user's click left on screen: stored, and the mixed state is
  // no longer offered once it is left. Observers are the caller's.
  void takeClickedState(State clicked);

private:
  uint32_t style;
  State state = Off;
  bool mixedAllowed = false;
  Group* group = nullptr;
};

}  // namespace mui
