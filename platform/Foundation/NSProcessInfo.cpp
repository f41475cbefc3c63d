/*
 * Answers the OS version either from a value a test injected or by parsing the leading numbers of
 * uname's release string.
 */
#include <Foundation/NSProcessInfo.h>

#include <cstdlib>
#include <sys/utsname.h>

namespace {
bool injected = false;
NSOperatingSystemVersion injectedVersion;
}

NSProcessInfo* NSProcessInfo::processInfo() {
  static NSProcessInfo info;
  return &info;
}

NSOperatingSystemVersion NSProcessInfo::operatingSystemVersion() const {
  if (injected)
    return injectedVersion;
  NSOperatingSystemVersion v{0, 0, 0};
  struct utsname u;
  if (uname(&u) != 0)
    return v;
  // "6.1.0-18-amd64" fills 6, 1, 0. "5.15" fills 5 and 15, then stops at the missing dot, leaving
  // patch 0.
  long* fields[] = {&v.majorVersion, &v.minorVersion, &v.patchVersion};
  const char* p = u.release;
  for (long* f : fields) {
    char* end;
    *f = strtol(p, &end, 10);
    // With no digits strtol stores 0 and the loop stops, so the remaining fields keep 0.
    if (end == p || *end != '.')
      break;
    p = end + 1;
  }
  return v;
}

void NSProcessInfo::setOperatingSystemVersionForTesting(const NSOperatingSystemVersion& v) {
  injected = true;
  injectedVersion = v;
}
