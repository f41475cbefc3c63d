/*
 * Parses an error body as JSON and collects the string value of one member from each object of its
 * "errors" array into a sorted set, so repeated values collapse. The two filters check the
 * failure's code first and return an empty set without parsing for any other code.
 */
#include "libs/hostedremoteaccess/CapsErrorBody.h"

#include <cstring>

#include "libs/hosted/HostedException.h"
#include "tqcore/base/rdr/JsonValue.h"

namespace hostedremoteaccess {

namespace {

// Each as* call throws plat::JsonException on the wrong type, and so does a missing "errors".
// Objects without the member are skipped, and two "Taken" codes give one entry.
std::set<std::string> errorMembers(const plat::MBuf<unsigned char>& body, const char* contentType,
                                   const char* member) {
  plat::JsonReader reader(body.data(), body.length());
  plat::JsonPtr root = plat::JsonValue::parse(reader, contentType);
  plat::JsonPtr errors = root->asObject()->get("errors");
  std::set<std::string> found;
  for (const plat::JsonPtr& entry : errors->asArray()->elements) {
    plat::JsonPtr value = entry->asObject()->getOptional(member);
    if (value) found.insert(value->asString()->str());
  }
  return found;
}

}  // namespace

std::set<std::string> errorCodes(const plat::MBuf<unsigned char>& body, const char* contentType) {
  return errorMembers(body, contentType, "code");
}

std::set<std::string> conflictCodes(const hosted::HostedException& failure,
                                    const plat::MBuf<unsigned char>& body, const char* contentType) {
  // Any code other than exactly "HTTPConflict" returns before the body is read, so a malformed
  // body cannot throw here.
  if (strcmp(failure.code(), "HTTPConflict") != 0) return {};
  return errorCodes(body, contentType);
}

std::set<std::string> badRequestFields(const hosted::HostedException& failure,
                                       const plat::MBuf<unsigned char>& body,
                                       const char* contentType) {
  if (strcmp(failure.code(), "HTTPBadRequest") != 0) return {};
  return errorMembers(body, contentType, "field");
}

}  // namespace hostedremoteaccess
