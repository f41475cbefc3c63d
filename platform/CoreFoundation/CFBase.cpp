#include "CoreFoundation/CFBase.h"

#include <cstdio>
#include <cstdlib>
#include <limits>

#include "CoreFoundation/CFRuntime.h"

namespace {

cfstandin::Object* objectOf(CFTypeRef obj) {
  if (!obj) {
    fputs("CoreFoundation: retain or release of a null object\n", stderr);
    abort();
  }
  return const_cast<cfstandin::Object*>(static_cast<const cfstandin::Object*>(obj));
}

}  // namespace

CFTypeRef CFRetain(CFTypeRef obj) {
  cfstandin::Object* o = objectOf(obj);
  // A relaxed increment is enough because the caller already holds a reference that keeps the
  // object alive.
  if (o->finalize)
    o->refs.fetch_add(1, std::memory_order_relaxed);
  return obj;
}

void CFRelease(CFTypeRef obj) {
  cfstandin::Object* o = objectOf(obj);
  // fetch_sub returning 1 means this was the last reference. acq_rel makes other threads' earlier
  // writes visible before the finalizer runs.
  if (o->finalize && o->refs.fetch_sub(1, std::memory_order_acq_rel) == 1)
    o->finalize(o);
}

CFIndex CFGetRetainCount(CFTypeRef obj) {
  cfstandin::Object* o = objectOf(obj);
  if (!o->finalize)
    return std::numeric_limits<CFIndex>::max();
  return o->refs.load(std::memory_order_relaxed);
}

const void* cfstandin::retainCallBack(CFAllocatorRef, const void* value) {
  return CFRetain(value);
}

void cfstandin::releaseCallBack(CFAllocatorRef, const void* value) {
  CFRelease(value);
}

CFTypeID CFGetTypeID(CFTypeRef obj) {
  return objectOf(obj)->typeId;
}
