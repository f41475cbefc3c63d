// Strings of the CoreFoundation stand-in: immutable UTF-8 texts, created
// from C strings, read back into C buffers and compared. CFSTR makes
// constant strings that live for the whole run.
#pragma once

#include "CoreFoundation/CFBase.h"

typedef UInt32 CFStringEncoding;
#define kCFStringEncodingUTF8 ((CFStringEncoding) 0x08000100)
#define kCFStringEncodingASCII ((CFStringEncoding) 0x0600)

typedef CFOptionFlags CFStringCompareFlags;

// A constant string for a literal; the same text gives the same object.
#define CFSTR(text) CFStringMakeConstantString("" text "")
CFStringRef CFStringMakeConstantString(const char* text);

// A new string from a NUL-terminated text in UTF-8 or ASCII; null when the
// bytes are not valid in that encoding or the encoding is not supported.
CFStringRef CFStringCreateWithCString(CFAllocatorRef alloc, const char* cStr,
                                      CFStringEncoding encoding);
// The length in UTF-16 units.
CFIndex CFStringGetLength(CFStringRef str);
// Copies the text with a NUL into buffer (bufferSize bytes); false when it
// does not fit or cannot be expressed in the encoding.
Boolean CFStringGetCString(CFStringRef str, char* buffer, CFIndex bufferSize,
                           CFStringEncoding encoding);
// Orders two strings by their bytes; no compare flags are supported.
CFComparisonResult CFStringCompare(CFStringRef a, CFStringRef b,
                                   CFStringCompareFlags options);
CFTypeID CFStringGetTypeID();
