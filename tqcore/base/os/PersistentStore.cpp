/*
 * Implements the directory-backed store. pathOf maps each name to "<dir>/<name>". Writes create
 * the parent directories and then go through plat::TransactedFile; reads load the whole file.
 * Removal deletes one file and then its emptied parents, or the whole tree through removeTree.
 * File-layer failures throw, except in read, which turns them into false.
 */
#include "tqcore/base/os/PersistentStore.h"

#include <cerrno>
#include <climits>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "tqcore/base/os/AppInfo.h"
#include "tqcore/base/os/DirEnum.h"
#include "tqcore/base/plat/Dir.h"
#include "tqcore/base/plat/Exception.h"
#include "tqcore/base/plat/File.h"
#include "tqcore/base/plat/FilePtr.h"
#include "tqcore/base/plat/TransactedFile.h"

namespace os {

namespace {

// Removes path and, when it is a real directory, everything in it. Links
// are removed, never followed.
void removeTree(const std::string& path) {
  struct stat st;
  if (lstat(path.c_str(), &st) != 0) {
    if (errno == ENOENT)
      return;
    throw plat::SystemExceptionFmt("rmDir(%s)", errno, path.c_str());
  }
  if (S_ISDIR(st.st_mode)) {
    {
      // The enumerator lives in its own block, so it is closed before rmdir removes the directory
      // it was reading.
      DirEnum entries(path.c_str());
      while (entries.next())
        removeTree(entries.path());
    }
    if (rmdir(path.c_str()) != 0 && errno != ENOENT)
      throw plat::SystemExceptionFmt("rmDir(%s)", errno, path.c_str());
  } else if (unlink(path.c_str()) != 0 && errno != ENOENT) {
    throw plat::SystemExceptionFmt("fileRemove(%s)", errno, path.c_str());
  }
}

}  // namespace

PersistentStoreFile::PersistentStoreFile(const char* dir) : dir_(dir) {}

plat::String PersistentStoreFile::getStoreDir(const char* app) {
  const char* root = AppInfo::getStoreRoot();
  if (!root)
    throw plat::Exception("Store root not set");
  return plat::String::format("%s/%s.d", root, app ? app : AppInfo::getApp());
}

PersistentStoreFile& PersistentStoreFile::getDefault() {
  // Never deleted. It is built from the app and store root in effect at the first call, and later
  // changes to either do not move it.
  static PersistentStoreFile* store = new PersistentStoreFile(getStoreDir().str());  // for the run
  return *store;
}

plat::String PersistentStoreFile::pathOf(const char* name) const {
  return plat::String::format("%s%c%s", dir_.str(), '/', name);
}

bool PersistentStoreFile::read(const char* name, plat::MBuf<unsigned char>& buffer) {
  try {
    plat::FilePtr file(pathOf(name).str(), plat::FilePtr::ModeRead);
    buffer = plat::fileReadAll(file, INT_MAX);
    return true;
  } catch (const plat::Exception&) {
    // Any plat::Exception, from a missing file to one over INT_MAX bytes, yields false with the
    // buffer cleared, so the caller never keeps stale content.
    buffer.clear();
    return false;
  }
}

void PersistentStoreFile::write(const char* name, const void* data, size_t length) {
  write(name, data, length, 0);
}

void PersistentStoreFile::write(const char* name, const void* data, size_t length, int openFlags) {
  std::string path = pathOf(name).str();
  std::string dir = path.substr(0, path.rfind('/'));
  if (!dir.empty())
    plat::mkDirRecursive(dir.c_str(), true);
  plat::TransactedFile file(path.c_str(), openFlags);
  // The length check skips fwrite for zero bytes, where it would return 0 and be taken as a
  // failure; the empty file is still committed.
  if (length > 0 && fwrite(data, length, 1, file.file()) != 1)
    throw plat::StdlibException("writing to file failed");
  file.commit();
}

void PersistentStoreFile::remove(const char* name) {
  if (!name || !*name) {
    removeTree(dir_.str());
    return;
  }
  std::string path = pathOf(name).str();
  if (unlink(path.c_str()) != 0 && errno != ENOENT)
    throw plat::SystemExceptionFmt("fileRemove(%s)", errno, path.c_str());
  // The directories name holds, innermost first, while they are empty.
  const std::string::size_type storeEnd = dir_.length();
  // Example: with dir_ "/s/app.d" (length 8) and name "a/b/c", slash takes 12, then 10, and stops
  // at 8. "/s/app.d/a/b" and then "/s/app.d/a" are tried, and the store directory itself is kept.
  // The first rmdir that fails, such as on a directory still holding files, ends the walk.
  for (std::string::size_type slash = path.rfind('/'); slash != std::string::npos && slash > storeEnd;
       slash = path.rfind('/', slash - 1)) {
    if (rmdir(path.substr(0, slash).c_str()) != 0)
      break;
  }
}

}  // namespace os
