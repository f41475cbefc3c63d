/*
 * Checks the sets collected from a sample body, which failure codes filter them, and which
 * malformed bodies throw.
 */
#include "libs/hostedremoteaccess/CapsErrorBody.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "libs/hosted/HostedException.h"
#include "tqcore/base/rdr/JsonValue.h"

namespace hostedremoteaccess {
namespace {

// Copies the text without its terminating NUL.
plat::MBuf<unsigned char> bytes(const char* text) {
  plat::MBuf<unsigned char> buf;
  buf.assign(reinterpret_cast<const unsigned char*>(text), int(strlen(text)));
  return buf;
}

const char* const Json = "application/json";

TEST(CapsErrorBody, CodesAndFieldsOfTheErrorsObjects) {
  // The codes are Taken, Taken and Long, giving {"Long", "Taken"}; the fields are name, mail and
  // name, giving {"mail", "name"}.
  plat::MBuf<unsigned char> body = bytes(
      R"({"errors":[{"code":"Taken","field":"name"},{"field":"mail"},{"code":"Taken"},{"code":"Long","field":"name"}]})");
  EXPECT_EQ((std::set<std::string>{"Long", "Taken"}), errorCodes(body, Json));
  // A content type with a charset parameter is accepted.
  EXPECT_EQ((std::set<std::string>{"Long", "Taken"}), errorCodes(body, "application/json; charset=utf-8"));

  hosted::HostedException conflict(8, "HTTPConflict", nullptr);
  hosted::HostedException badRequest(8, "HTTPBadRequest", nullptr);
  EXPECT_EQ((std::set<std::string>{"Long", "Taken"}), conflictCodes(conflict, body, Json));
  EXPECT_TRUE(conflictCodes(badRequest, body, Json).empty());
  EXPECT_EQ((std::set<std::string>{"mail", "name"}), badRequestFields(badRequest, body, Json));
  EXPECT_TRUE(badRequestFields(conflict, body, Json).empty());
  // A failure of another kind does not even look at the body.
  EXPECT_TRUE(conflictCodes(badRequest, bytes("junk"), nullptr).empty());
}

// In order: a non-JSON content type, a truncated body, no "errors", "errors" not an array, an
// element that is not an object, a code that is not a string, and a root that is not an object.
TEST(CapsErrorBody, MalformedBodiesThrow) {
  struct Case {
    const char* body;
    const char* contentType;
  } cases[] = {
      {R"({"errors":[]})", "text/html"},
      {R"({"errors":[)", Json},
      {R"({"other":[]})", Json},
      {R"({"errors":{}})", Json},
      {R"({"errors":["Taken"]})", Json},
      {R"({"errors":[{"code":7}]})", Json},
      {R"([{"code":"Taken"}])", Json},
  };
  for (const Case& c : cases)
    EXPECT_THROW(errorCodes(bytes(c.body), c.contentType), plat::JsonException) << c.body;
  // An empty array gives an empty set, not an exception.
  EXPECT_TRUE(errorCodes(bytes(R"({"errors":[]})"), Json).empty());
}

}  // namespace
}  // namespace hostedremoteaccess
