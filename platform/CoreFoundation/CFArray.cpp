/*
 * Immutable arrays backed by a vector of pointers. CFArrayCreate passes each value through the
 * retain callback, if there is one, and remembers the release callback. The destructor applies
 * that callback to every value once the object is finalized through the deleter handed to Object.
 * With null callbacks, values are stored raw and never released.
 */
#include "CoreFoundation/CFArray.h"

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "CoreFoundation/CFRuntime.h"

struct __CFArray : cfstandin::Object {
  std::vector<const void*> values;
  CFArrayReleaseCallBack release = nullptr;

  __CFArray() : Object(&cfstandin::deleteObject<__CFArray>, cfstandin::TypeArray) {}
  ~__CFArray() {
    if (release)
      for (const void* v : values) release(nullptr, v);
  }
};

// Retain and release go through CFRetain and CFRelease, so every value must be a non-null CF
// object; a null one aborts.
const CFArrayCallBacks kCFTypeArrayCallBacks = {0, cfstandin::retainCallBack,
                                                 cfstandin::releaseCallBack, nullptr, nullptr};

CFArrayRef CFArrayCreate(CFAllocatorRef, const void** values, CFIndex numValues,
                         const CFArrayCallBacks* callBacks) {
  __CFArray* array = new __CFArray;
  for (CFIndex i = 0; i < numValues; i++) {
    const void* v = values[i];
    // Without a retain callback, the pointer is stored as given.
    if (callBacks && callBacks->retain) v = callBacks->retain(nullptr, v);
    array->values.push_back(v);
  }
  if (callBacks) array->release = callBacks->release;
  return array;
}

CFIndex CFArrayGetCount(CFArrayRef array) {
  return CFIndex(array->values.size());
}

const void* CFArrayGetValueAtIndex(CFArrayRef array, CFIndex index) {
  // An out-of-range index, including a negative one, prints a message and aborts rather than
  // returning null.
  if (index < 0 || size_t(index) >= array->values.size()) {
    fputs("CoreFoundation: CFArrayGetValueAtIndex index out of bounds\n", stderr);
    abort();
  }
  return array->values[size_t(index)];
}

CFTypeID CFArrayGetTypeID() {
  return cfstandin::TypeArray;
}
