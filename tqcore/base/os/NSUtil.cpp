/*
 * Answers the bundle queries through NSBundle's main bundle and converts text between UTF-8,
 * NSString and CFString. A null input generally gives a null result.
 */
#include "tqcore/base/os/NSUtil.h"

#include <Foundation/NSBundle.h>
#include <Foundation/NSString.h>
#include <memory>
#include <string>

#include "tqcore/base/plat/Exception.h"
#include "tqcore/base/plat/Utf8.h"

namespace os {

plat::String getBundlePath(bool mustExist) {
  const std::string* path = NSBundle::mainBundle()->bundlePath();
  if (!path) {
    if (mustExist)
      throw plat::Exception("App bundle not found");
    return plat::String();
  }
  return plat::String(path->c_str());
}

plat::String getResourceDir() {
  return plat::String(NSBundle::mainBundle()->resourcePath().c_str());
}

plat::String getBundleIdentifier() {
  const std::string* id = NSBundle::mainBundle()->bundleIdentifier();
  return id ? plat::String(id->c_str()) : plat::String();
}

plat::String precomposedUtf8(NSString* s) {
  if (!s)
    return plat::String();
  return plat::String(s->precomposedStringWithCanonicalMapping()->UTF8String());
}

NSString* nsStringFromUtf8(const char* text, int length) {
  if (!text)
    return nullptr;
  // A null end lets makeValidUtf8 stop at the NUL; otherwise exactly length bytes are repaired.
  const char* end = length < 0 ? nullptr : text + length;
  NSString* s = length < 0 ? NSString::stringWithUTF8String(text)
                           : NSString::stringWithBytes(text, static_cast<size_t>(length));
  if (s)
    return s;
  // When the first conversion is refused, invalid sequences are replaced and the conversion is
  // tried once more on the repaired copy.
  plat::String repaired = plat::makeValidUtf8(text, end);
  s = NSString::stringWithUTF8String(repaired.str());
  if (!s)
    throw plat::BadUtf8("Bad UTF-8 string");
  return s;
}

const char* utf8FromNsString(NSString* s) {
  return s ? s->UTF8String() : nullptr;
}

plat::String cfStringToUtf8(CFStringRef s) {
  if (!s)
    return plat::String();
  // A UTF-16 unit never needs more than 4 bytes of UTF-8.
  CFIndex size = CFStringGetLength(s) * 4 + 1;
  std::unique_ptr<char[]> buf(new char[static_cast<size_t>(size)]);
  if (!CFStringGetCString(s, buf.get(), size, kCFStringEncodingUTF8))
    return plat::String();
  // adopt hands the buffer over to the String, so release() keeps unique_ptr from freeing it.
  return plat::String::adopt(buf.release());
}

void setAppIsAgent(int value) {
  NSBundle* bundle = NSBundle::mainBundle();
  // An immutable dictionary is left as it is, and nothing reports that.
  if (bundle->infoDictionaryIsMutable())
    bundle->infoDictionary()["LSUIElement"] = std::to_string(value);
}

}  // namespace os
