/*
 * Works out the application bundle from the executable's path alone and answers the os bundle
 * queries from one layout per process. bundleLayoutOf climbs three directory levels from the
 * executable, picks the resource directory and reads "key=value" lines into the information map.
 * mainBundleLayout computes that layout for this process's executable on first use and keeps it.
 * getBundlePath, getResourceDir and getBundleIdentifier read the cached layout, and setAppIsAgent
 * writes into its map.
 */
#include "tqcore/base/os/MainBundle.h"

#include <cerrno>
#include <fcntl.h>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

#include "tqcore/base/os/NSUtil.h"
#include "tqcore/base/os/Programs.h"
#include "tqcore/base/plat/Exception.h"

#ifndef TQ_BUNDLE_IDENTIFIER
#define TQ_BUNDLE_IDENTIFIER "com.ploxa.ploxaconnectsetup"
#endif

namespace os {

namespace {

// Examples: "/a/b" gives "/a", "/a" gives "/", "b" gives ".", and "a/" gives "a".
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
  return s.size() >= suffix.size() &&
         s.compare(s.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// The whole file; "" when it cannot be read.
std::string readWholeFile(const std::string& path) {
  std::string text;
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0)
    return text;
  char buf[4096];
  // Reading goes on until end of file or an error and retries on EINTR. A read error part way
  // through returns the bytes gathered so far.
  for (;;) {
    ssize_t n = read(fd, buf, sizeof(buf));
    if (n < 0 && errno == EINTR)
      continue;
    if (n <= 0)
      break;
    text.append(buf, static_cast<size_t>(n));
  }
  close(fd);
  return text;
}

// "key=value" lines; a missing file adds nothing.
void readInfoFile(const std::string& path, std::map<std::string, std::string>& info) {
  std::istringstream in(readWholeFile(path));
  std::string line;
  while (std::getline(in, line)) {
    std::string::size_type eq = line.find('=');
    // Lines without '=' and lines starting with '=' are skipped. The value is everything after the
    // first '=', so "a=b=c" maps a to "b=c", and a later line for the same key replaces an earlier
    // one.
    if (eq != std::string::npos && eq > 0)
      info[line.substr(0, eq)] = line.substr(eq + 1);
  }
}

}  // namespace

// For "/A/Setup.app/Contents/MacOS/setup", exeDir is "/A/Setup.app/Contents/MacOS", contents is
// "/A/Setup.app/Contents" and app is "/A/Setup.app", so the bundle is found. For "/usr/bin/setup"
// there is no bundle: resources fall back to "/usr/bin" and "/usr/bin/Info.txt" is read.
BundleLayout bundleLayoutOf(const std::string& executablePath) {
  BundleLayout layout;
  std::string exeDir = dirName(executablePath);
  std::string contents = dirName(exeDir);
  std::string app = dirName(contents);
  if (endsWith(exeDir, "/Contents/MacOS") && endsWith(app, ".app"))
    layout.bundlePath = app;
  std::string resources = contents + "/Resources";
  bool inBundle = !layout.bundlePath.empty();
  layout.resourcePath = inBundle && isDirectory(resources) ? resources : exeDir;
  // The default is stored before the file is read, so a CFBundleIdentifier line in Info.txt
  // overrides it.
  layout.info["CFBundleIdentifier"] = TQ_BUNDLE_IDENTIFIER;
  readInfoFile((inBundle ? contents : exeDir) + "/Info.txt", layout.info);
  return layout;
}

BundleLayout& mainBundleLayout() {
  // The layout is allocated on the heap and never deleted, so the reference stays valid even
  // during static destruction. C++ initializes a function-local static only once, even with
  // several threads.
  static BundleLayout* layout = new BundleLayout(bundleLayoutOf(getModuleFileName()));  // until exit
  return *layout;
}

plat::String getBundlePath(bool mustExist) {
  const std::string& path = mainBundleLayout().bundlePath;
  if (path.empty()) {
    if (mustExist)
      throw plat::Exception("App bundle not found");
    return plat::String();
  }
  return plat::String(path.c_str());
}

plat::String getResourceDir() {
  return plat::String(mainBundleLayout().resourcePath.c_str());
}

plat::String getBundleIdentifier() {
  const std::map<std::string, std::string>& info = mainBundleLayout().info;
  auto it = info.find("CFBundleIdentifier");
  // An identifier with an empty value counts as none and gives a null string.
  return it == info.end() || it->second.empty() ? plat::String() : plat::String(it->second.c_str());
}

void setAppIsAgent(int value) {
  // The value is stored as decimal text, so 1 becomes "1".
  mainBundleLayout().info["LSUIElement"] = std::to_string(value);
}

}  // namespace os
