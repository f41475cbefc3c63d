// Following a view's size: a ui::ViewNotifyCxx observes the frame changes
// (NSViewFrameDidChangeNotification) of one or more views and tells its
// ui::ViewNotify which view changed. Element back-ends that lay out their
// children by their view's size hold one.
//   ui::ViewNotifyCxx notifier(this, view);  // this->viewFrameChanged(view)
// A plat::Exception thrown by the target is logged by the notification
// bridge ("Unhandled exception: %s" on "osNSUtil"). Objective-C++ only.
#pragma once

#import <AppKit/NSView.h>

#include "tqcore/base/os/NotificationRegister.h"
#include "tqcore/base/plat/NonCopyable.h"

namespace ui {

class ViewNotify {
public:
  virtual ~ViewNotify() {}
  // view's frame changed.
  virtual void viewFrameChanged(NSView* view) = 0;
};

class ViewNotifyCxx : public os::NotificationCallback, plat::NonCopyable {
public:
  // Registers with the default notification centre and, when view is not
  // nil, observes view. target is not owned and must outlive this object.
  ViewNotifyCxx(ViewNotify* target, NSView* view);
  // Removes the observer: no notification reaches the target from then on.
  ~ViewNotifyCxx() override;

  // Observes one more view.
  void addView(NSView* view);

  void notify(os::NotificationRegister* reg, NSNotification* notification) override;

private:
  ViewNotify* target_;
  os::NotificationRegister register_;
};

}  // namespace ui
