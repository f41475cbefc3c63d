/*
 * URL objects hold only a retained string, taken after checking its characters against the
 * unreserved and reserved sets and "%XX" escapes. No base URL or parsing into parts is supported.
 */
#include "CoreFoundation/CFURL.h"

#include <cstring>
#include <string>

#include "CoreFoundation/CFInternal.h"
#include "CoreFoundation/CFString.h"

// Retains the string on creation and releases it when the last reference goes.
struct __CFURL : cfstandin::Object {
  CFStringRef string;  // retained

  explicit __CFURL(CFStringRef s) : Object(&cfstandin::deleteObject<__CFURL>, cfstandin::TypeURL), string(s) {
    CFRetain(s);
  }
  ~__CFURL() { CFRelease(string); }
};

namespace {

bool isAlnum(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

bool isHex(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// Unreserved and reserved characters and "%XX" escapes only.
bool validUrlText(const std::string& url) {
  static const char kAllowed[] = "-._~:/?#[]@!$&'()*+,;=";
  for (size_t i = 0; i < url.size(); ++i) {
    char c = url[i];
    if (c == '%') {
      // e.g. "a%4": at i = 1, i + 2 equals size 3, so the cut-off escape is refused.
      if (i + 2 >= url.size() || !isHex(url[i + 1]) || !isHex(url[i + 2]))
        return false;
      i += 2;
    } else if (!isAlnum(c) && (c == '\0' || !strchr(kAllowed, c))) {
      return false;
    }
  }
  return true;
}

}  // namespace

CFURLRef CFURLCreateWithString(CFAllocatorRef, CFStringRef URLString, CFURLRef baseURL) {
  // Any non-null baseURL also gives null.
  if (!URLString || baseURL || !validUrlText(cfstandin::textOf(URLString)))
    return nullptr;
  return new __CFURL(URLString);
}

CFStringRef CFURLGetString(CFURLRef url) {
  // Returns the stored string without a retain; a null URL gives null.
  return url ? url->string : nullptr;
}

CFTypeID CFURLGetTypeID() {
  return cfstandin::TypeURL;
}
