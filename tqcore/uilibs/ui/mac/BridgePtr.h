// ui::BridgePtr: the one owner of a reference to a bridge, an Objective-C
// object that Cocoa calls (a delegate, a target, an observer) and that
// forwards to C++ through its public instance variable `cxx`. It points
// cxx at the C++ side when it takes the bridge and clears cxx before it
// releases its reference, so that a bridge Cocoa still holds (an
// autorelease pool, a message in flight) does nothing when called after the
// C++ side is gone. Used by the delegate attachments, the target-action
// bridge and the menu items:
//   ui::BridgePtr<ActionOC> target([[ActionOC alloc] init], callback);
// Objective-C++ only; the bridge's class must be complete where the holder
// is made, reset or destroyed.
#pragma once

#include <utility>

#include "tqcore/uilibs/ui/mac/RetainPtr.h"

namespace ui {

template <class T>
class BridgePtr {
public:
  BridgePtr() = default;
  // Takes over bridge, a reference the caller owns (nil holds nothing),
  // and points its cxx at cxx (not owned).
  template <class Cxx>
  BridgePtr(T* bridge, Cxx* cxx) : ref_(RetainPtr<T>::adopt(bridge)) {
    if (bridge)
      bridge->cxx = cxx;
  }
  BridgePtr(BridgePtr&& other) noexcept : ref_(std::move(other.ref_)) {}
  // The old bridge's cxx is cleared and its reference released.
  BridgePtr& operator=(BridgePtr&& other) noexcept {
    if (this != &other) {
      cut();
      ref_ = std::move(other.ref_);
    }
    return *this;
  }
  BridgePtr(const BridgePtr&) = delete;
  BridgePtr& operator=(const BridgePtr&) = delete;
  ~BridgePtr() { cut(); }

  // Clears cxx now and keeps the reference: from here on the bridge answers
  // as without a C++ side. For teardowns that must silence the bridge
  // before they undo what it watches.
  void cut() {
    if (T* bridge = ref_.get())
      bridge->cxx = nullptr;
  }

  T* get() const { return ref_.get(); }
  explicit operator bool() const { return static_cast<bool>(ref_); }

private:
  RetainPtr<T> ref_;
};

}  // namespace ui
