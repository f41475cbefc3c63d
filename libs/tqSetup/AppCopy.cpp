#include "libs/tqSetup/AppCopy.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "libs/tqSetup/SystemNames.h"
#include "tqcore/base/os/DirEnum.h"
#include "tqcore/base/os/LaunchProcess.h"
#include "tqcore/base/plat/Dir.h"
#include "tqcore/base/plat/Exception.h"
#include "tqcore/base/plat/Path.h"
#include "tqcore/base/plat/StrUtil.h"

namespace tqSetup {

namespace {

// One path component ending with ".app": no '/', not "." or "..".
void checkAppName(const char* appName) {
  if (!appName || !*appName || strchr(appName, '/') || !strcmp(appName, ".") ||
      !strcmp(appName, "..") || !plat::strEndsWith(appName, ".app"))
    throw plat::ExceptionFmt("Invalid app name \"%.200s\"", appName ? appName : "");
}

bool isRealDir(const char* path) {
  struct stat st;
  return lstat(path, &st) == 0 && S_ISDIR(st.st_mode);
}

// A new folder "<dir>/.<name>.XXXXXX" of mode 0700, removed with
// everything in it when the object goes. Only its owner can reach what is
// staged inside, so the copy can be worked on by path without races.
class StagingDir {
public:
  StagingDir(const char* dir, const char* name) {
    std::string pattern = plat::pathJoin(dir, ("." + std::string(name) + ".XXXXXX").c_str()).str();
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (!mkdtemp(buffer.data()))
      throw plat::SystemExceptionFmt("mkdtemp(%s)", errno, pattern.c_str());
    path_ = buffer.data();
  }
  ~StagingDir() {
    if (!kept_)
      plat::tryRmDir(path_.c_str(), true);
  }
  StagingDir(const StagingDir&) = delete;
  StagingDir& operator=(const StagingDir&) = delete;

  const std::string& path() const { return path_; }
  std::string file(const char* name) const { return plat::pathJoin(path_.c_str(), name).str(); }
  // Leaves the folder in place: it holds the only copy of the old bundle.
  void keep() { kept_ = true; }

private:
  std::string path_;
  bool kept_ = false;
};

// What "cp -a" run as root keeps of the image: other owners and set-id
// bits. Every entry becomes root's; links themselves are changed, never
// followed.
void makeOwnedByRoot(const std::string& path) {
  struct stat st;
  if (lstat(path.c_str(), &st) != 0)
    throw plat::SystemExceptionFmt("lstat(%s)", errno, path.c_str());
  if (lchown(path.c_str(), 0, 0) != 0)
    throw plat::SystemExceptionFmt("lchown(%s)", errno, path.c_str());
  if (S_ISLNK(st.st_mode))
    return;
  // Set after the change of owner, which may clear the bits itself.
  if (chmod(path.c_str(), st.st_mode & 07777 & ~mode_t(S_ISUID | S_ISGID)) != 0)
    throw plat::SystemExceptionFmt("chmod(%s)", errno, path.c_str());
  if (!S_ISDIR(st.st_mode))
    return;
  // The names are read first, so that one folder is open at a time.
  std::vector<std::string> children;
  {
    os::DirEnum entries(path.c_str());
    while (entries.next())
      children.push_back(entries.path());
  }
  for (const std::string& child : children)
    makeOwnedByRoot(child);
}

// Puts copy in place of target: the old target (if any) goes aside into
// the staging folder, to be removed with it; when the new one cannot be
// renamed in, the old one comes back (or, should that fail too, stays in
// the staging folder, which is then kept).
void swapIn(const std::string& copy, const std::string& target, StagingDir& staging) {
  std::string aside = staging.file("previous");
  bool hadOld = rename(target.c_str(), aside.c_str()) == 0;
  if (!hadOld && errno != ENOENT)
    throw plat::SystemExceptionFmt("rename(%s)", errno, target.c_str());
  if (rename(copy.c_str(), target.c_str()) != 0) {
    int error = errno;
    if (hadOld && rename(aside.c_str(), target.c_str()) != 0)
      staging.keep();
    throw plat::SystemExceptionFmt("rename(%s)", error, target.c_str());
  }
}

}  // namespace

void copyApp(const char* sourceDir, const char* targetDir, const char* appName) {
  checkAppName(appName);
  if (!sourceDir || !*sourceDir || !plat::isDir(sourceDir))
    throw plat::ExceptionFmt("Not a directory: \"%.200s\"", sourceDir ? sourceDir : "");
  std::string source = plat::pathJoin(sourceDir, appName).str();
  if (!isRealDir(source.c_str()))
    throw plat::ExceptionFmt("Not an app bundle: \"%.200s\"", source.c_str());
  std::string target = plat::pathJoin(targetDir, appName).str();

  StagingDir staging(targetDir, appName);
  int status = os::runProcessAndWait({systemNames().cp, "-af", "--", source, staging.path()});
  if (status != 0)
    throw plat::ExceptionFmt("Copying app failed: exit code %d", status);
  std::string copy = staging.file(appName);
  if (geteuid() == 0)
    makeOwnedByRoot(copy);
  swapIn(copy, target, staging);
}

}  // namespace tqSetup
