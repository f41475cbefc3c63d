/*
 * Wraps a native descriptor as a reference-counted socket whose enabled call-back types decide
 * which poll events its run-loop source asks for. The run loop reads socketPollEvents and
 * socketDescriptor, polls, and passes the result to socketPerform, which delivers connect, then
 * read, then write. Connect and write are disabled before their call-outs, so each fires once
 * until re-enabled; read is held back and restored by performRead. Every change to enabled goes
 * through interestChanged so the source's descriptor follows it, and socketSourceGone clears the
 * source pointer.
 */
#include "CoreFoundation/CFSocket.h"

#include <poll.h>
#include <sys/socket.h>

#include "CoreFoundation/CFInternal.h"

using cfstandin::Ref;

namespace {

// Only these three types survive from callBackTypes at creation, so any other bit can never be
// enabled later either.
const CFOptionFlags kSupportedTypes =
    kCFSocketReadCallBack | kCFSocketConnectCallBack | kCFSocketWriteCallBack;

}  // namespace

// Starts with one reference from Object and frees itself through deleteObject once the last
// reference is released.
struct __CFSocket : cfstandin::Object {
  int fd;
  CFOptionFlags types;    // given at creation
  // Always a subset of types: enabling masks with it, and the read bit is only set back after it
  // was enabled.
  CFOptionFlags enabled;  // enabled now
  // Holds only the automatic read re-enable bit, because CFSocketSetSocketFlags masks to it.
  CFOptionFlags flags = kCFSocketAutomaticallyReenableReadCallBack;
  CFSocketCallBack callout;
  CFSocketContext context{};
  bool valid = true;
  // The read call-back is held back while its call-out runs and comes back
  // afterwards unless the call-out enabled or disabled it itself.
  bool readHeld = false;
  __CFRunLoopSource* source = nullptr;  // not retained

  __CFSocket() : Object(&cfstandin::deleteObject<__CFSocket>) {}
  // Gives back the info that was retained at creation.
  ~__CFSocket() {
    if (context.release)
      context.release(context.info);
  }
};

namespace {

// The enabled call-backs changed; the loop's readiness descriptor follows
// before any call-out runs, so that a run nested in it sees the change.
void interestChanged(__CFSocket* s) {
  if (s->source)
    cfstandin::sourceInterestChanged(s->source);
}

void call(__CFSocket* s, CFSocketCallBackType type, const void* data) {
  s->callout(s, type, nullptr, data, s->context.info);
}

// Delivers the read call-back; the read type comes back afterwards (also
// when the call-out throws) when the socket re-enables it automatically.
void performRead(__CFSocket* s) {
  // The guard's destructor runs on return and on unwinding alike. If the call-out enabled or
  // disabled read itself, readHeld is already false and the call-out's choice stands.
  struct Reenable {
    __CFSocket* s;
    ~Reenable() {
      if (s->readHeld) {
        s->readHeld = false;
        // An invalidated socket, or one without the re-enable flag, keeps read off after the
        // call-out.
        if (s->valid && (s->flags & kCFSocketAutomaticallyReenableReadCallBack))
          s->enabled |= kCFSocketReadCallBack;
        interestChanged(s);
      }
    }
  } reenable{s};
  // Read goes off before the call-out, so a run loop nested in it does not poll for read and
  // deliver the same readiness again.
  s->enabled &= ~CFOptionFlags(kCFSocketReadCallBack);
  s->readHeld = true;
  interestChanged(s);
  call(s, kCFSocketReadCallBack, nullptr);
}

}  // namespace

// Read maps to POLLIN, while connect and write both wait for POLLOUT; e.g. read and write enabled
// give POLLIN|POLLOUT, and an invalid socket gives 0.
short cfstandin::socketPollEvents(__CFSocket* s) {
  if (!s->valid)
    return 0;
  short events = 0;
  if (s->enabled & kCFSocketReadCallBack)
    events |= POLLIN;
  if (s->enabled & (kCFSocketConnectCallBack | kCFSocketWriteCallBack))
    events |= POLLOUT;
  return events;
}

int cfstandin::socketDescriptor(__CFSocket* s) {
  return s->fd;
}

