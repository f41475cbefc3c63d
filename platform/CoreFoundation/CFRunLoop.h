// Run loops of the CoreFoundation stand-in: one loop per thread, made on
// first use, that waits with poll(2) and delivers socket sources and timers
// on its own thread, one call-out at a time, in named modes.
#pragma once

#include "CoreFoundation/CFBase.h"
#include "CoreFoundation/CFDate.h"
#include "CoreFoundation/CFString.h"

typedef struct __CFRunLoop* CFRunLoopRef;
typedef struct __CFRunLoopSource* CFRunLoopSourceRef;
typedef struct __CFRunLoopTimer* CFRunLoopTimerRef;
typedef CFStringRef CFRunLoopMode;

// The mode loops run in by default.
extern const CFRunLoopMode kCFRunLoopDefaultMode;
// Pseudo-mode: what is added to it is served in every common mode (at
// first the default mode and AppKit's "NSModalPanelRunLoopMode", in which
// modal dialogs run; CFRunLoopAddCommonMode adds more).
extern const CFRunLoopMode kCFRunLoopCommonModes;

typedef SInt32 CFRunLoopRunResult;
enum {
  kCFRunLoopRunFinished = 1,       // the mode has no sources and no timers
  kCFRunLoopRunStopped = 2,        // CFRunLoopStop ended the run
  kCFRunLoopRunTimedOut = 3,       // the given time passed
  kCFRunLoopRunHandledSource = 4   // a source fired (when asked to return)
};

typedef void (*CFRunLoopTimerCallBack)(CFRunLoopTimerRef timer, void* info);

// Context of a timer: info is handed to the call-out; retain is called on
// it at creation and release when the timer is freed (both may be null).
struct CFRunLoopTimerContext {
  CFIndex version;
  void* info;
  const void* (*retain)(const void* info);
  void (*release)(const void* info);
  CFStringRef (*copyDescription)(const void* info);
};

// The calling thread's run loop, made on first use (not retained for the
// caller; it lives until the thread ends and its last reference goes).
CFRunLoopRef CFRunLoopGetCurrent();

// Runs the current thread's loop in the default mode until it is stopped
// or its mode is empty.
void CFRunLoopRun();
// Runs the current thread's loop in mode for at most seconds. With
// returnAfterSourceHandled, returns once a socket source has fired (timers
// do not count). Runs may nest inside call-outs.
CFRunLoopRunResult CFRunLoopRunInMode(CFRunLoopMode mode, CFTimeInterval seconds,
                                      Boolean returnAfterSourceHandled);
// Ends the innermost run of rl (after the current call-out); from another
// thread it also wakes the loop. A stop while rl is not running ends its
// next run at once.
void CFRunLoopStop(CFRunLoopRef rl);
// Makes rl leave its wait; safe from any thread.
void CFRunLoopWakeUp(CFRunLoopRef rl);
// Adds mode to the common modes: everything added to kCFRunLoopCommonModes
// is served in it too.
void CFRunLoopAddCommonMode(CFRunLoopRef rl, CFRunLoopMode mode);

// Ours, not CoreFoundation's: a descriptor of rl (owned by it, open until
// the loop is freed) that polls readable while a socket source scheduled
// in the common modes is ready for a call-back it waits for, a common
// timer is due, or rl was woken (CFRunLoopWakeUp, a stop from another
// thread). Another event loop watches it and then runs rl in a common mode
// with a time-out of 0 to serve what is ready; the descriptor follows every
// change of sources, timers and call-back types. Made on first call, on
// rl's own thread; a loop never asked keeps none.
int CFStandInRunLoopGetDescriptor(CFRunLoopRef rl);

// Schedules a source in a mode of rl (a source belongs to one loop; adding
// it to another is ignored); removing it from a mode it is not in does
// nothing. These and the timer calls below belong to rl's own thread.
void CFRunLoopAddSource(CFRunLoopRef rl, CFRunLoopSourceRef source, CFRunLoopMode mode);
void CFRunLoopRemoveSource(CFRunLoopRef rl, CFRunLoopSourceRef source, CFRunLoopMode mode);
Boolean CFRunLoopContainsSource(CFRunLoopRef rl, CFRunLoopSourceRef source, CFRunLoopMode mode);
// Removes the source from every mode; it never fires again.
void CFRunLoopSourceInvalidate(CFRunLoopSourceRef source);
Boolean CFRunLoopSourceIsValid(CFRunLoopSourceRef source);

// A timer first due at fireDate (absolute time), then every interval
// seconds; an interval of 0 or less makes a one-shot timer that is
// invalidated after it fires. flags and order are kept but unused.
CFRunLoopTimerRef CFRunLoopTimerCreate(CFAllocatorRef alloc, CFAbsoluteTime fireDate,
                                       CFTimeInterval interval, CFOptionFlags flags,
                                       CFIndex order, CFRunLoopTimerCallBack callout,
                                       CFRunLoopTimerContext* context);
void CFRunLoopAddTimer(CFRunLoopRef rl, CFRunLoopTimerRef timer, CFRunLoopMode mode);
void CFRunLoopRemoveTimer(CFRunLoopRef rl, CFRunLoopTimerRef timer, CFRunLoopMode mode);
Boolean CFRunLoopContainsTimer(CFRunLoopRef rl, CFRunLoopTimerRef timer, CFRunLoopMode mode);
// Moves the next firing to fireDate. Set inside the timer's own call-out,
// the date is kept; otherwise a repeating timer is next due at its old
// date plus the interval, skipping periods that were missed.
void CFRunLoopTimerSetNextFireDate(CFRunLoopTimerRef timer, CFAbsoluteTime fireDate);
CFAbsoluteTime CFRunLoopTimerGetNextFireDate(CFRunLoopTimerRef timer);
CFTimeInterval CFRunLoopTimerGetInterval(CFRunLoopTimerRef timer);
// Removes the timer from every mode; it never fires again.
void CFRunLoopTimerInvalidate(CFRunLoopTimerRef timer);
Boolean CFRunLoopTimerIsValid(CFRunLoopTimerRef timer);
