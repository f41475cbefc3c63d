// A per-application store of small named files: the interface and its
// implementation in a directory under the user's configuration store root
// ("<root>/<app>.d"). Names may hold '/' to group files in subdirectories.
#pragma once

#include <cstddef>

#include "tqcore/base/plat/MBuf.h"
#include "tqcore/base/plat/String.h"

namespace os {

class PersistentStore {
public:
  virtual ~PersistentStore() {}
  // The whole content of name into buffer; false (buffer emptied) when it
  // cannot be read.
  virtual bool read(const char* name, plat::MBuf<unsigned char>& buffer) = 0;
  // Replaces name with length bytes of data; failures throw plat::Exception.
  virtual void write(const char* name, const void* data, size_t length) = 0;
  // Removes name; a null or empty name removes the whole store.
  virtual void remove(const char* name) = 0;
};

class PersistentStoreFile : public PersistentStore {
public:
  // A store in the directory dir (created when first written).
  explicit PersistentStoreFile(const char* dir);

  // "<store root>/<app>.d"; app null means os::AppInfo::getApp(). An unset
  // store root throws plat::Exception "Store root not set".
  static plat::String getStoreDir(const char* app = nullptr);
  // The process-wide store on getStoreDir(), built on first use.
  static PersistentStoreFile& getDefault();

  const char* dir() const { return dir_.str(); }

  // Reads "<dir>/<name>" (at most 2147483647 bytes). A missing, unreadable,
  // too large or empty file gives false.
  bool read(const char* name, plat::MBuf<unsigned char>& buffer) override;
  // Creates dir (and the directories name holds) when missing, then writes
  // "<dir>/<name>" beside it and moves it into place, so that a reader never
  // sees half a file.
  void write(const char* name, const void* data, size_t length) override;
  // The same with the file layer's open flags: with plat::FilePtr::FlagPrivate
  // the file is the owner's alone (0600), made or replaced
  // (plat::TransactedFile).
  void write(const char* name, const void* data, size_t length, int openFlags);
  // Removes "<dir>/<name>", then each parent directory of name inside the
  // store, innermost first, while they are empty. A null or empty name
  // removes the whole store directory. A missing entry is not an error;
  // other failures throw plat::SystemException.
  void remove(const char* name) override;

private:
  plat::String pathOf(const char* name) const;

  plat::String dir_;
};

}  // namespace os
