// Base types of the CoreFoundation stand-in: the scalar types, the opaque
// object references and retain/release, shared by every CF* header here.
#pragma once

#include <cstdint>

typedef unsigned char Boolean;
typedef uint8_t UInt8;
typedef int32_t SInt32;
typedef uint32_t UInt32;
typedef long CFIndex;
typedef unsigned long CFOptionFlags;
typedef unsigned long CFTypeID;
typedef double CFTimeInterval;
typedef CFTimeInterval CFAbsoluteTime;

typedef const void* CFTypeRef;
typedef const struct __CFAllocator* CFAllocatorRef;
typedef const struct __CFString* CFStringRef;
typedef const struct __CFData* CFDataRef;

// Only the default allocator exists; it is null.
#define kCFAllocatorDefault ((CFAllocatorRef) nullptr)

typedef enum {
  kCFCompareLessThan = -1,
  kCFCompareEqualTo = 0,
  kCFCompareGreaterThan = 1
} CFComparisonResult;

// Adds a reference to an object and returns it; a null object is a fatal
// error, as on the real platform.
CFTypeRef CFRetain(CFTypeRef obj);
// Drops a reference; the last one frees the object. Null is a fatal error.
void CFRelease(CFTypeRef obj);
// The number of references (constant objects report a very large number).
CFIndex CFGetRetainCount(CFTypeRef obj);
// The type of an object, to compare with the ...GetTypeID() of its kind
// (strings, arrays, dictionaries, numbers, booleans, URLs and errors have
// one each). Null is a fatal error.
CFTypeID CFGetTypeID(CFTypeRef obj);
