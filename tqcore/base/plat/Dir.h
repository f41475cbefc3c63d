// Directories: creating (also private, recursively or matching the parent),
// testing, removing, the working directory, and finding or naming files in
// directories. Failures throw plat::SystemException (or its Fmt form)
// naming the operation.
#pragma once

#include "tqcore/base/plat/String.h"

namespace plat {

// mkdir with mode 0700 when priv, else 0777; true when created, false when
// a directory is already there. With priv and fixExisting an existing entry
// is adopted only when it is a real directory (not a link) owned by the
// effective user; its group and other bits are then cleared through a
// descriptor. Anything else, also an existing path that is not a
// directory, throws plat::SystemExceptionFmt "mkDir(<path>)":
// mkDir on a plain file throws "mkDir(<path>): File exists (17)".
bool mkDir(const char* path, bool priv = false, bool fixExisting = false);
// As mkDir; missing parent directories are created first, with the same flags.
bool mkDirRecursive(const char* path, bool priv = false, bool fixExisting = false);
// mkDir(path, true, false); a directory it creates gets the owner and group
// of its parent and the parent's mode masked with 07700 (priv) or 07755.
// Errors throw "mkDirMatchParent/stat", "mkDirMatchParent/chown" or
// "mkDirMatchParent/chmod".
bool mkDirMatchParent(const char* path, bool priv);

// stat succeeds and the path is a directory.
bool isDir(const char* path);
// tryRmDir; failure throws "rmDir(<path>)".
void rmDir(const char* path, bool recursive);
// rmdir; with recursive every entry is removed first, subdirectories
// recursively (a link is removed, never followed). True on success; never
// throws.
bool tryRmDir(const char* path, bool recursive);

// chdir; failure throws "chDir(<path>)". Affects every thread.
void chDir(const char* path);
// chdir; true on success.
bool tryChDir(const char* path);
// The current directory as a new string; failure throws "getcwd".
String getCwd();

// The first "<dir>/<name>" (no '/' added when dir ends in one) that stat
// finds, trying dirs in order; null when none.
String findFileInDirs(const CStrVector& dirs, const char* name);
// Depth-first search below dir, in directory order, descending into each
// subdirectory (not into links) before later entries: the full path of the
// first entry called name that stat accepts; null when none or when an
// error ends the walk.
String findFileInTree(const char* dir, const char* name);

// A path in dir that does not exist yet: name made safe (control
// characters and '/' become '-'), split at its last '.' into stem and
// extension, tried as "<dir>/<stem>" and then "<dir>/<stem><prefix><n><suffix>"
// for n = 1 .. maxTries, each followed by ".<extension>" when there is one.
// Throws plat::Exception "Too many files with same name" after that.
// makeUniqueFilename(d, "a/b.txt", " (", ")", 5) tries "d/a-b.txt", "d/a-b (1).txt", ...
String makeUniqueFilename(const char* dir, const char* name, const char* prefix,
                          const char* suffix, int maxTries);

}  // namespace plat
