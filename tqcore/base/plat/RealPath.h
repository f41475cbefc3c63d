// Absolute paths with symbolic links resolved (a realpath of our own that
// reports which path failed), and the ownership checks that secure paths,
// such as programs run as root, must pass.
#pragma once

#include "tqcore/base/plat/String.h"

namespace plat {

// A new absolute path: a relative path is joined to the working directory,
// then every link, ".", ".." and repeated slash is resolved as the kernel
// would ("link/.." is the directory above the link's target).
String absolutePath(const char* path);

// Resolves every symbolic link of an absolute path (a relative one is a
// fatal assertion), following at most 32 links; the path itself when it
// holds none. ".." is resolved against the path as resolved so far, as the
// kernel does: with deep -> d/e, "base/deep/../g" is "base/d/g". Failures throw plat::SystemExceptionFmt "realpath(<path>)"
// with the error of the failing step (ELOOP for too many links, ENOTDIR,
// ENOENT, ...).
String resolveSymlinks(const char* path);

// Checks "/", every prefix of the absolute path that ends before a '/' and
// the whole path with lstat: each must be owned by root and not writable by
// group or others, else plat::Exception
// "<entry>: permissions are not restrictive enough". A failing lstat throws
// plat::SystemExceptionFmt "stat(<entry>)". A relative path is a fatal
// assertion.
void checkPathSecure(const char* path);

// absolutePath(path) checked with checkPathSecure. When target is given the
// path must exist, else plat::Exception "<path> must be created and point
// to <target>". A relative path is a fatal assertion.
String resolveSecurePath(const char* path, const char* target);

}  // namespace plat
