#include "testsupport/XWindows.h"

#include <X11/Xlib.h>
#include <X11/extensions/XRes.h>

#include <chrono>
#include <thread>
#include <vector>

namespace testsupport {

namespace {

// A window may go between listing it and asking about it: the error that
// brings is ignored (Xlib's own handler would end the program) while a
// look at the display runs, and the caller's handler put back after it.
int ignoreError(Display*, XErrorEvent*) {
  return 0;
}

class Connection {
public:
  Connection() : display_(XOpenDisplay(nullptr)) {}
  ~Connection() {
    if (display_) XCloseDisplay(display_);
  }
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;
  Display* get() const { return display_; }

private:
  Display* display_;
};

// The process id of the X client that made window, as the server knows it
// (the X-Resource extension), or -1.
long clientPid(Display* display, Window window) {
  XResClientIdSpec spec = {window, XRES_CLIENT_ID_PID_MASK};
  long count = 0;
  XResClientIdValue* values = nullptr;
  long pid = -1;
  if (XResQueryClientIds(display, 1, &spec, &count, &values) == Success) {
    for (long i = 0; i < count; i++)
      if (XResGetClientIdType(&values[i]) == XRES_CLIENT_ID_PID) pid = XResGetClientPid(&values[i]);
    XResClientIdsDestroy(count, values);
  }
  return pid;
}

std::string title(Display* display, Window window) {
  Atom type = None;
  int format = 0;
  unsigned long items = 0, after = 0;
  unsigned char* data = nullptr;
  std::string text;
  Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
  if (XGetWindowProperty(display, window, XInternAtom(display, "_NET_WM_NAME", False), 0, 1024, False,
                         utf8, &type, &format, &items, &after, &data) == Success &&
      data && format == 8)
    text.assign(reinterpret_cast<char*>(data), items);
  if (data) XFree(data);
  if (!text.empty()) return text;
  char* name = nullptr;
  if (XFetchName(display, window, &name) && name) text = name;
  if (name) XFree(name);
  return text;
}

// Adds the viewable windows of pid at window and below it (a window
// manager would put a client's window inside a frame of its own).
void collect(Display* display, Window window, pid_t pid, std::vector<XWindowInfo>& out) {
  Window root = 0, parent = 0, *children = nullptr;
  unsigned int count = 0;
  if (!XQueryTree(display, window, &root, &parent, &children, &count)) return;
  for (unsigned int i = 0; i < count; i++) {
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display, children[i], &attributes) ||
        attributes.map_state != IsViewable)
      continue;
    if (clientPid(display, children[i]) == long(pid))
      out.push_back({children[i], title(display, children[i])});
    collect(display, children[i], pid, out);
  }
  if (children) XFree(children);
}

std::vector<XWindowInfo> viewableWindows(Display* display, pid_t pid) {
  std::vector<XWindowInfo> out;
  XErrorHandler previous = XSetErrorHandler(ignoreError);
  collect(display, DefaultRootWindow(display), pid, out);
  XSync(display, False);
  XSetErrorHandler(previous);
  return out;
}

// Whether the input focus is on window or on a window inside it.
bool focusedIn(Display* display, Window window) {
  Window focus = None;
  int revert = 0;
  XGetInputFocus(display, &focus, &revert);
  XErrorHandler previous = XSetErrorHandler(ignoreError);
  Window root = DefaultRootWindow(display);
  while (focus != None && focus != PointerRoot && focus != root && focus != window) {
    Window parent = None, *children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(display, focus, &root, &parent, &children, &count)) parent = None;
    if (children) XFree(children);
    focus = parent;
  }
  XSync(display, False);
  XSetErrorHandler(previous);
  return focus == window;
}

// Asks done() every 50 ms until it holds, ended() holds, or seconds pass.
bool pollUntil(const std::function<bool()>& done, const std::function<bool()>& ended, double seconds) {
  auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  for (;;) {
    if (done()) return true;
    if (ended() || std::chrono::steady_clock::now() >= end) return done();
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
}

}  // namespace

XWindowWait waitForWindowOf(pid_t pid, const std::function<bool()>& ended, double seconds) {
  XWindowWait result;
  Connection connection;
  if (!connection.get()) {
    result.why = "the display does not open";
    return result;
  }
  std::vector<XWindowInfo> windows;
  result.found = pollUntil(
      [&] { return !(windows = viewableWindows(connection.get(), pid)).empty(); }, ended, seconds);
  if (result.found)
    result.window = windows.front();
  else
    result.why = ended() ? "the process ended without a window"
                         : "no window of the process within " + std::to_string(int(seconds)) + " s";
  return result;
}

bool waitForFocusOn(const XWindowInfo& window, const std::function<bool()>& ended, double seconds) {
  Connection connection;
  return connection.get() &&
         pollUntil([&] { return focusedIn(connection.get(), Window(window.id)); }, ended, seconds);
}

}  // namespace testsupport
