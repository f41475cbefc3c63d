// Errors of the CoreFoundation stand-in: a domain, a code and an optional
// description, as CFNetwork hands them to its call-backs.
#pragma once
#include "CoreFoundation/CFBase.h"
#include "CoreFoundation/CFDictionary.h"
#include "CoreFoundation/CFString.h"

typedef const struct __CFError* CFErrorRef;

// The user-information key of the description text.
extern const CFStringRef kCFErrorLocalizedDescriptionKey;

// A new error; userInfo may be null or hold a string under
// kCFErrorLocalizedDescriptionKey.
CFErrorRef CFErrorCreate(CFAllocatorRef allocator, CFStringRef domain, CFIndex code,
                         CFDictionaryRef userInfo);
CFStringRef CFErrorGetDomain(CFErrorRef err);
CFIndex CFErrorGetCode(CFErrorRef err);
// A new string: the description of userInfo, else "The operation couldn't
// be completed. (<domain> error <code>.)".
CFStringRef CFErrorCopyDescription(CFErrorRef err);
CFTypeID CFErrorGetTypeID();
