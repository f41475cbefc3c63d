// Lexical path operations on UTF-8 paths with '/' as separator: testing,
// normalising, parent and last component, safe file names and the reserved
// device names. Nothing here touches the file system.
#pragma once

#include "tqcore/base/plat/String.h"

namespace plat {

// True when path begins with '/'.
bool pathIsAbsolute(const char* path);
// False only for exactly "/".
bool pathIsNotRoot(const char* path);
// The first position at or after p that is not '/'.
const char* pathSkipSlashes(const char* p);

// "<dir>/<name>" as a new string, without doubling a '/' that ends dir (an
// empty dir gives "/<name>"); nothing is normalised.
String pathJoin(const char* dir, const char* name);

// The lexically normalised path as a new string: runs of '/' become one,
// "." components go, ".." removes the component before it (when that is not
// itself ".."), ".." right after the root goes, leading ".." of a relative
// path stay, a trailing '/' goes (except for the root); an empty result of
// a relative path, and a null or empty path, give ".".
// pathNormalise("a//b/./c/") is "a/b/c"; pathNormalise("/../a") is "/a".
String pathNormalise(const char* path);

// The normalised path without its last component, as a new string: "a"
// gives ".", "/a/b/" gives "/a", "/" gives "/", "." gives "..", and a last
// component ".." gets "/.." appended ("../x" gives "..", ".." gives "../..").
String pathDirName(const char* path);

// The last component of the normalised path as a new string ("/" for the
// root, "." for ".."). When suffix is given and the component is longer
// than it and ends with it (any letter case), the suffix is removed:
// pathBaseName("/a/b.TXT", ".txt") is "b"; pathBaseName("b.txt", "b.txt") is "b.txt".
String pathBaseName(const char* path, const char* suffix = nullptr);

// A new copy of name with every control character (below 32), DEL and '/'
// replaced by replacement.
String fileNameSanitise(const char* name, char replacement);

// When name begins (any letter case) with a reserved device name ("CON",
// "PRN", "AUX", "NUL", "COM1"-"COM9", "LPT1"-"LPT9") followed by '.' or the
// end, the length of that device name; else 0. "com1.txt" gives 4, "COM10" 0.
int reservedDeviceNameLength(const char* name);

}  // namespace plat
