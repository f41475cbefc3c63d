// plat::FileConfig: configuration parameters kept in files of name=value
// lines. Loading applies a file at a priority; saving writes the values
// that differ from a reference configuration; single entries can be set or
// removed. Every write replaces the whole file through a temporary file
// renamed over it, so a reader never sees half a file. The configuration
// store directories and the viewer package use it.
//
// In the plat namespace, kept in rdr because it reads and writes through
// the file streams.
#pragma once

#include "tqcore/base/plat/Configuration.h"
#include "tqcore/base/rdr/KeyValueLines.h"

namespace plat {

class FileConfig {
public:
  // Applies every name=value line of path to configuration at priority.
  // A file that cannot be opened throws the file stream's error.
  static void load(Configuration& configuration, const char* path, int priority);
  // Enters every parameter of configuration's tree whose text differs from
  // reference's same-named one into the file's entries (an entry named by
  // an alias is first expanded into its targets) and, only when an entry
  // changed, rewrites the file. A missing file counts as empty.
  static void save(const Configuration& configuration, const char* path,
                   const Configuration& reference, int openFlags);
  // Sets the entry name to value (null: a bare name) and rewrites the file,
  // also when nothing changed. A missing file counts as empty.
  static void setValue(const char* path, const char* name, const char* value, int openFlags);
  // Removes the entry name (any case) and rewrites the file, also when
  // there was none; a missing file is left missing.
  static void removeValue(const char* path, const char* name, int openFlags);

  // Reads path's entries into map; false (map untouched) when the file or
  // a directory of its path is missing. Other errors throw.
  static bool readEntries(const char* path, KeyValueMap& map,
                          const KeyValueHandlers* handlers = nullptr);
  // Writes map to path through a temporary file and commits it.
  static void writeEntries(const char* path, const KeyValueMap& map, int openFlags);
};

}  // namespace plat
