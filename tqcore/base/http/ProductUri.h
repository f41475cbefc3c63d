// Links to the product's web pages (legal pages, help): one configurable
// base address, "_ProductUri", followed by the path the caller gives, so
// that a deployment points every link elsewhere with one setting.
#pragma once

#include "tqcore/base/plat/DString.h"

namespace http {

// The base address followed by path ("/legal/#eulas"); nothing is put
// between them.
plat::DString productUri(const char* path);
void productUri(plat::DString& out, const char* path);
// The base address followed by the printf-style expansion of fmt.
plat::DString productUriFormat(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
void productUriFormat(plat::DString& out, const char* fmt, ...) __attribute__((format(printf, 2, 3)));

}  // namespace http
