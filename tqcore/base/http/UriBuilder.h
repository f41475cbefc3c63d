// UriBuilder: the text of a URI to which query parameters are appended one by
// one, each name and value escaped. The sign-in page builds its address with
// it: append the base address and path with the DString operations (not
// escaped), then call addParam for each parameter.
#pragma once

#include "tqcore/base/plat/DString.h"

namespace http {

// The growing URI text and whether the next parameter needs "?" or "&".
class UriParamAdder : public plat::DString {
public:
  // Appends "name=value" after "&" (not the first parameter), "?" (the first
  // one while questionMarkNeeded) or nothing. Every byte of name and value
  // other than ASCII letters, digits and "*-._" is written as "%XX":
  // addParam("k", "é /") appends "?k=%C3%A9%20%2F".
  void addParam(const char* name, const char* value);

  // Cleared by a caller whose text already carries the "?" of its query.
  bool questionMarkNeeded = true;

protected:
  bool paramsAdded_ = false;
};

class UriBuilder : public UriParamAdder {
public:
  UriBuilder() = default;
  virtual ~UriBuilder() = default;
};

}  // namespace http
