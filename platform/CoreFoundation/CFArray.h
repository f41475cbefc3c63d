// Arrays of the CoreFoundation stand-in: immutable arrays of object
// references, as CFLocaleCopyPreferredLanguages returns them.
#pragma once

#include "CoreFoundation/CFBase.h"

typedef const struct __CFArray* CFArrayRef;

typedef const void* (*CFArrayRetainCallBack)(CFAllocatorRef allocator, const void* value);
typedef void (*CFArrayReleaseCallBack)(CFAllocatorRef allocator, const void* value);

// Only retain and release are used here; the other members are kept null.
typedef struct {
  CFIndex version;
  CFArrayRetainCallBack retain;
  CFArrayReleaseCallBack release;
  const void* copyDescription;
  const void* equal;
} CFArrayCallBacks;

// Retains CF objects put into the array and releases them with it.
extern const CFArrayCallBacks kCFTypeArrayCallBacks;

// A new array of numValues values; null callBacks store the values without
// retaining them.
CFArrayRef CFArrayCreate(CFAllocatorRef allocator, const void** values, CFIndex numValues,
                         const CFArrayCallBacks* callBacks);
CFIndex CFArrayGetCount(CFArrayRef array);
// The value at index (0 <= index < count; anything else is a fatal error).
const void* CFArrayGetValueAtIndex(CFArrayRef array, CFIndex index);
CFTypeID CFArrayGetTypeID();
