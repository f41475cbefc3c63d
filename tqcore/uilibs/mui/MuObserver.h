// mui::MuObserver: how application code hears of element events. Every
// element is an observer too, so containers and composite controls observe
// their children through the same interface.
#pragma once

#include <cstdint>

namespace mui {

class MuElement;
class MuDialog;

// Notification codes, the same for every element type.
enum NotifyCode : uint32_t {
  NotifyChanged = 0,        // a value changed (control value, page, pane sizes)
  NotifyAction = 1,         // activated: pressed, selected, Return or Escape
  NotifyRowActivated = 2,   // a list row was double-clicked
  NotifyDialogClosed = 3,
  NotifyFocusGained = 4,    // the window became key
  NotifyFocusLost = 5,
  NotifyDialogLayout = 6,   // the dialog has been laid out
  NotifyStyleApplied = 7,   // the dialog re-applied its text style
};

class MuObserver {
public:
  // Dispatches code 0 to onChange and 1 to onAction with the source, 3 to
  // onDialogClosed and 6 to onDialogLayout with the source's dialog; every
  // other code is ignored here (observers that want it override notify).
  virtual void notify(MuElement* source, uint32_t code);
  virtual void onAction(MuElement* element);
  virtual void onChange(MuElement* element);
  // dialog is null when the source's tree has no dialog at its root.
  virtual void onDialogClosed(MuDialog* dialog);
  virtual void onDialogLayout(MuDialog* dialog);
  virtual ~MuObserver() {}
};

}  // namespace mui
