// Lists the entries of a directory, without "." and "..".
#pragma once

#include <dirent.h>
#include <string>

namespace os {

class DirEnum {
public:
  // Opens dir; failure throws plat::StdlibException "opendir(%s)".
  explicit DirEnum(const char* dir);
  ~DirEnum();
  DirEnum(const DirEnum&) = delete;
  DirEnum& operator=(const DirEnum&) = delete;

  // The name of the next entry, null at the end; valid until the next call.
  // A readdir error throws plat::SystemException "readdir".
  const char* next();
  // The full path ("<dir>/<name>") of the entry next() returned last.
  const char* path() const { return path_.c_str(); }

private:
  DIR* dir_;
  std::string dirName_;
  std::string path_;
};

}  // namespace os
