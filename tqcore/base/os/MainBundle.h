// The application bundle as worked out from an executable's path, which is
// what the os layer's bundle functions (NSUtil.h) and the data directories
// (Programs.h) answer. gnustep-base's own main bundle knows no
// "X.app/Contents/MacOS" layout, so it is not asked.
#pragma once

#include <map>
#include <string>

namespace os {

struct BundleLayout {
  // "X.app" when the executable is "X.app/Contents/MacOS/<exe>", else empty.
  std::string bundlePath;
  // The bundle's "Contents/Resources" when that directory exists, else the
  // executable's directory.
  std::string resourcePath;
  // The information dictionary: "key=value" lines of "Info.txt" in
  // "Contents" (or beside a bare executable), with "CFBundleIdentifier"
  // defaulting to the build's bundle identifier.
  std::map<std::string, std::string> info;
};

// The layout for an executable at that absolute path; reads the file system.
// bundleLayoutOf("/A/Setup.app/Contents/MacOS/setup").bundlePath gives
// "/A/Setup.app"; "/usr/bin/setup" gives "".
BundleLayout bundleLayoutOf(const std::string& executablePath);

// The layout of this process's executable, worked out once. Its
// information dictionary may be changed (main thread only).
BundleLayout& mainBundleLayout();

}  // namespace os
