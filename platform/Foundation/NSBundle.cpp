/*
 * Derives an application bundle from an executable's path by walking three directory levels up,
 * then picks the resource directory and fills the information dictionary from a key=value file.
 * mainBundle builds one instance from /proc/self/exe on its first call and never deletes it.
 */
#include <Foundation/NSBundle.h>

#include <cstdio>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>
#include "CoreFoundation/CFStandInFile.h"

#ifndef TQ_BUNDLE_IDENTIFIER
// Identifier used when the build defines none; an Info.txt entry overrides it.
#define TQ_BUNDLE_IDENTIFIER "com.ploxa.ploxaconnectsetup"
#endif

namespace {

// Pure text, no filesystem access: "/a/b/c" gives "/a/b", "/c" gives "/", and a bare "c" gives
// ".".
std::string dirName(const std::string& path) {
  std::string::size_type slash = path.rfind('/');
  if (slash == std::string::npos)
    return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

bool isDirectory(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool endsWith(const std::string& s, const std::string& suffix) {
  return s.size() >= suffix.size() && s.compare(s.size() - suffix.size(), suffix.size(), suffix) == 0;
}

std::string selfExecutable() {
  char buf[4096];
  // readlink does not terminate the buffer, so the returned length builds the string. On failure
  // the result is "", whose parents are all ".", so there is no bundle.
  ssize_t n = readlink("/proc/self/exe", buf, sizeof(buf) - 1);
  if (n <= 0)
    return std::string();
  return std::string(buf, static_cast<size_t>(n));
}

// A line counts only with at least one character before its first "="; the value keeps everything
// after that "=", and a later line with the same key overwrites an earlier one.
void readInfoFile(const std::string& path, std::map<std::string, std::string>& info) {
  std::istringstream in(CFStandInReadWholeFile(path));
  std::string line;
  while (std::getline(in, line)) {
    std::string::size_type eq = line.find('=');
    if (eq != std::string::npos && eq > 0)
      info[line.substr(0, eq)] = line.substr(eq + 1);
  }
}

}  // namespace

NSBundle* NSBundle::mainBundle() {
  static NSBundle* bundle = new NSBundle(selfExecutable());
  return bundle;
}

// For "/x/Setup.app/Contents/MacOS/setup": exeDir is ".../MacOS", contents ".../Contents", and app
// "/x/Setup.app", which ends in ".app" and so becomes the bundle path.
NSBundle::NSBundle(const std::string& executablePath) {
  std::string exeDir = dirName(executablePath);
  std::string contents = dirName(exeDir);
  std::string app = dirName(contents);
  if (endsWith(exeDir, "/Contents/MacOS") && endsWith(app, ".app"))
    bundlePath_.reset(new std::string(app));

  std::string resources = contents + "/Resources";
  // Resources counts only inside a bundle; a bare executable always gets its own directory.
  resourcePath_ = bundlePath_ && isDirectory(resources) ? resources : exeDir;

  // Set before Info.txt is read so that the file can override it.
  info_["CFBundleIdentifier"] = TQ_BUNDLE_IDENTIFIER;
  readInfoFile((bundlePath_ ? contents : exeDir) + "/Info.txt", info_);
}

const std::string* NSBundle::bundlePath() const {
  return bundlePath_.get();
}

const std::string* NSBundle::bundleIdentifier() const {
  auto it = info_.find("CFBundleIdentifier");
  // An empty value counts as none, so a line "CFBundleIdentifier=" makes this null.
  return it == info_.end() || it->second.empty() ? nullptr : &it->second;
}
