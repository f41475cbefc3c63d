/*
 * Reads and writes configuration files of name=value lines through the file streams. Reads go
 * through readEntries, which treats a missing file or directory as no entries. Every change is
 * made by reading the whole map, editing it, and handing it to writeEntries. writeEntries writes a
 * transacted file and commits it only after all lines are written.
 */
#include "tqcore/base/rdr/FileConfig.h"

#include <cerrno>
#include <cstring>

#include "tqcore/base/plat/Exception.h"
#include "tqcore/base/plat/LogSrc.h"
#include "tqcore/base/rdr/FileInStream.h"
#include "tqcore/base/rdr/FileOutStream.h"

namespace plat {

namespace {

LogSrc& fileConfigLog() {
  static LogSrc src("FileConfig");
  return src;
}
// Constructs the log source during static initialisation instead of on first use.
LogSrc& forceFileConfigLog = fileConfigLog();

}  // namespace

void FileConfig::load(Configuration& configuration, const char* path, int priority) {
  fileConfigLog().verbose("Looking for %s config in %s", configuration.getName(), path);
  // A file that cannot be opened throws here, before the debug line is logged.
  rdr::FileInStream in(path);
  fileConfigLog().debug("Reading %s config from %s", configuration.getName(), path);
  readConfigLines(in, configuration, priority);
}

bool FileConfig::readEntries(const char* path, KeyValueMap& map, const KeyValueHandlers* handlers) {
  try {
    rdr::FileInStream in(path);
    readKeyValueLines(in, map, handlers);
  } catch (SystemException& e) {
    // Only a missing file or path component counts as "no entries"; any other open or read error
    // is rethrown.
    if (e.errorNumber() == ENOENT || e.errorNumber() == ENOTDIR) return false;
    throw;
  }
  return true;
}

void FileConfig::writeEntries(const char* path, const KeyValueMap& map, int openFlags) {
  rdr::TransactedFileOutStream out(path, openFlags);
  writeKeyValueLines(out, map);
  // Commit comes last, so a throw while writing leaves the existing file as it was.
  out.commit();
}

void FileConfig::save(const Configuration& configuration, const char* path,
                      const Configuration& reference, int openFlags) {
  KeyValueMap map;
  // A missing file is fine here: the map just starts empty. Alias entries are expanded through the
  // configuration's aliases.
  readEntries(path, map, &configuration.getAliases());
  if (collectChangedValues(configuration, reference, map) > 0) writeEntries(path, map, openFlags);
}

void FileConfig::setValue(const char* path, const char* name, const char* value, int openFlags) {
  KeyValueMap map;
  readEntries(path, map);
  // Looking up a missing name inserts an empty entry, which the comparison below treats as null.
  String& stored = map[name];
  // Two nulls, or two equal strings, count as the same. For example, stored "1" and value "1" skip
  // the assignment, but the file is still rewritten.
  bool same = stored.isNull() ? !value : (value && strcmp(stored.str(), value) == 0);
  if (!same) stored = String(value);
  writeEntries(path, map, openFlags);
}

void FileConfig::removeValue(const char* path, const char* name, int openFlags) {
  KeyValueMap map;
  // A missing file is left missing instead of being created empty.
  if (!readEntries(path, map)) return;
  map.erase(name);
  writeEntries(path, map, openFlags);
}

}  // namespace plat
