/*
 * Wraps POSIX directory calls: making directories (private, recursive, or matching the parent's
 * owner and mode), testing and removing them, and the working directory. It also finds a file in a
 * list of directories or in a tree, and chooses an unused file name. Failures become
 * plat::SystemException or SystemExceptionFmt carrying errno, while the try forms return a bool.
 * mkDirRecursive learns from mkDir's ENOENT that a parent is missing, and recursive removal
 * alternates between tryRmDir and removeEntries down the tree.
 */
#include "tqcore/base/plat/Dir.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <string>

#include "tqcore/base/plat/Exception.h"
#include "tqcore/base/plat/Path.h"
#include "tqcore/base/plat/UniqueFd.h"

namespace plat {

namespace {

struct DirCloser {
  void operator()(DIR* d) const { closedir(d); }
};
// Holds a DIR handle and closes it when the pointer goes out of scope, including when a throw
// leaves the function.
typedef std::unique_ptr<DIR, DirCloser> DirPtr;

// Takes over an existing private directory. Fixing it by path would follow
// whatever another user may have placed there, so only a real directory
// of the effective user is accepted, and its mode is changed through a
// descriptor that cannot be a link.
void adoptPrivateDir(const char* path) {
  struct stat st;
  // lstat examines the entry itself, so a link is seen as a link rather than as its target.
  if (lstat(path, &st) != 0) throw SystemExceptionFmt("mkDir(%s)", errno, path);
  if (S_ISLNK(st.st_mode))
    throw SystemExceptionFmt("mkDir(%s): refusing to adopt a symbolic link", ELOOP, path);
  if (!S_ISDIR(st.st_mode)) throw SystemExceptionFmt("mkDir(%s)", EEXIST, path);
  if (st.st_uid != geteuid())
    throw SystemExceptionFmt("mkDir(%s): directory of another user", EPERM, path);

  // O_NOFOLLOW makes open fail if the name is now a link, and O_DIRECTORY makes it fail if the
  // name is no longer a directory.
  UniqueFd fd(open(path, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (fd.get() < 0) throw SystemExceptionFmt("mkDir(%s)", errno, path);
  struct stat opened;
  if (fstat(fd.get(), &opened) != 0) throw SystemExceptionFmt("mkDir(%s)", errno, path);
  // The name could be replaced between lstat and open; matching device and inode shows that the
  // open descriptor is the entry that passed the checks.
  if (opened.st_dev != st.st_dev || opened.st_ino != st.st_ino || opened.st_uid != geteuid())
    throw SystemExceptionFmt("mkDir(%s): directory changed while adopting it", EPERM, path);
  // Changes the mode only when group or other bits are set. The mask keeps the owner bits and
  // setuid, setgid and sticky, so 02775 becomes 02700.
  if ((opened.st_mode & 077) && fchmod(fd.get(), opened.st_mode & 07700) != 0)
    throw SystemExceptionFmt("mkDir(%s)", errno, path);
}

bool removeEntries(const std::string& dir) {
  DirPtr d(opendir(dir.c_str()));
  // Returns false when the directory cannot be opened. Failures on single entries are not
  // reported; the caller's rmdir fails if anything remains.
  if (!d) return false;
  while (struct dirent* entry = readdir(d.get())) {
    if (strcmp(entry->d_name, ".") == 0 || strcmp(entry->d_name, "..") == 0) continue;
    std::string path = dir + "/" + entry->d_name;
    struct stat st;
    // lstat keeps links out of the recursion: a link to a directory is unlinked like a file, and
    // its target is untouched.
    if (lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) tryRmDir(path.c_str(), true);
    else unlink(path.c_str());
  }
  return true;
}

bool searchTree(const std::string& dir, const char* name, std::string& found) {
  DirPtr d(opendir(dir.c_str()));
  // Also thrown for a subdirectory that cannot be opened, which ends the whole walk.
  if (!d) throw SystemExceptionFmt("opendir(%s)", errno, dir.c_str());
  for (;;) {
    // readdir returns null both at the end and on error, so errno is cleared first to tell them
    // apart.
    errno = 0;
    struct dirent* entry = readdir(d.get());
    if (!entry) {
      if (errno) throw SystemException("readdir", errno);
      return false;
    }
    if (strcmp(entry->d_name, ".") == 0 || strcmp(entry->d_name, "..") == 0) continue;
    std::string path = dir + "/" + entry->d_name;
    struct stat st;
    // The name test uses stat, which follows links, so a link with the wanted name counts only
    // when its target exists.
    if (strcmp(entry->d_name, name) == 0 && stat(path.c_str(), &st) == 0) {
      found = path;
      return true;
    }
    // A linked directory could lead back up the tree: walk real ones only.
    if (lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && searchTree(path, name, found))
      return true;
  }
}

}  // namespace

bool mkDir(const char* path, bool priv, bool fixExisting) {
  // The process umask still applies to these modes.
  if (mkdir(path, priv ? 0700 : 0777) == 0) return true;
  // Saved because isDir and the adoption make further calls that can change errno.
  int err = errno;
  if (err == EEXIST) {
    if (priv && fixExisting) {
      adoptPrivateDir(path);
      return false;
    }
    // isDir uses stat, so a link to a directory counts as an existing directory.
    if (isDir(path)) return false;
  }
  // Any other error, or an existing entry that is not a directory, is reported with the saved
  // errno, for example EEXIST for a plain file.
  throw SystemExceptionFmt("mkDir(%s)", err, path);
}

bool mkDirRecursive(const char* path, bool priv, bool fixExisting) {
  try {
    return mkDir(path, priv, fixExisting);
  } catch (SystemException& e) {
    // Only a missing component is worth recursing on; errors such as EPERM or ENOTDIR, and root
    // paths, go straight to the caller.
    if (e.errorNumber() != ENOENT || !pathIsNotRoot(path)) throw;
    String parent = pathDirName(path);
    // A path whose parent name is the path itself cannot get shorter, and recursing on it would
    // never end.
    if (strcmp(parent.str(), path) == 0) throw;
    // For a/b/c with nothing present: c fails with ENOENT and so does b, then a is made, then b,
    // and the retry below makes c and returns true.
    mkDirRecursive(parent.str(), priv, fixExisting);
  }
  // If another process made the directory meanwhile, this returns false.
  return mkDir(path, priv, fixExisting);
}

bool mkDirMatchParent(const char* path, bool priv) {
  // The directory is made with mode 0700 first, so it is never briefly wider than its final mode;
  // an existing directory is left as it is and gives false.
  if (!mkDir(path, true, false)) return false;
  String parent = pathDirName(path);
  struct stat st;
  if (stat(parent.str(), &st) != 0) throw SystemException("mkDirMatchParent/stat", errno);
  // The entry was just made by this process; change it through a descriptor
  // so that a swap of the name cannot redirect the change.
  UniqueFd fd(open(path, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (fd.get() < 0) throw SystemException("mkDirMatchParent/stat", errno);
  if (fchown(fd.get(), st.st_uid, st.st_gid) != 0)
    throw SystemException("mkDirMatchParent/chown", errno);
  // A parent with mode 02775 gives 02700 with priv and 02755 without.
  if (fchmod(fd.get(), st.st_mode & (priv ? 07700 : 07755)) != 0)
    throw SystemException("mkDirMatchParent/chmod", errno);
  return true;
}

bool isDir(const char* path) {
  struct stat st;
  return stat(path, &st) == 0 && S_ISDIR(st.st_mode);
}

void rmDir(const char* path, bool recursive) {
  if (!tryRmDir(path, recursive)) throw SystemExceptionFmt("rmDir(%s)", errno, path);
}

bool tryRmDir(const char* path, bool recursive) {
  // The result of removeEntries is not checked: if the directory cannot be opened, the rmdir below
  // fails and sets errno for rmDir.
  if (recursive) removeEntries(path);
  return rmdir(path) == 0;
}

void chDir(const char* path) {
  if (!tryChDir(path)) throw SystemExceptionFmt("chDir(%s)", errno, path);
}

bool tryChDir(const char* path) { return chdir(path) == 0; }

String getCwd() {
  // Doubles from 1024 until getcwd stops reporting ERANGE: a 1500-character path fails at 1024 and
  // fits at 2048.
  for (size_t size = 1024;; size *= 2) {
    std::unique_ptr<char[]> buf(new char[size]);
    if (getcwd(buf.get(), size)) return String(buf.get());
    if (errno != ERANGE) throw SystemException("getcwd", errno);
  }
}

String findFileInDirs(const CStrVector& dirs, const char* name) {
  for (const char* dir : dirs) {
    // Null entries in dirs are skipped.
    if (!dir) continue;
    String path = pathJoin(dir, name);
    struct stat st;
    if (stat(path.str(), &st) == 0) return path;
  }
  return String();
}

String findFileInTree(const char* dir, const char* name) {
  std::string found;
  try {
    // Any plat::Exception from the walk, such as a start directory that cannot be opened, ends it
    // and yields the null String.
    if (searchTree(dir, name, found)) return String(found.c_str());
  } catch (Exception&) {
  }
  return String();
}

String makeUniqueFilename(const char* dir, const char* name, const char* prefix,
                          const char* suffix, int maxTries) {
  String safe = fileNameSanitise(name, '-');
  std::string stem(safe.str()), extension;
  // The split is at the last dot, so "a.tar.gz" keeps ".gz" as its extension. ".profile" has an
  // empty stem, so its numbered form is "<dir>/<prefix>1<suffix>.profile".
  size_t dot = stem.rfind('.');
  if (dot != std::string::npos) {
    extension = stem.substr(dot);
    stem.resize(dot);
  }
  std::string base = std::string(dir) + "/" + stem;
  // n runs from 0 to maxTries, so maxTries + 1 names are tried, the first without a number.
  for (int n = 0; n <= maxTries; ++n) {
    std::string path = base;
    if (n > 0) path += std::string(prefix) + std::to_string(n) + suffix;
    path += extension;
    // A dangling link is an entry too: writing through it would land elsewhere.
    struct stat st;
    // lstat succeeds for any entry, a dangling link included, so only a name with nothing there is
    // returned.
    if (lstat(path.c_str(), &st) != 0) return String(path.c_str());
  }
  throw Exception("Too many files with same name");
}

}  // namespace plat
