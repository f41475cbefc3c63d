// The object layouts shared between the sources of the CoreFoundation
// stand-in (strings, run-loop sources and timers, sockets) and the hooks
// by which the run loop polls and serves sockets. Not a public header.
#pragma once

#include <poll.h>

#include <string>

#include "CoreFoundation/CFRunLoop.h"
#include "CoreFoundation/CFRuntime.h"
#include "CoreFoundation/CFSocket.h"

struct __CFString : cfstandin::Object {
  std::string text;
  CFIndex utf16Length;

  __CFString(std::string t, CFIndex len, bool constant)
      : Object(constant ? nullptr : &cfstandin::deleteObject<__CFString>, cfstandin::TypeString),
        text(std::move(t)), utf16Length(len) {}
};

// A run-loop source; in this stand-in every source serves one socket.
struct __CFRunLoopSource : cfstandin::Object {
  __CFSocket* socket;       // retained by the source
  CFIndex order;
  bool valid = true;
  __CFRunLoop* loop = nullptr;  // the loop it is scheduled in (not retained)
  int memberships = 0;          // mode entries (and the common entry) holding it

  __CFRunLoopSource(__CFSocket* s, CFIndex o);
  ~__CFRunLoopSource();
};

struct __CFRunLoopTimer : cfstandin::Object {
  CFAbsoluteTime fireDate;
  double deadline;          // fireDate on the monotonic clock, in seconds
  CFTimeInterval interval;
  CFOptionFlags flags;
  CFIndex order;
  CFRunLoopTimerCallBack callout;
  CFRunLoopTimerContext context;
  unsigned long serial;     // creation order, for timers due at once
  unsigned long dateSets = 0;  // counts CFRunLoopTimerSetNextFireDate calls
  bool valid = true;
  bool firing = false;
  __CFRunLoop* loop = nullptr;
  int memberships = 0;

  __CFRunLoopTimer() : Object(&cfstandin::deleteObject<__CFRunLoopTimer>) {}
  ~__CFRunLoopTimer();
};

namespace cfstandin {

// The monotonic clock in seconds.
double monotonicSeconds();
// The text of a string.
inline const std::string& textOf(CFStringRef s) { return s->text; }

// poll(2) events the socket currently waits for (0 when none).
short socketPollEvents(__CFSocket* s);
int socketDescriptor(__CFSocket* s);
// Delivers the call-backs that revents allow, in the order connect, read,
// write, re-checking before each that the socket is still valid; true
// when a call-out ran.
bool socketPerform(__CFSocket* s, short revents);
// The source of s is going away.
void socketSourceGone(__CFSocket* s, __CFRunLoopSource* source);
// The call-backs a source's socket waits for changed (the loop's readiness
// descriptor follows).
void sourceInterestChanged(__CFRunLoopSource* source);

}  // namespace cfstandin
