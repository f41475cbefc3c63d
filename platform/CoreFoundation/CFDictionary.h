// Dictionaries of the CoreFoundation stand-in: immutable maps whose keys
// are strings (compared by their text), as the locale calls return them.
#pragma once

#include "CoreFoundation/CFBase.h"

typedef const struct __CFDictionary* CFDictionaryRef;

typedef const void* (*CFDictionaryRetainCallBack)(CFAllocatorRef allocator, const void* value);
typedef void (*CFDictionaryReleaseCallBack)(CFAllocatorRef allocator, const void* value);

// Only retain and release are used here; the other members are kept null.
typedef struct {
  CFIndex version;
  CFDictionaryRetainCallBack retain;
  CFDictionaryReleaseCallBack release;
  const void* copyDescription;
  const void* equal;
  const void* hash;
} CFDictionaryKeyCallBacks;

typedef struct {
  CFIndex version;
  CFDictionaryRetainCallBack retain;
  CFDictionaryReleaseCallBack release;
  const void* copyDescription;
  const void* equal;
} CFDictionaryValueCallBacks;

// Retain CF keys and values put into the dictionary; release them with it.
extern const CFDictionaryKeyCallBacks kCFTypeDictionaryKeyCallBacks;
extern const CFDictionaryValueCallBacks kCFTypeDictionaryValueCallBacks;

// A new dictionary of numValues pairs; keys must be CFStrings. A later
// duplicate key replaces the earlier value. Null callbacks do not retain.
CFDictionaryRef CFDictionaryCreate(CFAllocatorRef allocator, const void** keys,
                                   const void** values, CFIndex numValues,
                                   const CFDictionaryKeyCallBacks* keyCallBacks,
                                   const CFDictionaryValueCallBacks* valueCallBacks);
CFIndex CFDictionaryGetCount(CFDictionaryRef dict);
// The value stored under a string key with the same text, or null.
const void* CFDictionaryGetValue(CFDictionaryRef dict, const void* key);
CFTypeID CFDictionaryGetTypeID();
