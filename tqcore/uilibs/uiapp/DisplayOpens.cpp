/*
 * Probes whether an X display accepts a connection, then closes that connection straight away.
 */
#include "tqcore/uilibs/uiapp/DisplayOpens.h"

#include <X11/Xlib.h>

namespace uiapp {

bool displayOpens(const char* display) {
  ::Display* connection = XOpenDisplay(display);
  if (!connection) return false;
  XCloseDisplay(connection);
  return true;
}

}  // namespace uiapp
