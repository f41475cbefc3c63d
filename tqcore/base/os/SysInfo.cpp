/*
 * Reports the local host name and the operating-system version. The version is parsed once from
 * the uname release string and cached for the process. Its server flag depends on whether a
 * ServerVersion.plist file exists. formatOsVersionString turns any OsVersion into display text.
 */
#include "tqcore/base/os/SysInfo.h"

#include <SystemConfiguration/SCDynamicStoreCopySpecific.h>
#include <cstdlib>
#include <sys/utsname.h>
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
  // A name that fails to convert also gives an empty string, so callers never receive null.
  return text.isNull() ? plat::String("") : std::move(text);
}

OsVersion osVersionFromKernelRelease(const char* release) {
  OsVersion v{0, 0, 0, false};
  int* fields[] = {&v.major, &v.minor, &v.patch};
  const char* p = release;
  for (int* f : fields) {
    char* end;
    long n = strtol(p, &end, 10);
    if (end == p || n < 0 || n > 100000)
      break;
    *f = static_cast<int>(n);
    if (*end != '.')
      break;
    p = end + 1;
  }
  return v;
}

const OsVersion& getOsVersion() {
  static const OsVersion version = [] {
    struct utsname u;
    OsVersion r = uname(&u) == 0 ? osVersionFromKernelRelease(u.release) : OsVersion{0, 0, 0, false};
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
  // The index is minor minus 9, so 10.9 takes the first name and 10.14 the sixth and last.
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
