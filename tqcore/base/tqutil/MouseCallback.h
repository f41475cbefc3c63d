// The platform-independent mouse events that a back-end's mouse handler
// (ui::MouseHandlerMac) hands to an element (every mui::MuElement is a
// MouseCallback), and the interface that receives them.
#pragma once

#include <cstdint>

namespace tqutil {

struct MouseEvent {
  enum Code : int32_t {
    ButtonDown = 0,
    ButtonUp = 1,      // after a down seen by the same handler
    DoubleClick = 2,
    Click = 3,         // the double-click time passed after an up
    Move = 4,
    Leave = 5,
    ContextMenu = 6,
  };
  int32_t code = 0;
  int32_t x = 0;  // in the sending view's coordinates
  int32_t y = 0;
  const void* sender = nullptr;  // the handler or view that sent it
};

class MouseCallback {
public:
  virtual ~MouseCallback() {}
  // True when the event was handled.
  virtual bool mouseEvent(const MouseEvent& event) = 0;
};

}  // namespace tqutil
