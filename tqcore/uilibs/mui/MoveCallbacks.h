// The two ready-made move callbacks of a dialog (MuDialog::setMoveCallback):
// a mouse-down drags the window from its background and from any element
// but the ones a click is meant for. Nothing installs them by default.
#pragma once

#include "tqcore/uilibs/mui/MuDialog.h"

namespace mui {

// Drags from the background and from anything but a button (MuButton).
class MoveCallbackExceptButtons : public MuDialog::MoveCallback {
public:
  // The one instance, made on first use.
  static MoveCallbackExceptButtons& instance();
  bool canMove(MuDialog* dialog, MuElement* element, Point point) override;
};

// Drags from the background and from anything but a button, a list or a
// check box or radio button (MuButton, MuList, MuCheck).
class MoveCallbackExceptControls : public MuDialog::MoveCallback {
public:
  // The one instance, made on first use.
  static MoveCallbackExceptControls& instance();
  bool canMove(MuDialog* dialog, MuElement* element, Point point) override;
};

}  // namespace mui
