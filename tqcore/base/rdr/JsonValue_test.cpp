/*
 * Exercises the JSON parser, writer and tree accessors with gtest. Texts go through parseText into
 * JsonValue::parse, and the results are checked against exact error messages, indented output,
 * numeric limits and lookups. parseError turns a thrown JsonException into its message, so the
 * table-driven cases can compare plain strings. Later tests build trees by hand to check that
 * clone makes an independent copy and that LinkedPtr frees a value only when its last owner goes.
 */
#include "tqcore/base/rdr/JsonValue.h"

#include <gtest/gtest.h>

#include <string>

#include "tqcore/base/plat/Time.h"

namespace {

using plat::JsonArray;
using plat::JsonException;
using plat::JsonObject;
using plat::JsonPtr;
using plat::JsonValue;

// The reader borrows text's bytes only for this call; the returned tree's strings are JsonString
// copies, so the tree outlives text safely.
JsonPtr parseText(const std::string& text, bool integersOnly = true, const char* type = nullptr) {
  plat::JsonReader reader(text.data(), int(text.size()), integersOnly);
  return JsonValue::parse(reader, type);
}

// The message of the JsonException that parsing text throws, or "no error".
std::string parseError(const std::string& text, bool integersOnly = true, const char* type = nullptr) {
  try {
    parseText(text, integersOnly, type);
  } catch (JsonException& e) {
    // Parse errors are built from a format, so their type name is "JsonException"; "Json" here
    // would mean a wrong-kind failure escaped from parse.
    EXPECT_STREQ(e.typeName(), "JsonException") << text;
    return e.str();
  }
  return "no error";
}

// A short literal such as "nul" or "tru" is Truncated, while a wrong letter is Bad value. A
// duplicate name is Unsupported object. "01" reads 0 and then finds trailing bytes. "-0" and "+1"
// are refused as values.
TEST(rdr_JsonText, ParseErrorsNameTheFaultAndLine) {
  struct Case {
    std::string text;
    const char* error;
  } cases[] = {
      {"", "Truncated JSON at line 0"},
      {"\n\n[1,", "Truncated JSON at line 2"},
      {"nul", "Truncated JSON at line 0"},
      {"{\"a\":1,\"a\":2}", "Unsupported object at line 0"},
      {"[1,]", "Bad value at line 0"},
      {"[1 2]", "Bad array at line 0"},
      {"{\"a\" 1}", "Bad object at line 0"},
      {"{\"a\":1 \"b\":2}", "Bad object at line 0"},
      {"{a:1}", "Bad string at line 0"},
      {"1.5", "Unsupported number at line 0"},
      {"9223372036854775808", "Unsupported number at line 0"},
      {"-9223372036854775809", "Unsupported number at line 0"},
      {"-0", "Bad value at line 0"},
      {"01", "Trailing bytes after JSON at line 0"},
      {"truex", "Trailing bytes after JSON at line 0"},
      {"tru", "Truncated JSON at line 0"},
      {"trUe", "Bad value at line 0"},
      {"+1", "Bad value at line 0"},
      {"\"\\u0000\"", "Unsupported string at line 0"},
      {std::string("\"a\0b\"", 5), "Unsupported string at line 0"},
      {"\"a\x01\"", "Bad string at line 0"},
      {"\"\\x\"", "Bad string at line 0"},
      {"\"\\u12G4\"", "Bad string hex escape at line 0"},
      {"\"\\uDC00\"", "Illegal low surrogate at line 0"},
      {"\"\\uD83D\"", "Unterminated surrogate pair at line 0"},
      {"\"\\uD83D\\u0041\"", "Unterminated surrogate pair at line 0"},
      {"\"\xc0\xaf\"", "Bad string at line 0"},
      {"\"\\uFDD0\"", "Bad string at line 0"},
      {"[\n1,\n\x0b]", "Bad value at line 2"},
  };
  for (const Case& c : cases) EXPECT_EQ(parseError(c.text), c.error) << "text: " << c.text;
}

// The INT64 bounds parse exactly, while one beyond either is refused in the table above. With
// integersOnly false, a fraction or exponent yields 0 rather than a rounded value, inside an array
// too.
TEST(rdr_JsonText, IntegerLimitsAndFractionsWithoutIntegersOnly) {
  EXPECT_EQ(parseText("9223372036854775807")->asNumber()->value, INT64_MAX);
  EXPECT_EQ(parseText("-9223372036854775808")->asNumber()->value, INT64_MIN);
  EXPECT_EQ(parseText(" -42 ")->asNumber()->value, -42);
  EXPECT_EQ(parseText("1.5", false)->asNumber()->value, 0);
  EXPECT_EQ(parseText("[2e10]", false)->asArray()->get(0)->asNumber()->value, 0);
}

// 33 nested brackets parse and 34 fail, so each opening bracket counts as one level against the
// limit.
TEST(rdr_JsonText, NestingIsLimitedTo33Levels) {
  std::string ok = std::string(33, '[') + std::string(33, ']');
  EXPECT_NO_THROW(parseText(ok));
  std::string deep = std::string(34, '[') + std::string(34, ']');
  EXPECT_EQ(parseError(deep), "Unsupported nesting at line 0");
}

// Case and spaces around the parts are ignored. A ";" with no charset after it and any charset
// other than utf-8 are refused, and the message quotes the type as passed.
TEST(rdr_JsonText, ContentTypes) {
  for (const char* type : {"application/json", " Application/JSON ; Charset=UTF-8 ",
                           "application/json;charset=utf-8"})
    EXPECT_NO_THROW(parseText("1", true, type)) << type;
  for (const char* type : {"application/json;", "text/plain", "application/json; charset=latin1"})
    EXPECT_EQ(parseError("1", true, type), std::string("Unknown Content-Type '") + type + "'");
}

// Scalars stay inline, each container entry gets its own line indented two more spaces, and no
// space follows the colon. An empty container prints as {} or [] on one line.
TEST(rdr_JsonText, WriterMatchesTheIndentedForm) {
  JsonPtr root = parseText("{\"a\":[1,true],\"b\":{}}");
  EXPECT_STREQ(root->toString().str(),
               "{\n"
               "  \"a\":[\n"
               "    1,\n"
               "    true\n"
               "  ],\n"
               "  \"b\":{}\n"
               "}");
  EXPECT_STREQ(parseText("[]")->toString().str(), "[]");
  EXPECT_STREQ(parseText("[null,false,\"x\",-3]")->toString().str(),
               "[\n  null,\n  false,\n  \"x\",\n  -3\n]");
}

TEST(rdr_JsonText, StringEscapesRoundTrip) {
  // U+1F600 arrives as a surrogate pair, is held as its UTF-8 bytes and is
  // written as the pair again.
  JsonPtr smiley = parseText("\"\\uD83D\\uDE00\"");
  EXPECT_STREQ(smiley->asString()->str(), "\xF0\x9F\x98\x80");
  EXPECT_STREQ(smiley->toString().str(), "\"\\uD83D\\uDE00\"");

  plat::JsonString controls("\x01\t\n\r\"\\/\xc3\xa9\x7f");
  EXPECT_STREQ(controls.toString().str(), "\"\\u0001\\t\\n\\r\\\"\\\\/\xc3\xa9\\u007F\"");
  JsonPtr back = parseText(controls.toString().str());
  EXPECT_STREQ(back->asString()->str(), controls.str());
}

// Each invalid sequence (the lone 0xFF and the cut-off E2 82) becomes one U+FFFD, written as EF BF
// BD, and the characters after it are kept.
TEST(rdr_JsonText, InvalidUtf8IsWrittenAsReplacementAndTheRestKept) {
  plat::JsonString bad("a\xff" "b\xe2\x82" "c");
  EXPECT_STREQ(bad.toString().str(), "\"a\xef\xbf\xbd" "b\xef\xbf\xbd" "c\"");
}

// Length 8 covers the literal without its terminator. A parsable body is re-indented; "[1" instead
// yields the wrapped parse message.
TEST(rdr_JsonText, FormatBodyNeverThrows) {
  const char good[] = "{\"k\": 1}";
  EXPECT_STREQ(JsonValue::formatBody(good, 8, nullptr, true).str(), "{\n  \"k\":1\n}");
  EXPECT_STREQ(JsonValue::formatBody("[1", 2, nullptr, true).str(),
               "<not JSON-encoded data: Truncated JSON at line 0>");
}

// asString on a string returns the same object. asNumber throws the "Json"-typed unexpectedType,
// asTime on a non-time string throws too, and a Z time equals makeTime of its fields.
TEST(rdr_JsonValue, WrongKindThrowsUnexpectedType) {
  JsonPtr s(new plat::JsonString("x"));
  EXPECT_EQ(s->asString(), s.get());
  try {
    s->asNumber();
    FAIL() << "no throw";
  } catch (JsonException& e) {
    EXPECT_STREQ(e.str(), "Unexpected JSON type");
    EXPECT_STREQ(e.typeName(), "Json");
  }
  EXPECT_THROW(s->asTime(), JsonException);
  JsonPtr t(new plat::JsonString("2020-01-02T03:04:05Z"));
  EXPECT_EQ(t->asTime(), plat::makeTime(2020, 1, 2, 3, 4, 5));
}

// Clamping saturates at the int limits and leaves -2147483647 untouched. getInRange includes both
// bounds, so 10 passes in [0,10] and 11 throws.
TEST(rdr_JsonValue, NumbersInRangeAndClamped) {
  EXPECT_EQ(plat::JsonNumber(5000000000).getClampedInt(), 2147483647);
  EXPECT_EQ(plat::JsonNumber(-5000000000).getClampedInt(), -2147483647 - 1);
  EXPECT_EQ(plat::JsonNumber(-2147483647).getClampedInt(), -2147483647);
  EXPECT_EQ(plat::JsonNumber(10).getInRange(0, 10), 10);
  try {
    plat::JsonNumber(11).getInRange(0, 10);
    FAIL() << "no throw";
  } catch (JsonException& e) {
    EXPECT_STREQ(e.str(), "Unexpected value: 11 out of range [0,10]");
  }
}

// getArray gives null for a non-array property instead of throwing, and array get rejects -1 and
// the size alike. toStringSet collapses the duplicate "x", while the vector keeps all three.
TEST(rdr_JsonValue, ObjectAndArrayLookups) {
  JsonPtr root = parseText("{\"a\":1,\"b\":[\"x\",\"y\",\"x\"],\"c\":3}");
  JsonObject* o = root->asObject();
  EXPECT_EQ(o->get("c")->asNumber()->value, 3);
  EXPECT_FALSE(o->getOptional("z"));
  EXPECT_EQ(o->getArray("a"), nullptr);
  ASSERT_NE(o->getArray("b"), nullptr);
  try {
    o->get("z");
    FAIL() << "no throw";
  } catch (JsonException& e) {
    EXPECT_STREQ(e.str(), "JSON object property 'z' not found");
  }
  JsonArray* b = o->getArray("b");
  for (int index : {-1, 3}) {
    try {
      b->get(index);
      FAIL() << index;
    } catch (JsonException& e) {
      EXPECT_EQ(std::string(e.str()), "JSON array index " + std::to_string(index) + " not found");
    }
  }
  EXPECT_EQ(b->toStringVector().size(), 3u);
  EXPECT_EQ(b->toStringSet(), (std::set<std::string>{"x", "y"}));

  o->set("a", new plat::JsonNumber(9));  // replaced in place
  o->remove("b");
  o->remove("missing");
  // Replacing "a" keeps it first, removing "b" closes the gap, and removing an absent name changes
  // nothing.
  EXPECT_STREQ(root->toString().str(), "{\n  \"a\":9,\n  \"c\":3\n}");
}

// clone goes through text, so appending to the copy's array and replacing its "s" leave the
// original as parsed.
TEST(rdr_JsonValue, CloneIsIndependent) {
  JsonPtr root = parseText("{\"a\":[1],\"s\":\"t\"}");
  JsonPtr copy = JsonValue::clone(root);
  copy->asObject()->getArray("a")->append(new plat::JsonBool(true));
  copy->asObject()->set("s", new plat::JsonNull());
  EXPECT_STREQ(root->toString().str(), "{\n  \"a\":[\n    1\n  ],\n  \"s\":\"t\"\n}");
  EXPECT_STREQ(copy->toString().str(),
               "{\n  \"a\":[\n    1,\n    true\n  ],\n  \"s\":null\n}");
}

// Counts the live instances so that the test sees what the ring deletes.
struct Counted : plat::JsonNull {
  static int live;
  Counted() { live++; }
  ~Counted() override { live--; }
};
int Counted::live = 0;

// kept becomes a second owner of the array's second element. When root, second and array go out of
// scope, the tree frees the first Counted, and the kept one lives until kept is reset.
TEST(rdr_JsonValue, LastOwnerFreesTheTreeWhileOutsideOwnersKeepValues) {
  JsonPtr kept;
  {
    JsonPtr root(new JsonObject());
    JsonPtr array(new JsonArray());
    root->asObject()->set("a", array);
    array->asArray()->append(new Counted());
    array->asArray()->append(new Counted());
    kept = array->asArray()->get(1);
    JsonPtr second = root;  // a second owner of the root
    // Copying a JsonPtr adds an owner to the same ring, so root is no longer unique.
    EXPECT_FALSE(root.isUnique());
    EXPECT_EQ(Counted::live, 2);
  }
  EXPECT_EQ(Counted::live, 1);
  // The freed array released its hold, leaving kept as the only owner.
  EXPECT_TRUE(kept.isUnique());
  kept = JsonPtr();
  EXPECT_EQ(Counted::live, 0);
}

}  // namespace