// hold keeps the socket alive through call-outs that may release the caller's reference. Returns
// whether any call-out ran.
bool cfstandin::socketPerform(__CFSocket* s, short revents) {
  Ref<__CFSocket> hold(s);
  // An error or hang-up counts as readiness for every enabled type, so the call-out gets to see
  // the failure.
  bool failed = revents & (POLLERR | POLLHUP | POLLNVAL);
  bool called = false;
  if (s->valid && (s->enabled & kCFSocketConnectCallBack) && ((revents & POLLOUT) || failed)) {
    s->enabled &= ~CFOptionFlags(kCFSocketConnectCallBack);
    interestChanged(s);
    int error = 0;
    socklen_t len = sizeof error;
    // SO_ERROR gives the connect result; when it cannot be read, the connect is reported as
    // successful, with null data.
    if (getsockopt(s->fd, SOL_SOCKET, SO_ERROR, &error, &len) != 0)
      error = 0;
    // The error is passed as the address of a local, so it lives only for the call-out.
    SInt32 code = error;
    call(s, kCFSocketConnectCallBack, error ? &code : nullptr);
    called = true;
  }
  // valid is checked again because the previous call-out may have invalidated the socket.
  if (s->valid && (s->enabled & kCFSocketReadCallBack) &&
      ((revents & (POLLIN | POLLPRI)) || failed)) {
    performRead(s);
    called = true;
  }
  // The same POLLOUT can fire both connect and write in one pass when both are enabled.
  if (s->valid && (s->enabled & kCFSocketWriteCallBack) && ((revents & POLLOUT) || failed)) {
    s->enabled &= ~CFOptionFlags(kCFSocketWriteCallBack);
    interestChanged(s);
    call(s, kCFSocketWriteCallBack, nullptr);
    called = true;
  }
  return called;
}

// Compares first, so a call naming some other source leaves the current one alone.
void cfstandin::socketSourceGone(__CFSocket* s, __CFRunLoopSource* source) {
  if (s->source == source)
    s->source = nullptr;
}

// A negative descriptor gives null. The context is copied, and its info is retained once here.
CFSocketRef CFSocketCreateWithNative(CFAllocatorRef, CFSocketNativeHandle sock,
                                     CFOptionFlags callBackTypes, CFSocketCallBack callout,
                                     const CFSocketContext* context) {
  if (sock < 0)
    return nullptr;
  auto* s = new __CFSocket;
  s->fd = sock;
  s->types = callBackTypes & kSupportedTypes;
  s->enabled = s->types;
  s->callout = callout;
  if (context)
    s->context = *context;
  if (s->context.retain)
    s->context.info = const_cast<void*>(s->context.retain(s->context.info));
  return s;
}

CFSocketNativeHandle CFSocketGetNative(CFSocketRef s) {
  return s->fd;
}

// Enabling read from inside its own call-out clears readHeld, so performRead's guard leaves it as
// set.
void CFSocketEnableCallBacks(CFSocketRef s, CFOptionFlags callBackTypes) {
  if (!s->valid)
    return;
  callBackTypes &= s->types;
  s->enabled |= callBackTypes;
  if (callBackTypes & kCFSocketReadCallBack)
    s->readHeld = false;
  interestChanged(s);
}

// Disabling read likewise clears readHeld, so read stays off after the call-out even with
// automatic re-enabling.
void CFSocketDisableCallBacks(CFSocketRef s, CFOptionFlags callBackTypes) {
  s->enabled &= ~callBackTypes;
  if (callBackTypes & kCFSocketReadCallBack)
    s->readHeld = false;
  interestChanged(s);
}

CFOptionFlags CFSocketGetSocketFlags(CFSocketRef s) {
  return s->flags;
}

void CFSocketSetSocketFlags(CFSocketRef s, CFOptionFlags flags) {
  s->flags = flags & kCFSocketAutomaticallyReenableReadCallBack;
}

// Only one source per socket exists; later calls add a retain to it instead of making another.
CFRunLoopSourceRef CFSocketCreateRunLoopSource(CFAllocatorRef, CFSocketRef s, CFIndex order) {
  if (!s->valid)
    return nullptr;
  if (s->source) {
    CFRetain(s->source);
    return s->source;
  }
  s->source = new __CFRunLoopSource(s, order);
  return s->source;
}

// Only the first call acts. Both local references keep their objects alive while the source is
// invalidated.
void CFSocketInvalidate(CFSocketRef s) {
  if (!s->valid)
    return;
  Ref<__CFSocket> hold(s);
  s->valid = false;
  s->enabled = 0;
  if (s->source) {
    Ref<__CFRunLoopSource> source(s->source);
    CFRunLoopSourceInvalidate(s->source);
  }
}

Boolean CFSocketIsValid(CFSocketRef s) {
  return s->valid;
}
