#include "tqcore/base/os/Url.h"

#include <CoreFoundation/CFString.h>
#include <CoreFoundation/CFURL.h>
#include <CoreServices/LaunchServices.h>

#include "tqcore/base/os/NSUtil.h"
#include "tqcore/base/os/OSStatusException.h"

namespace os {

namespace {

// LSSetDefaultHandlerForURLScheme with UTF-8 texts; paramErr for a text
// that is not UTF-8.
OSStatus setHandler(const char* scheme, const char* bundleId) {
  CFStringRef cfScheme = CFStringCreateWithCString(kCFAllocatorDefault, scheme, kCFStringEncodingUTF8);
  CFStringRef cfId = CFStringCreateWithCString(kCFAllocatorDefault, bundleId, kCFStringEncodingUTF8);
  OSStatus status = cfScheme && cfId ? LSSetDefaultHandlerForURLScheme(cfScheme, cfId)
                                     : static_cast<OSStatus>(paramErr);
  if (cfScheme)
    CFRelease(cfScheme);
  if (cfId)
    CFRelease(cfId);
  return status;
}

}  // namespace

bool openUrl(const char* url) {
  if (!url)
    return false;
  CFStringRef text = CFStringCreateWithCString(kCFAllocatorDefault, url, kCFStringEncodingUTF8);
  if (!text)
    return false;
  // A malformed URL is refused here, one without a scheme by Launch
  // Services, before anything runs.
  CFURLRef cfUrl = CFURLCreateWithString(kCFAllocatorDefault, text, nullptr);
  CFRelease(text);
  if (!cfUrl)
    return false;
  OSStatus status = LSOpenCFURLRef(cfUrl, nullptr);
  CFRelease(cfUrl);
  return status == noErr;
}

UrlSchemeHandlerGuard::UrlSchemeHandlerGuard(const char* scheme, bool resetOnExit)
    : resetOnExit_(resetOnExit), scheme_(scheme) {
  plat::String bundleId = getBundleIdentifier();
  // Without an identifier there is nothing to register; an empty one would
  // withdraw the current handler instead.
  OSStatus status = bundleId.empty() || scheme_.empty()
                        ? static_cast<OSStatus>(paramErr)
                        : setHandler(scheme_.str(), bundleId.str());
  if (status != noErr)
    throw OSStatusException("LSSetDefaultHandlerForURLScheme", status);
}

UrlSchemeHandlerGuard::~UrlSchemeHandlerGuard() {
  if (!resetOnExit_)
    return;
  try {
    setHandler(scheme_.str(), "");
  } catch (...) {
  }
}

}  // namespace os
