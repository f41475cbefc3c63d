// JSON documents: trees of plat::JsonValue held by plat::LinkedPtr, the
// parser that reads them from bytes and the writer that prints them as
// indented UTF-8 text. Numbers are signed 64-bit integers only; object
// properties keep their insertion order and names are unique. The hosted
// service client reads its answers and writes its requests with them.
//
// The classes are in the plat namespace but live in rdr, because reading
// and writing need the byte streams.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "tqcore/base/plat/Exception.h"
#include "tqcore/base/plat/LinkedPtr.h"
#include "tqcore/base/plat/MBuf.h"
#include "tqcore/base/plat/NonCopyable.h"
#include "tqcore/base/plat/String.h"
#include "tqcore/base/rdr/MemInStream.h"

namespace rdr {
class TextWriter;
}  // namespace rdr

namespace plat {

class JsonNumber;
class JsonBool;
class JsonNull;
class JsonString;
class JsonObject;
class JsonArray;
class JsonValue;

typedef LinkedPtr<JsonValue> JsonPtr;

// Every JSON failure. Built from a format its type name is "JsonException";
// the wrong-kind failure "Unexpected JSON type" has the type name "Json".
class JsonException : public Exception {
public:
  explicit JsonException(const char* fmt, ...) __attribute__((format(printf, 2, 3)));
  // "Unexpected JSON type", type name "Json".
  static JsonException unexpectedType();

private:
  JsonException() {}
};

// The parser's state for one document: the bytes (not copied, they stay the
// caller's) in a memory stream, the line feeds seen so far and whether
// numbers with a fraction or exponent are refused.
struct JsonReader {
  JsonReader(const void* data, int length, bool integersOnly = true)
      : mem(data, length), in(&mem), line(0), integersOnly(integersOnly) {}
  JsonReader(const JsonReader&) = delete;
  JsonReader& operator=(const JsonReader&) = delete;

  rdr::MemInStream mem;
  // The stream parsed; the reader's own memory stream unless pointed
  // elsewhere (then the rest after the value is left unread).
  rdr::InStream* in;
  // Line feeds consumed: an error on the first line is at line 0.
  int line;
  // True refuses fractions and exponents; false reads them as 0.
  bool integersOnly;
};

// One value of a tree. The six as* accessors return the value itself when
// it is of that kind and throw JsonException::unexpectedType otherwise.
class JsonValue : private NonCopyable {
public:
  // The media type parse accepts and JSON request bodies carry.
  static const char* const CONTENT_TYPE;

  virtual ~JsonValue() {}

  virtual JsonNumber* asNumber();
  virtual JsonBool* asBool();
  virtual JsonNull* asNull();
  virtual JsonString* asString();
  virtual JsonObject* asObject();
  virtual JsonArray* asArray();
  // Appends the value's text; containers put each entry on a line of its
  // own indented by indent + 2 spaces.
  virtual void write(rdr::TextWriter& out, int indent) const = 0;

  // The text of the value written with indent 0.
  String toString() const;
  // A deep copy of the tree, made by writing it and parsing the text again.
  static JsonPtr clone(const JsonPtr& root);
  // The value as an ISO-8601 time (100 ns ticks since 1601); a value that
  // is not a string or not such a time throws unexpectedType.
  int64_t asTime();
  // The value as base64-decoded bytes; text that does not decode throws
  // unexpectedType.
  MBuf<unsigned char> asBinary();

  // Parses one document. contentType, when given, must be
  // "application/json", optionally with "; charset=utf-8" (case and white
  // space around the parts ignored), else JsonException
  // "Unknown Content-Type '%s'". Every parse failure throws JsonException
  // "<what> at line <n>": parse(JsonReader("[1,]", 4), nullptr) throws
  // "Bad value at line 0".
  static JsonPtr parse(JsonReader& reader, const char* contentType);
  // The body parsed and written again; when it does not parse, the text
  // "<not JSON-encoded data: <message>>" instead. Never throws a parse error.
  static String formatBody(const void* body, int length, const char* contentType,
                           bool integersOnly);
};

class JsonNumber : public JsonValue {
public:
  explicit JsonNumber(int64_t value) : value(value) {}
  JsonNumber* asNumber() override { return this; }
  void write(rdr::TextWriter& out, int indent) const override;

