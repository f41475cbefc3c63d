#include "tqcore/base/os/PersistentStore.h"

#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "tqcore/base/os/AppInfo.h"
#include "tqcore/base/os/DirEnum.h"
#include "tqcore/base/plat/Exception.h"
#include "tqcore/base/plat/TransactedFile.h"

namespace os {

namespace {

// Closes the descriptor when the scope ends.
class Fd {
public:
  explicit Fd(int fd) : fd_(fd) {}
  ~Fd() {
    if (fd_ >= 0)
      close(fd_);
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int get() const { return fd_; }

private:
  int fd_;
};

// The whole file, read until its size or its end; throws on any failure and
// on an empty or too large file.
void readWholeFile(const char* path, plat::MBuf<unsigned char>& out) {
  Fd fd(open(path, O_RDONLY | O_CLOEXEC));
  if (fd.get() < 0)
    throw plat::SystemExceptionFmt("open(%s)", errno, path);
  struct stat st;
  if (fstat(fd.get(), &st) != 0)
    throw plat::SystemExceptionFmt("fstat(%s)", errno, path);
  if (st.st_size > INT_MAX)
    throw plat::ExceptionFmt("Error: file is too large (%lld > %d)",
                             static_cast<long long>(st.st_size), INT_MAX);
  out.resize(static_cast<int>(st.st_size));
  int got = 0;
  while (got < out.length()) {
    ssize_t n = ::read(fd.get(), out.data() + got, static_cast<size_t>(out.length() - got));
    if (n < 0 && errno == EINTR)
      continue;
    if (n < 0)
      throw plat::SystemExceptionFmt("read(%s)", errno, path);
    if (n == 0)
      break;
    got += static_cast<int>(n);
  }
  if (got == 0)
    throw plat::Exception("Reading from file failed");
  out.resize(got);
}

// mkdir of path and any missing parents, private to the user.
void makeDirs(const std::string& path) {
  if (path.empty() || mkdir(path.c_str(), 0700) == 0)
    return;
  if (errno == ENOENT) {
    std::string::size_type slash = path.rfind('/');
    if (slash != std::string::npos && slash > 0) {
      makeDirs(path.substr(0, slash));
      if (mkdir(path.c_str(), 0700) == 0)
        return;
    }
  }
  struct stat st;
  if (errno == EEXIST && stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
    return;
  throw plat::SystemExceptionFmt("mkDir(%s)", errno == EEXIST ? ENOTDIR : errno, path.c_str());
}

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
  static PersistentStoreFile* store = new PersistentStoreFile(getStoreDir().str());  // for the run
  return *store;
}

plat::String PersistentStoreFile::pathOf(const char* name) const {
  return plat::String::format("%s%c%s", dir_.str(), '/', name);
}

bool PersistentStoreFile::read(const char* name, plat::MBuf<unsigned char>& buffer) {
  try {
    readWholeFile(pathOf(name).str(), buffer);
    return true;
  } catch (const plat::Exception&) {
    buffer.clear();
    return false;
  }
}

void PersistentStoreFile::write(const char* name, const void* data, size_t length) {
  std::string path = pathOf(name).str();
  makeDirs(path.substr(0, path.rfind('/')));
  plat::TransactedFile file(path.c_str());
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
  for (std::string::size_type slash = path.rfind('/'); slash != std::string::npos && slash > storeEnd;
       slash = path.rfind('/', slash - 1)) {
    if (rmdir(path.substr(0, slash).c_str()) != 0)
      break;
  }
}

}  // namespace os
