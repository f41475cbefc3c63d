// URLs of the CoreFoundation stand-in: made from a string and read back as
// one; no parsing into parts.
#pragma once

#include "CoreFoundation/CFBase.h"

typedef const struct __CFURL* CFURLRef;

// A URL holding URLString. Null when the text holds a character a URL may
// not (space, control, non-ASCII byte) or a '%' not followed by two
// hexadecimal digits. baseURL must be null here.
CFURLRef CFURLCreateWithString(CFAllocatorRef allocator, CFStringRef URLString, CFURLRef baseURL);

// The URL's text; not retained for the caller.
CFStringRef CFURLGetString(CFURLRef url);
CFTypeID CFURLGetTypeID();
