#include "tqcore/base/os/SysInfo.h"

#include <Foundation/NSProcessInfo.h>
#include <SystemConfiguration/SCDynamicStoreCopySpecific.h>
#include <unistd.h>
#include <utility>

#include "tqcore/base/os/NSUtil.h"
#include "tqcore/base/plat/DString.h"

namespace os {

plat::String getLocalHostName() {
  CFStringRef name = SCDynamicStoreCopyLocalHostName(nullptr);
  if (!name)
    return plat::String("");
  plat::String text = cfStringToUtf8(name);
  CFRelease(name);
  return text.isNull() ? plat::String("") : std::move(text);
}

const OsVersion& getOsVersion() {
  static const OsVersion version = [] {
    NSOperatingSystemVersion v = NSProcessInfo::processInfo()->operatingSystemVersion();
    OsVersion r;
    r.major = static_cast<int>(v.majorVersion);
    r.minor = static_cast<int>(v.minorVersion);
    r.patch = static_cast<int>(v.patchVersion);
    r.isServer = access("/System/Library/CoreServices/ServerVersion.plist", F_OK) == 0;
    return r;
  }();
  return version;
}

plat::String formatOsVersionString(const OsVersion& v) {
  static const char* const kReleaseNames[] = {"Mavericks", "Yosemite", "El Capitan",
                                              "Sierra",    "High Sierra", "Mojave"};
  plat::DString s("Mac OS X %sVersion %d.%d.%d", v.isServer ? "Server " : "", v.major, v.minor,
                  v.patch);
  if (v.major == 10 && v.minor >= 9 && v.minor < 15)
    s.appendf(" %s", kReleaseNames[v.minor - 9]);
  return plat::String::adopt(s.release());
}

plat::String getOsVersionString() {
  return formatOsVersionString(getOsVersion());
}

const char* getOsDetail() {
  return "";
}

}  // namespace os
