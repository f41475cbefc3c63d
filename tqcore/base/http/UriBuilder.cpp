/*
 * Appends one escaped query parameter, choosing "&", "?" or no separator from paramsAdded_ and
 * questionMarkNeeded.
 */
#include "tqcore/base/http/UriBuilder.h"

#include "tqcore/base/io/EndpointUri.h"

namespace http {

void UriParamAdder::addParam(const char* name, const char* value) {
  if (paramsAdded_)
    append("&");
  else if (questionMarkNeeded)
    append("?");
  append(io::uriEscape(name, true).str());
  append("=");
  append(io::uriEscape(value, true).str());
  paramsAdded_ = true;
}

}  // namespace http
