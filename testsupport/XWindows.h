// The windows a process shows on an X display, seen from outside through
// Xlib: for tests that run a program as a child and must know that its
// window is on the screen before they type into it. A window belongs to the
// process whose X connection made it, as the server's X-Resource extension
// tells (GNUstep sets no _NET_WM_PID). Link testsupport_x11 to use it.
//   testsupport::XWindowWait box = testsupport::waitForWindowOf(pid, [&] { return ended(); });
//   ASSERT_TRUE(box.found) << box.why;
//   ASSERT_TRUE(testsupport::waitForFocusOn(box.window, [&] { return ended(); }));
#pragma once

#include <sys/types.h>

#include <functional>
#include <string>

namespace testsupport {

// A window as the X server has it: its id and title (_NET_WM_NAME, else
// WM_NAME; "" without one).
struct XWindowInfo {
  unsigned long id = 0;
  std::string title;
};

// What waitForWindowOf saw: the first window of the process that is
// viewable (mapped, and so is each ancestor), or why there was none.
struct XWindowWait {
  bool found = false;
  XWindowInfo window;
  std::string why;
};

// Waits until process pid has a viewable window on $DISPLAY, checking every
// 50 ms; gives up when ended() answers true (the process is gone: no
// window will come) or after seconds, a generous bound.
XWindowWait waitForWindowOf(pid_t pid, const std::function<bool()>& ended, double seconds = 30);

// Waits until the X input focus is on window or inside it (keys typed then
// reach it), checking every 50 ms; gives up when ended() answers true or
// after seconds.
bool waitForFocusOn(const XWindowInfo& window, const std::function<bool()>& ended,
                    double seconds = 30);

}  // namespace testsupport
