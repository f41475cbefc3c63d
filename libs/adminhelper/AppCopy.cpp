#include "libs/adminhelper/AppCopy.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "libs/adminhelper/SystemNames.h"
#include "tqcore/base/os/LaunchProcess.h"
#include "tqcore/base/plat/Dir.h"
#include "tqcore/base/plat/Exception.h"
#include "tqcore/base/plat/File.h"
#include "tqcore/base/plat/Path.h"
#include "tqcore/base/plat/StrUtil.h"
#include "tqcore/base/plat/UniqueFd.h"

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

// The mode a copy made by root keeps: no set-id bits, and no one but root
// may write, whatever the image allowed.
mode_t safeMode(mode_t mode) {
  return mode & 07777 & ~mode_t(S_ISUID | S_ISGID | S_IWGRP | S_IWOTH);
}

// The modes and times of the copy, set through its descriptor.
void finishCopy(int to, const struct stat& st, const char* name) {
  if (fchmod(to, safeMode(st.st_mode)) != 0) throw plat::SystemExceptionFmt("chmod(%s)", errno, name);
  struct timespec times[2] = {st.st_atim, st.st_mtim};
  if (futimens(to, times) != 0) throw plat::SystemExceptionFmt("futimens(%s)", errno, name);
}

void copyFolder(int from, int toParent, const char* name, const struct stat& st);

// Copies the entry name of the folder from into the folder to. Every entry
// is opened relative to its opened folder and never through a link, so
// that an entry swapped for a link while the copy runs cannot make root
// read or install anything outside the bundle: a link is copied as a link,
// and anything but a folder, a file or a link is refused. So is a file
// with further hard links, which could be another's file.
void copyEntry(int from, int to, const char* name) {
  struct stat st;
  if (fstatat(from, name, &st, AT_SYMLINK_NOFOLLOW) != 0)
    throw plat::SystemExceptionFmt("lstat(%s)", errno, name);
  if (S_ISLNK(st.st_mode)) {
    std::vector<char> target(size_t(st.st_size) + 2);
    ssize_t n = readlinkat(from, name, target.data(), target.size());
    if (n < 0 || size_t(n) >= target.size() - 1)
      throw plat::ExceptionFmt("Link changed while copying: %s", name);
    target[size_t(n)] = 0;
    if (symlinkat(target.data(), to, name) != 0) throw plat::SystemExceptionFmt("symlink(%s)", errno, name);
    return;
  }
  int flags = O_RDONLY | O_NOFOLLOW | O_NONBLOCK | (S_ISDIR(st.st_mode) ? O_DIRECTORY : 0);
  plat::UniqueFd source(openat(from, name, flags | O_CLOEXEC));
  if (!source || fstat(source.get(), &st) != 0) throw plat::SystemExceptionFmt("open(%s)", errno, name);
  if (S_ISDIR(st.st_mode)) {
    copyFolder(source.get(), to, name, st);
    return;
  }
  if (!S_ISREG(st.st_mode) || st.st_nlink != 1)
    throw plat::ExceptionFmt("Not a plain file, folder or link: %s", name);
  plat::UniqueFd copy(openat(to, name, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
  if (!copy) throw plat::SystemExceptionFmt("create(%s)", errno, name);
  plat::fileCopyFd(source.get(), copy.get(), name);
  finishCopy(copy.get(), st, name);
}

// Copies the opened folder from as name into the folder toParent.
void copyFolder(int from, int toParent, const char* name, const struct stat& st) {
  if (mkdirat(toParent, name, 0700) != 0) throw plat::SystemExceptionFmt("mkdir(%s)", errno, name);
  plat::UniqueFd copy(openat(toParent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (!copy) throw plat::SystemExceptionFmt("open(%s)", errno, name);
  std::vector<std::string> children;
  {
    DIR* dir = fdopendir(fcntl(from, F_DUPFD_CLOEXEC, 0));
    if (!dir) throw plat::SystemExceptionFmt("opendir(%s)", errno, name);
    rewinddir(dir);
    while (struct dirent* entry = readdir(dir))
      if (strcmp(entry->d_name, ".") != 0 && strcmp(entry->d_name, "..") != 0)
        children.push_back(entry->d_name);
    closedir(dir);
  }
  for (const std::string& child : children)
    copyEntry(from, copy.get(), child.c_str());
  finishCopy(copy.get(), st, name);
}

// Root's copy of the bundle appName of sourceDir into the staging folder:
// the bundle is opened once, as a folder and not through a link, and
// copied from that descriptor (copyEntry). The copy is root's.
void copyAsRoot(const char* sourceDir, const char* appName, const std::string& staging) {
  plat::UniqueFd from(open(sourceDir, O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!from) throw plat::SystemExceptionFmt("open(%s)", errno, sourceDir);
  plat::UniqueFd bundle(openat(from.get(), appName, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  struct stat st;
  if (!bundle || fstat(bundle.get(), &st) != 0)
    throw plat::ExceptionFmt("Not an app bundle: \"%.200s/%.200s\"", sourceDir, appName);
  plat::UniqueFd to(open(staging.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (!to) throw plat::SystemExceptionFmt("open(%s)", errno, staging.c_str());
  copyFolder(bundle.get(), to.get(), appName, st);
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
  if (geteuid() == 0) {
    copyAsRoot(sourceDir, appName, staging.path());
  } else {
    int status = os::runProcessAndWait({systemNames().cp, "-af", "--", source, staging.path()});
    if (status != 0)
      throw plat::ExceptionFmt("Copying app failed: exit code %d", status);
  }
  swapIn(staging.file(appName), target, staging);
}

}  // namespace tqSetup
