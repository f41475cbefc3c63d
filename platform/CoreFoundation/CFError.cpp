/*
 * Errors carrying a domain, a code and an optional description string. The description is taken at
 * creation from the user-info dictionary, only when the value found there is a string. Copying the
 * description either retains it or formats a fallback text from the domain and code.
 */
#include "CoreFoundation/CFError.h"

#include <string>

#include "CoreFoundation/CFInternal.h"

struct __CFError : cfstandin::Object {
  CFStringRef domain;         // retained
  CFIndex code;
  // Stays null when userInfo is null, has no such key, or holds a non-string there.
  CFStringRef description;    // retained, may be null
  __CFError(CFStringRef dom, CFIndex c, CFStringRef desc)
      : Object(&cfstandin::deleteObject<__CFError>, cfstandin::TypeError), domain(dom), code(c),
        description(desc) {}
  ~__CFError() {
    CFRelease(domain);
    if (description) CFRelease(description);
  }
};

const CFStringRef kCFErrorLocalizedDescriptionKey = CFSTR("NSLocalizedDescription");

CFErrorRef CFErrorCreate(CFAllocatorRef, CFStringRef domain, CFIndex code,
                         CFDictionaryRef userInfo) {
  CFStringRef desc = nullptr;
  if (userInfo) {
    CFTypeRef v = CFDictionaryGetValue(userInfo, kCFErrorLocalizedDescriptionKey);
    if (v && CFGetTypeID(v) == CFStringGetTypeID())
      desc = static_cast<CFStringRef>(CFRetain(v));
  }
  // The domain is retained here, so a null domain is a fatal error through CFRetain.
  return new __CFError(static_cast<CFStringRef>(CFRetain(domain)), code, desc);
}

CFStringRef CFErrorGetDomain(CFErrorRef err) {
  // Returned without retaining; the error keeps ownership.
  return err->domain;
}

CFIndex CFErrorGetCode(CFErrorRef err) {
  return err->code;
}

// Always returns a new reference for the caller to release. For domain X and code 5 the fallback
// reads "The operation couldn't be completed. (X error 5.)".
CFStringRef CFErrorCopyDescription(CFErrorRef err) {
  if (err->description) return static_cast<CFStringRef>(CFRetain(err->description));
  std::string text = "The operation couldn't be completed. (" + cfstandin::textOf(err->domain) +
                     " error " + std::to_string(err->code) + ".)";
  return CFStringCreateWithCString(nullptr, text.c_str(), kCFStringEncodingUTF8);
}

CFTypeID CFErrorGetTypeID() {
  return cfstandin::TypeError;
}
