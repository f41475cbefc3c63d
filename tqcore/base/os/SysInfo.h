// What the machine and its operating system are called: the local host
// name, the operating-system version and its display text.
#pragma once

#include "tqcore/base/plat/String.h"

namespace os {

// The local host name as UTF-8, empty when the system has none.
plat::String getLocalHostName();

struct OsVersion {
  int major;
  int minor;
  int patch;
  bool isServer;  // a server edition of the system
};

// The operating system's version, computed once per process.
const OsVersion& getOsVersion();

// "Mac OS X %sVersion %d.%d.%d" ("Server " on a server edition), followed by
// " <release name>" for 10.9 up to 10.14, e.g. "Mac OS X Version 10.13.6 High Sierra".
plat::String getOsVersionString();
// The same text for a given version.
plat::String formatOsVersionString(const OsVersion& v);
// The first three numbers of a kernel release, the source of getOsVersion
// ("6.1.0-18-amd64" gives 6.1.0; numbers that are missing are 0). Not a
// server.
OsVersion osVersionFromKernelRelease(const char* release);

// Further detail for the "OS: " line; always empty.
const char* getOsDetail();

}  // namespace os
