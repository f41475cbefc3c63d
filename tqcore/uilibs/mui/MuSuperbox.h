// mui::MuSuperbox: a text box with a drop-down list shown in a pop-up
// dialog of its own, below the box. The back-end supplies the text box and
// hands the special keys typed into it to handleKey; the key callback sees
// each of them first. Tab, Return and Escape close the list; Escape with
// the list shown is consumed, so that only a second Escape reaches the
// dialog.
#pragma once

#include <cstdint>
#include <memory>

#include "tqcore/base/plat/String.h"
#include "tqcore/uilibs/mui/MuDialog.h"
#include "tqcore/uilibs/mui/MuElement.h"

namespace mui {

class MuSuperbox : public MuElement {
public:
  // Consulted first for every special key.
  class KeyCallback {
  public:
    virtual ~KeyCallback() {}
    // True when the key was handled.
    virtual bool superboxKey(MuSuperbox* superbox, uint32_t keysym) = 0;
  };

  // keyCallback is not owned and must outlive the superbox. The pop-up
  // dialog "<root dialog id>_<dotted path>_popup" (every "." made "_") is
  // created hidden, popupHeight high, with margin 0.
  MuSuperbox(MuContainer* parent, const char* id, const char* label, KeyCallback* keyCallback,
             int popupHeight);
  // Deletes the pop-up.
  ~MuSuperbox() override;

  // The generic create function ("muSuperboxFactory"); adds the superbox to
  // parent.
  static MuSuperbox* create(MuContainer* parent, const char* id, const char* label,
                            KeyCallback* keyCallback, int popupHeight);

  // This superbox for 0, else null.
  virtual MuSuperbox* getBox(int index);
  // true: places the pop-up below the text box, as wide as the box, and
  // shows it; false hides it.
  virtual void showPopup(bool show);
  virtual plat::String getText() const = 0;
  virtual void setText(const char* text) = 0;
  // Nothing here; the back-end shows it.
  virtual void setPlaceholder(const char* text);
  // The text box in element coordinates.
  virtual Rect getBoxRect() const = 0;

  // A special key typed into the box (keypad Enter and Tab count as Return
  // and Tab); true when it was consumed.
  bool handleKey(uint32_t keysym);

  // "superbox".
  const char* getTypeName() const override;
  // The base lines, then "element Superbox", "value %s" with the text (line
  // breaks and backslashes escaped) and "popup-dialogid %s".
  plat::String getStateText() const override;
  // Nothing (0) while disabled or locked. "settext" with a text sets it,
  // notifies code 0 and answers 1; "pressenter" answers handleKey(Return).
  int performCommand(const char* command, const char* argument) override;

  MuDialog* getPopup() const { return popup.get(); }
  KeyCallback* getKeyCallback() const { return keyCallback; }

private:
  KeyCallback* keyCallback;
  std::unique_ptr<MuDialog> popup;
};

// The hook of the superbox's creator; null until a back-end installs it.
extern MuSuperbox* (*muSuperboxFactory)(MuContainer* parent, const char* id, const char* label,
                                        MuSuperbox::KeyCallback* keyCallback, int popupHeight);

}  // namespace mui
