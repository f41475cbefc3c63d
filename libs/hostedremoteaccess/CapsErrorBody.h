// The error bodies of the hosted application services: a JSON object whose
// "errors" array lists objects with a "code" and, for a bad request, the
// "field" at fault: {"errors":[{"code":"Taken","field":"name"}]}.
#pragma once

#include <set>
#include <string>

#include "tqcore/base/plat/MBuf.h"

namespace hosted {
class HostedException;
}

namespace hostedremoteaccess {

// The "code" texts of the "errors" objects (objects without one are
// skipped). contentType must be that of JSON (plat::JsonValue::parse); a bad
// body, a missing "errors" or a value of the wrong type throws
// plat::JsonException.
std::set<std::string> errorCodes(const plat::MBuf<unsigned char>& body, const char* contentType);
// errorCodes when the failure's code is "HTTPConflict", else an empty set.
std::set<std::string> conflictCodes(const hosted::HostedException& failure,
                                    const plat::MBuf<unsigned char>& body, const char* contentType);
// The "field" texts of the "errors" objects when the failure's code is
// "HTTPBadRequest", else an empty set.
std::set<std::string> badRequestFields(const hosted::HostedException& failure,
                                       const plat::MBuf<unsigned char>& body,
                                       const char* contentType);

}  // namespace hostedremoteaccess
