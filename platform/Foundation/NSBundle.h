// Stand-in for Foundation's application bundle. An executable at
// "X.app/Contents/MacOS/<exe>" belongs to the bundle "X.app"; any other
// executable has no bundle. Strings are UTF-8 std::string; "nil" is null.
#pragma once

#include <map>
#include <memory>
#include <string>

class NSBundle {
public:
  // The bundle of this process's executable ("/proc/self/exe").
  static NSBundle* mainBundle();
  // The bundle as it would be for an executable at that absolute path.
  explicit NSBundle(const std::string& executablePath);

  // "X.app" above the executable, null when the executable is not in one.
  const std::string* bundlePath() const;
  // "Contents/Resources" of the bundle when that directory exists, else the
  // executable's directory.
  const std::string& resourcePath() const { return resourcePath_; }
  // The "CFBundleIdentifier" entry of the information dictionary.
  const std::string* bundleIdentifier() const;
  // The information dictionary: "key=value" lines of the file "Info.txt" in
  // "Contents" (or beside a bare executable), with "CFBundleIdentifier"
  // defaulting to the build's TQ_BUNDLE_IDENTIFIER. It is mutable here.
  std::map<std::string, std::string>& infoDictionary() { return info_; }
  bool infoDictionaryIsMutable() const { return true; }

private:
  std::unique_ptr<std::string> bundlePath_;
  std::string resourcePath_;
  std::map<std::string, std::string> info_;
};
