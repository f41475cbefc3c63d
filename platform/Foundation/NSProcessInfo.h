// Stand-in for Foundation's process information: only the operating-system
// version. Here it is the kernel release ("6.1.0-18-amd64" gives 6.1.0);
// tests may inject a version.
#pragma once

struct NSOperatingSystemVersion {
  long majorVersion;
  long minorVersion;
  long patchVersion;
};

class NSProcessInfo {
public:
  static NSProcessInfo* processInfo();
  // The injected version if any, else the kernel release's first three numbers.
  NSOperatingSystemVersion operatingSystemVersion() const;
  // Makes operatingSystemVersion answer v (for tests).
  static void setOperatingSystemVersionForTesting(const NSOperatingSystemVersion& v);
};
