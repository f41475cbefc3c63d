// Sockets of the CoreFoundation stand-in: a native descriptor watched by a
// run loop through a run-loop source, with read, connect and write
// call-backs that can be enabled and disabled. Invalidating a socket never
// closes its descriptor: the creator owns it.
#pragma once

#include "CoreFoundation/CFBase.h"
#include "CoreFoundation/CFRunLoop.h"

typedef struct __CFSocket* CFSocketRef;
typedef int CFSocketNativeHandle;

typedef CFOptionFlags CFSocketCallBackType;
enum {
  kCFSocketNoCallBack = 0,
  kCFSocketReadCallBack = 1,     // data readable (or end of stream, error)
  kCFSocketConnectCallBack = 4,  // a non-blocking connect finished
  kCFSocketWriteCallBack = 8     // room to write
};

// Socket flags: only automatic re-enabling of the read call-back exists;
// write and connect call-backs are one-shot and need re-enabling.
enum { kCFSocketAutomaticallyReenableReadCallBack = 1 };

// The call-out: data is null except for a failed connect, where it points
// to the SInt32 error number; address is always null here.
typedef void (*CFSocketCallBack)(CFSocketRef s, CFSocketCallBackType type,
                                 CFDataRef address, const void* data, void* info);

struct CFSocketContext {
  CFIndex version;
  void* info;
  const void* (*retain)(const void* info);
  void (*release)(const void* info);
  CFStringRef (*copyDescription)(const void* info);
};

// Wraps the descriptor sock; callBackTypes are the call-backs it may ever
// deliver, all enabled at first. Flags start as
// kCFSocketAutomaticallyReenableReadCallBack.
CFSocketRef CFSocketCreateWithNative(CFAllocatorRef alloc, CFSocketNativeHandle sock,
                                     CFOptionFlags callBackTypes, CFSocketCallBack callout,
                                     const CFSocketContext* context);
CFSocketNativeHandle CFSocketGetNative(CFSocketRef s);
// Enables or disables call-back types (only those given at creation).
void CFSocketEnableCallBacks(CFSocketRef s, CFOptionFlags callBackTypes);
void CFSocketDisableCallBacks(CFSocketRef s, CFOptionFlags callBackTypes);
CFOptionFlags CFSocketGetSocketFlags(CFSocketRef s);
void CFSocketSetSocketFlags(CFSocketRef s, CFOptionFlags flags);
// The run-loop source of the socket (one per socket; a second call gives
// the same source, retained again). Null once the socket is invalid.
CFRunLoopSourceRef CFSocketCreateRunLoopSource(CFAllocatorRef alloc, CFSocketRef s,
                                               CFIndex order);
// Stops all call-backs and invalidates the socket's source; the descriptor
// stays open.
void CFSocketInvalidate(CFSocketRef s);
Boolean CFSocketIsValid(CFSocketRef s);
