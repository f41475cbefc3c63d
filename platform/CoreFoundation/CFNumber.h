// Numbers and booleans of the CoreFoundation stand-in: immutable boxed
// integers, doubles and the two boolean constants, as found in settings
// dictionaries.
#pragma once
#include "CoreFoundation/CFBase.h"

typedef const struct __CFNumber* CFNumberRef;
typedef const struct __CFBoolean* CFBooleanRef;

typedef CFIndex CFNumberType;
enum {
  kCFNumberSInt32Type = 3,
  kCFNumberSInt64Type = 4,
  kCFNumberIntType = 9,
  kCFNumberLongType = 10,
  kCFNumberDoubleType = 13,
};

extern const CFBooleanRef kCFBooleanTrue;
extern const CFBooleanRef kCFBooleanFalse;
Boolean CFBooleanGetValue(CFBooleanRef boolean);
CFTypeID CFBooleanGetTypeID();

// A new number holding *valuePtr read as theType; null for another type.
CFNumberRef CFNumberCreate(CFAllocatorRef allocator, CFNumberType theType, const void* valuePtr);
// Stores the number as theType into *valuePtr; false when that loses
// information (a fraction, or a value out of the type's range: the stored
// value is then the nearest one) or the type is not supported.
Boolean CFNumberGetValue(CFNumberRef number, CFNumberType theType, void* valuePtr);
CFTypeID CFNumberGetTypeID();
