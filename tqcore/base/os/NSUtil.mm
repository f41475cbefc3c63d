#include "tqcore/base/os/NSUtil.h"

#import <Foundation/NSString.h>

#include <memory>

#include "tqcore/base/plat/Exception.h"
#include "tqcore/base/plat/Utf8.h"

namespace os {

namespace {

// An autoreleased NSString of the bytes, nil when Foundation refuses them.
NSString* tryNsString(const char* text, int length) {
  if (length < 0)
    return [NSString stringWithUTF8String:text];
  NSString* s = [[NSString alloc] initWithBytes:text
                                         length:static_cast<NSUInteger>(length)
                                       encoding:NSUTF8StringEncoding];
  return [s autorelease];
}

}  // namespace

plat::String precomposedUtf8(NSString* s) {
  if (!s)
    return plat::String();
  return plat::String([[s precomposedStringWithCanonicalMapping] UTF8String]);
}

NSString* nsStringFromUtf8(const char* text, int length) {
  if (!text)
    return nil;
  NSString* s = tryNsString(text, length);
  if (s)
    return s;
  plat::String repaired = plat::makeValidUtf8(text, length < 0 ? nullptr : text + length);
  s = [NSString stringWithUTF8String:repaired.str()];
  if (!s)
    throw plat::BadUtf8("Bad UTF-8 string");
  return s;
}

const char* utf8FromNsString(NSString* s) {
  return s ? [s UTF8String] : nullptr;
}

plat::String cfStringToUtf8(CFStringRef s) {
  if (!s)
    return plat::String();
  // A UTF-16 unit never needs more than 4 bytes of UTF-8.
  CFIndex size = CFStringGetLength(s) * 4 + 1;
  std::unique_ptr<char[]> buf(new char[static_cast<size_t>(size)]);
  if (!CFStringGetCString(s, buf.get(), size, kCFStringEncodingUTF8))
    return plat::String();
  return plat::String::adopt(buf.release());
}

NSString* nsStringFromCfString(CFStringRef s) {
  plat::String text = cfStringToUtf8(s);
  return text.isNull() ? nil : nsStringFromUtf8(text.str());
}

CFStringRef cfStringFromNsString(NSString* s) {
  const char* text = utf8FromNsString(s);
  return text ? CFStringCreateWithCString(kCFAllocatorDefault, text, kCFStringEncodingUTF8)
              : nullptr;
}

}  // namespace os
