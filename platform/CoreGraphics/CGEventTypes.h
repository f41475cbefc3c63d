// Types of the CoreGraphics event stand-in: the event and event-source
// references, key codes, event-tap locations and modifier flags.
#pragma once

#include <cstdint>

#include "CoreFoundation/CFBase.h"

typedef struct __CGEvent* CGEventRef;
typedef struct __CGEventSource* CGEventSourceRef;

typedef uint16_t CGKeyCode;
typedef uint16_t UniChar;
typedef unsigned long UniCharCount;

typedef enum {
  kCGHIDEventTap = 0,
  kCGSessionEventTap,
  kCGAnnotatedSessionEventTap
} CGEventTapLocation;

typedef uint64_t CGEventFlags;
enum : uint64_t {
  kCGEventFlagMaskAlphaShift = 0x00010000,
  kCGEventFlagMaskShift = 0x00020000,
  kCGEventFlagMaskControl = 0x00040000,
  kCGEventFlagMaskAlternate = 0x00080000,
  kCGEventFlagMaskCommand = 0x00100000,
};