  // The value when min <= value <= max, else JsonException
  // "Unexpected value: %lld out of range [%lld,%lld]".
  int64_t getInRange(int64_t min, int64_t max) const;
  // The value clamped to [-2147483648, 2147483647].
  int getClampedInt() const;

  int64_t value;
};

class JsonBool : public JsonValue {
public:
  explicit JsonBool(bool value) : value(value) {}
  JsonBool* asBool() override { return this; }
  void write(rdr::TextWriter& out, int indent) const override;

  bool value;
};

class JsonNull : public JsonValue {
public:
  JsonNull* asNull() override { return this; }
  void write(rdr::TextWriter& out, int indent) const override;
};

// A UTF-8 text (a copy, owned).
class JsonString : public JsonValue, public String {
public:
  explicit JsonString(const char* text) : String(text ? text : "") {}
  JsonString* asString() override { return this; }
  // Code points are written as they are except the escapes of JSON; one
  // above U+FFFF as a surrogate pair; an invalid UTF-8 sequence as U+FFFD.
  void write(rdr::TextWriter& out, int indent) const override;

  // This string when its byte length is at most maxLength, else
  // plat::Exception "Unexpected value: string too long".
  JsonString* checkLength(int maxLength);
};

class JsonObject : public JsonValue {
public:
  struct Property {
    String name;
    JsonPtr value;
  };
  typedef std::vector<Property> Properties;

  ~JsonObject() override;
  JsonObject* asObject() override { return this; }
  void write(rdr::TextWriter& out, int indent) const override;

  // The first property named name (byte comparison; null matches only a
  // null name), or properties.end().
  Properties::iterator find(const char* name);
  // A new owner of the named value; JsonException
  // "JSON object property '%s' not found" when there is none.
  JsonPtr get(const char* name);
  // The same, an empty pointer when there is none.
  JsonPtr getOptional(const char* name);
  // The named value when it is an array (owned by the object), else null.
  JsonArray* getArray(const char* name);
  // Replaces the named property's value in place, or appends a new property.
  void set(const char* name, const JsonPtr& value);
  // set with a newly created value, which the object takes over.
  void set(const char* name, JsonValue* value) { set(name, JsonPtr(value)); }
  // set with a new JsonString holding a copy of text (null stores "").
  void setString(const char* name, const char* text);
  // set with a new JsonNumber.
  void setNumber(const char* name, int64_t value);
  // Erases the first property of that name, if any; the rest keep their order.
  void remove(const char* name);

  Properties properties;
};

class JsonArray : public JsonValue {
public:
  ~JsonArray() override;
  JsonArray* asArray() override { return this; }
  void write(rdr::TextWriter& out, int indent) const override;

  // A new owner of element index; JsonException "JSON array index %d not
  // found" when it is outside the array.
  JsonPtr get(int index);
  // Takes over a newly created value and appends it.
  void append(JsonValue* value) { elements.push_back(JsonPtr(value)); }
  void append(const JsonPtr& value) { elements.push_back(value); }
  int size() const { return int(elements.size()); }

  // Copies of the elements' texts in order; a non-string element throws
  // unexpectedType.
  CStrVector toStringVector();
  // The elements' texts as a set (equal texts collapse).
  std::set<std::string> toStringSet();
  // Appends a new string per entry, in order.
  void appendStrings(const std::vector<const char*>& texts);
  void appendStrings(const std::set<std::string>& texts);

  std::vector<JsonPtr> elements;
};

}  // namespace plat
