#include "tqcore/base/os/Url.h"

#include <CoreFoundation/CFString.h>
#include <CoreServices/LaunchServices.h>

#include "tqcore/base/os/NSUtil.h"
#include "tqcore/base/os/OSStatusException.h"

namespace os {

bool openUrl(const char* url) {
  if (!url)
    return false;
  CFStringRef text = CFStringCreateWithCString(kCFAllocatorDefault, url, kCFStringEncodingUTF8);
  if (!text)
    return false;
  // The URL is parsed and checked by Launch Services, which refuses a
  // malformed one before anything runs.
  OSStatus status = LSOpenCFURLRef(cfStringToUtf8(text).str(), nullptr);
  CFRelease(text);
  return status == noErr;
}

UrlSchemeHandlerGuard::UrlSchemeHandlerGuard(const char* scheme, bool resetOnExit)
    : resetOnExit_(resetOnExit), scheme_(scheme) {
  plat::String bundleId = getBundleIdentifier();
  // Without an identifier there is nothing to register; an empty one would
  // withdraw the current handler instead.
  OSStatus status = bundleId.empty() || scheme_.empty()
                        ? static_cast<OSStatus>(paramErr)
                        : LSSetDefaultHandlerForURLScheme(scheme_.str(), bundleId.str());
  if (status != noErr)
    throw OSStatusException("LSSetDefaultHandlerForURLScheme", status);
}

UrlSchemeHandlerGuard::~UrlSchemeHandlerGuard() {
  if (!resetOnExit_)
    return;
  try {
    LSSetDefaultHandlerForURLScheme(scheme_.str(), "");
  } catch (...) {
  }
}

}  // namespace os
