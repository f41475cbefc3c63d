// plat::TransactedFile: a file written under a temporary name (the target
// followed by ".tmp") and moved over its target only when committed, so that
// a reader never sees a half-written file. rdr::TransactedFileOutStream
// writes through it.
#pragma once

#include <cstdio>

#include "tqcore/base/plat/NonCopyable.h"
#include "tqcore/base/plat/String.h"

namespace plat {

class TransactedFile : public NonCopyable {
public:
  // Creates path + ".tmp" afresh for writing: a stale file or link of that
  // name is removed and the new file is created exclusively, never through a
  // link. Permissions are 0664, or 0600 with FilePtr::FlagPrivate; when the
  // target exists its permission bits are copied, with FlagPrivate only the
  // owner's and the special bits, in one step, so that the file is never
  // open to others (failures of this step are logged on "TransactedFile").
  // A file that cannot be created throws plat::SystemExceptionFmt
  // "Error opening \"<path>.tmp\"".
  explicit TransactedFile(const char* path, int flags = 0);
  // Closes the file; when not committed, removes the temporary file.
  ~TransactedFile();

  // Flushes and closes the file (plat::StdlibException "fflush" / "fclose"),
  // then renames it over the target (plat::SystemExceptionFmt
  // "fileRename(%s,%s)").
  void commit();

  // The open temporary file, null once committed.
  FILE* file() const { return file_; }
  const char* targetPath() const { return target_.str(); }
  // The temporary path, empty once committed.
  const char* tempPath() const { return temp_.str(); }

private:
  String target_;
  String temp_;
  FILE* file_;
};

}  // namespace plat
