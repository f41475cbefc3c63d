/*
 * Both callbacks are function-local statics made on first use; canMove ignores the dialog and the
 * point and allows a drag unless the element's dynamic type is one of the excluded controls. A
 * null element passes, since dynamic_cast of null yields null.
 */
#include "tqcore/uilibs/mui/MoveCallbacks.h"

#include "tqcore/uilibs/mui/MuButton.h"
#include "tqcore/uilibs/mui/MuCheck.h"
#include "tqcore/uilibs/mui/MuList.h"

namespace mui {

MoveCallbackExceptButtons& MoveCallbackExceptButtons::instance() {
  static MoveCallbackExceptButtons callback;
  return callback;
}

bool MoveCallbackExceptButtons::canMove(MuDialog*, MuElement* element, Point) {
  return !dynamic_cast<MuButton*>(element);
}

MoveCallbackExceptControls& MoveCallbackExceptControls::instance() {
  static MoveCallbackExceptControls callback;
  return callback;
}

bool MoveCallbackExceptControls::canMove(MuDialog*, MuElement* element, Point) {
  return !dynamic_cast<MuButton*>(element) && !dynamic_cast<MuList*>(element) &&
         !dynamic_cast<MuCheck*>(element);
}

}  // namespace mui
