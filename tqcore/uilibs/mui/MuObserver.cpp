/*
 * Routes each notification code to its handler, looking up the source's dialog for the closed and
 * layout codes. Every handler does nothing by default, so observers override only the events they
 * need.
 */
#include "tqcore/uilibs/mui/MuObserver.h"

#include "tqcore/uilibs/mui/MuDialog.h"

namespace mui {

void MuObserver::notify(MuElement* source, uint32_t code) {
  switch (code) {
    case NotifyChanged:
      onChange(source);
      break;
    case NotifyAction:
      onAction(source);
      break;
    case NotifyDialogClosed:
      onDialogClosed(MuDialog::getDialog(source));
      break;
    case NotifyDialogLayout:
      onDialogLayout(MuDialog::getDialog(source));
      break;
    default:
      break;
  }
}

void MuObserver::onAction(MuElement*) {}
void MuObserver::onChange(MuElement*) {}
void MuObserver::onDialogClosed(MuDialog*) {}
void MuObserver::onDialogLayout(MuDialog*) {}

}  // namespace mui
