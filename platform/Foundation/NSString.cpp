#include <Foundation/NSString.h>

#include <cstring>

namespace {

// Strict UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF.
// An embedded NUL counts as valid (Foundation keeps it).
bool validUtf8(const unsigned char* p, size_t n) {
  size_t i = 0;
  while (i < n) {
    unsigned c = p[i];
    size_t len;
    unsigned cp;
    if (c < 0x80) { ++i; continue; }
    if (c >= 0xC2 && c <= 0xDF) { len = 2; cp = c & 0x1F; }
    else if (c >= 0xE0 && c <= 0xEF) { len = 3; cp = c & 0x0F; }
    else if (c >= 0xF0 && c <= 0xF4) { len = 4; cp = c & 0x07; }
    else return false;
    if (n - i < len) return false;
    for (size_t k = 1; k < len; ++k) {
      if ((p[i + k] & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (p[i + k] & 0x3F);
    }
    if ((len == 3 && cp < 0x800) || (len == 4 && (cp < 0x10000 || cp > 0x10FFFF)) ||
        (cp >= 0xD800 && cp <= 0xDFFF))
      return false;
    i += len;
  }
  return true;
}

}  // namespace

NSString* NSString::stringWithUTF8String(const char* text) {
  if (!text)
    return nullptr;
  return stringWithBytes(text, strlen(text));
}

NSString* NSString::stringWithBytes(const void* bytes, size_t length) {
  const unsigned char* p = static_cast<const unsigned char*>(bytes);
  if (length && !p)
    return nullptr;
  if (!validUtf8(p, length))
    return nullptr;
  NSString* s = new NSString(std::string(reinterpret_cast<const char*>(p), length));
  s->autorelease();
  return s;
}

NSString* NSString::precomposedStringWithCanonicalMapping() const {
  NSString* s = new NSString(text_);
  s->autorelease();
  return s;
}
