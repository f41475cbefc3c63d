/*
 * Locates this executable and other programs, and lists the data directories. getModuleFileName
 * finds the executable path once, makes a relative result absolute against the working directory,
 * and caches it for the process. getProgramPath, getProgramDir and getDataDirs all build on that
 * path. findInPath walks the PATH entries in order and takes the first executable regular file.
 * dirPart and joinPath only work on the strings around '/' and never touch the file system.
 */
#include "tqcore/base/os/Programs.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "tqcore/base/os/AppInfo.h"
#include "tqcore/base/os/MainBundle.h"
#include "tqcore/base/os/unix/ExecutablePath.h"
#include "tqcore/base/plat/AssertionFail.h"
#include "tqcore/base/plat/DString.h"
#include "tqcore/base/plat/Exception.h"

namespace os {

namespace {

bool isExecutableFile(const char* path) {
  struct stat st;
  // stat follows symbolic links, so a link to an executable file counts; a directory fails S_ISREG
  // even when its x bit is set.
  return stat(path, &st) == 0 && S_ISREG(st.st_mode) && access(path, X_OK) == 0;
}

// "dir/name", with no second '/' when dir already ends in one.
std::string joinPath(const std::string& dir, const char* name) {
  if (!dir.empty() && dir.back() == '/')
    return dir + name;
  return dir + "/" + name;
}

// Examples: "/usr/bin/x" gives "/usr/bin", "/x" gives "/", and a bare "x" gives "."; getDataDirs
// stops its climb on "/" and "." because of this.
std::string dirPart(const std::string& path) {
  std::string::size_type slash = path.rfind('/');
  if (slash == std::string::npos)
    return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

}  // namespace

const char* getModuleFileName() {
  static const std::string* path = [] {
    std::string p = systemExecutablePath();
    bool found = !p.empty();
    PLAT_ASSERT_MSG(found, "executable path not available");
    // A relative result is joined to the working directory on the first call; if getcwd fails, the
    // relative path is kept as it is.
    if (p[0] != '/') {
      char cwd[PATH_MAX];
      if (getcwd(cwd, sizeof(cwd)))
        p = joinPath(cwd, p.c_str());
    }
    return new std::string(p);  // kept for the whole process
  }();
  return path->c_str();
}

plat::String findInPath(const char* name, bool searchPath) {
  if (strchr(name, '/'))
    return isExecutableFile(name) ? plat::String(name) : plat::String();
  if (!searchPath)
    return plat::String();
  const char* env = getenv("PATH");
  if (!env)
    return plat::String();
  std::string path(env);
  std::string::size_type start = 0;
  // The <= lets an empty last entry be tried too; "a::b" yields the entries "a", "" and "b", and
  // an empty entry produces the candidate "/name".
  while (start <= path.size()) {
    std::string::size_type colon = path.find(':', start);
    if (colon == std::string::npos)
      colon = path.size();
    std::string dir = path.substr(start, colon - start);
    start = colon + 1;
    // The check runs only when the loop reaches this entry, so a match in an earlier entry returns
    // before any '~' is seen.
    if (dir.find('~') != std::string::npos)
      throw plat::Exception("PATH contains invalid '~' character");
    // This uses a plain "/" join rather than joinPath, so an entry that ends in '/' gives a
    // doubled slash.
    std::string candidate = dir + "/" + name;
    if (isExecutableFile(candidate.c_str()))
      return plat::String(candidate.c_str());
  }
  return plat::String();
}

plat::String getProgramPath(const char* name, bool sibling, bool searchPath) {
  if (!name)
    return plat::String(getModuleFileName());
  plat::String found;
  if (sibling) {
    std::string candidate = joinPath(dirPart(getModuleFileName()), name);
    if (isExecutableFile(candidate.c_str()))
      found.assign(candidate.c_str());
  } else {
    found = findInPath(name, searchPath);
  }
  // Both branches leave found null when nothing qualifies; the sibling lookup never falls back to
  // PATH.
  if (found.isNull())
    throw plat::SystemExceptionFmt("%s does not exist or is not executable", ENOENT, name);
  return found;
}

plat::String getProgramDir(const char* name, bool sibling, bool searchPath) {
  plat::String path = getProgramPath(name, sibling, searchPath);
  return plat::String(dirPart(path.str()).c_str());
}

plat::CStrVector getDataDirs() {
  plat::CStrVector dirs;
  if (const char* sys = AppInfo::getSysConfigDir())
    dirs.add(sys);
  const std::string& bundle = mainBundleLayout().bundlePath;
  // Example: with no bundle, executable /opt/x/bin/app and pathComp "p", the list goes
  // /opt/x/bin/p, /opt/x/bin/share/p, /opt/x/p, /opt/x/share/p, /opt/p, /opt/share/p, and ends
  // with /p and /share/p for "/".
  std::string base = !bundle.empty() ? bundle : dirPart(getModuleFileName());
  const char* pathComp = AppInfo::getPathComp(true);
  for (;;) {
    dirs.add(joinPath(base, pathComp).c_str());
    dirs.add(joinPath(joinPath(base, "share"), pathComp).c_str());
    if (base == "/" || base == ".")
      break;
    base = dirPart(base);
  }
  return dirs;
}

bool isSetuidRoot(const char* path) {
  struct stat st;
  // lstat looks at a symbolic link itself, not at its target.
  return lstat(path, &st) == 0 && st.st_uid == 0 && (st.st_mode & S_ISUID) &&
         (st.st_mode & S_IXUSR);
}

}  // namespace os
