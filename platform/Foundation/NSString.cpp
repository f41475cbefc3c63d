/*
 * Builds autoreleased strings only from bytes that pass strict UTF-8 validation, returning null
 * otherwise.
 */
#include <Foundation/NSString.h>

#include <cstring>

#include "CoreFoundation/CFRuntime.h"

NSString* NSString::stringWithUTF8String(const char* text) {
  if (!text)
    return nullptr;
  return stringWithBytes(text, strlen(text));
}

NSString* NSString::stringWithBytes(const void* bytes, size_t length) {
  const char* p = static_cast<const char*>(bytes);
  // Only a null pointer with bytes to read is refused here; length 0 goes on to the check.
  if (length && !p)
    return nullptr;
  // Strict UTF-8, as CFString checks it; an embedded NUL is kept.
  if (cfstandin::utf16Length(p, length) < 0)
    return nullptr;
  NSString* s = new NSString(std::string(p, length));
  s->autorelease();
  return s;
}

NSString* NSString::precomposedStringWithCanonicalMapping() const {
  // A distinct object with the same text, owned by the pool and not by the caller.
  NSString* s = new NSString(text_);
  s->autorelease();
  return s;
}
