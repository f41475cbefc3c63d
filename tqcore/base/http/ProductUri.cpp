#include "tqcore/base/http/ProductUri.h"

#include <cstdarg>

#include "tqcore/base/plat/ConfigParameter.h"

namespace http {

namespace {

plat::StringParameter& productUriParam() {
  static plat::StringParameter param("_ProductUri", "", "", false, nullptr, "address");
  return param;
}

// Registered with the global configuration before main, like every parameter.
plat::StringParameter& registeredParam = productUriParam();

void start(plat::DString& out) {
  out = plat::DString();
  out.append(productUriParam().getValue().str());
}

// The base address followed by the expansion of fmt, into out.
void productUriFormatV(plat::DString& out, const char* fmt, va_list args) {
  start(out);
  out.vappendf(fmt, args);
}

}  // namespace

void productUri(plat::DString& out, const char* path) {
  start(out);
  out.append(path ? path : "");
}

plat::DString productUri(const char* path) {
  plat::DString out;
  productUri(out, path);
  return out;
}

void productUriFormat(plat::DString& out, const char* fmt, ...) {
  va_list args;
  va_start(args, fmt);
  productUriFormatV(out, fmt, args);
  va_end(args);
}

plat::DString productUriFormat(const char* fmt, ...) {
  plat::DString out;
  va_list args;
  va_start(args, fmt);
  productUriFormatV(out, fmt, args);
  va_end(args);
  return out;
}

}  // namespace http
