/*
 * Implements the JSON value tree. Each value type writes itself as indented text through a
 * TextWriter; the base class's as* accessors throw "Unexpected JSON type", and the types whose
 * code is shown here reach one another through them (asString, asArray). Objects and arrays hold
 * their children as JsonPtrs, objects in insertion order with names looked up linearly. toString
 * renders a tree into memory, clone round-trips it through toString and parse, and formatBody
 * parses a body and re-renders it, or describes the failure in its place.
 */
#include "tqcore/base/rdr/JsonValue.h"

#include <cstdarg>
#include <cstring>

#include "tqcore/base/plat/Base64.h"
#include "tqcore/base/plat/Time.h"
#include "tqcore/base/plat/Utf8.h"
#include "tqcore/base/rdr/MemOutStream.h"
#include "tqcore/base/rdr/TextWriter.h"

namespace plat {

const char* const JsonValue::CONTENT_TYPE = "application/json";

// The message is formatted printf-style before the type name is set.
JsonException::JsonException(const char* fmt, ...) {
  va_list args;
  va_start(args, fmt);
  vappendMessagef(fmt, args);
  va_end(args);
  setTypeName("JsonException");
}

// The type name set here is "Json", not the "JsonException" of the formatting constructor.
JsonException JsonException::unexpectedType() {
  JsonException e;
  e.appendMessage("Unexpected JSON type");
  e.setTypeName("Json");
  return e;
}

// The base class's as* accessors all throw this error.
JsonNumber* JsonValue::asNumber() { throw JsonException::unexpectedType(); }
JsonBool* JsonValue::asBool() { throw JsonException::unexpectedType(); }
JsonNull* JsonValue::asNull() { throw JsonException::unexpectedType(); }
JsonString* JsonValue::asString() { throw JsonException::unexpectedType(); }
JsonObject* JsonValue::asObject() { throw JsonException::unexpectedType(); }
JsonArray* JsonValue::asArray() { throw JsonException::unexpectedType(); }

// The tree is written at indent 0 into a memory stream, which is NUL-terminated before its
// released buffer is handed to String::adopt.
String JsonValue::toString() const {
  rdr::MemOutStream mem;
  rdr::TextWriter out(&mem);
  write(out, 0);
  mem.ensureNulTerminated();
  return String::adopt(reinterpret_cast<char*>(mem.release()));
}

// A null root gives a null result. Integers only suffice, because JsonNumber writes only integers.
JsonPtr JsonValue::clone(const JsonPtr& root) {
  if (!root) return JsonPtr();
  String text = root->toString();
  JsonReader reader(text.str(), int(text.length()), true);
  return parse(reader, nullptr);
}

// A value that is not a string throws in asString; a string that parseIsoTime rejects throws
// unexpectedType.
int64_t JsonValue::asTime() {
  int64_t ticks = 0;
  if (!parseIsoTime(ticks, asString()->str())) throw JsonException::unexpectedType();
  return ticks;
}

// out is cleared before the throw, so a failed decode keeps nothing of its partial output.
MBuf<unsigned char> JsonValue::asBinary() {
  MBuf<unsigned char> out;
  if (!base64Decode(asString()->str(), out)) {
    out.clear();
    throw JsonException::unexpectedType();
  }
  return out;
}

// Any plat::Exception from parsing or rendering is turned into text: for the body x, number fails
// with "Bad value", and the result is the placeholder containing that message.
String JsonValue::formatBody(const void* body, int length, const char* contentType,
                             bool integersOnly) {
  try {
    JsonReader reader(body, length, integersOnly);
    JsonPtr root = parse(reader, contentType);
    return root->toString();
  } catch (Exception& e) {
    return String::format("<not JSON-encoded data: %s>", e.str());
  }
}

void JsonNumber::write(rdr::TextWriter& out, int) const {
  out.format("%lld", static_cast<long long>(value));
}

// Both ends of the range are inclusive.
int64_t JsonNumber::getInRange(int64_t min, int64_t max) const {
  if (value < min || value > max)
    throw JsonException("Unexpected value: %lld out of range [%lld,%lld]",
                        static_cast<long long>(value), static_cast<long long>(min),
                        static_cast<long long>(max));
  return value;
}

// Values outside the 32-bit range are clamped, so 5000000000 gives INT32_MAX.
int JsonNumber::getClampedInt() const {
  if (value > INT32_MAX) return INT32_MAX;
  if (value < INT32_MIN) return INT32_MIN;
  return int(value);
}

void JsonBool::write(rdr::TextWriter& out, int) const { out.write(value ? "true" : "false"); }

void JsonNull::write(rdr::TextWriter& out, int) const { out.write("null"); }

namespace {

void writeQuoted(rdr::TextWriter& out, const char* text) {
  out.write("\"");
  const char* p = text;
  while (*p) {
    const char* start = p;
    unsigned char lead = static_cast<unsigned char>(*p++);
    int32_t cp = lead;
    bool invalid = false;
    if (lead >= 0x80) {
      // An invalid sequence is written as U+FFFD so that the rest of the
      // text is not lost.
      cp = utf8DecodeTail(lead, p, strlen(p));
      invalid = cp < 0;
      if (invalid) cp = 0xFFFD;
    }
    switch (cp) {
      // continue moves on to the next code point, skipping the output below.
      case 9: out.write("\\t"); continue;
      case 10: out.write("\\n"); continue;
      case 13: out.write("\\r"); continue;
      case '"': out.write("\\\""); continue;
      case '\\': out.write("\\\\"); continue;
      default: break;
    }
    // The loop stops at the terminating NUL, so cp is never 0 here.
    if (cp < 32 || cp == 127) {
      out.format("\\u%04X", unsigned(cp));
    } else if (cp >= 0x10000) {
      out.format("\\u%04X\\u%04X", unsigned(0xD800 + ((cp - 0x10000) >> 10)),
                 unsigned(0xDC00 + (cp & 0x3FF)));
    } else if (invalid) {
      out.writeChar(0xFFFD);
    } else {
      out.write(start, int(p - start));
    }
  }
  out.write("\"");
}

// A line break followed by indent spaces.
void writeNewLine(rdr::TextWriter& out, int indent) {
  out.write("\n");
  out.writeChar(' ', indent);
}

}  // namespace

void JsonString::write(rdr::TextWriter& out, int) const { writeQuoted(out, str()); }

// A negative maxLength counts as 0, so it refuses any string that is not empty; this is returned
// for chaining.
JsonString* JsonString::checkLength(int maxLength) {
  if (length() > size_t(maxLength < 0 ? 0 : maxLength))
    throw Exception("Unexpected value: string too long");
  return this;
}

// Properties are released from the last to the first.
JsonObject::~JsonObject() {
  while (!properties.empty()) properties.pop_back();
}

// Each property goes on its own line at indent + 2, as "name":value with no space, and the closing
// brace goes on its own line at indent: {"a":1} becomes {, then two spaces and "a":1, then }. An
// empty object stays {}.
void JsonObject::write(rdr::TextWriter& out, int indent) const {
  out.write("{");
  bool first = true;
  for (const Property& property : properties) {
    if (!first) out.write(",");
    first = false;
    writeNewLine(out, indent + 2);
    writeQuoted(out, property.name.str());
    out.write(":");
    property.value->write(out, indent + 2);
  }
  if (!properties.empty()) writeNewLine(out, indent);
  out.write("}");
}

// Names match by pointer identity or by strcmp, so two null names match each other; the first
// match is returned.
JsonObject::Properties::iterator JsonObject::find(const char* name) {
  for (auto it = properties.begin(); it != properties.end(); ++it) {
    const char* own = it->name.get();
    if (own == name || (own && name && strcmp(own, name) == 0)) return it;
  }
  return properties.end();
}

// An absent name throws, with "(null)" in the message for a null name.
JsonPtr JsonObject::get(const char* name) {
  auto it = find(name);
  if (it == properties.end())
    throw JsonException("JSON object property '%s' not found", name ? name : "(null)");
  return it->value;
}

// A null JsonPtr is returned both for an absent name and for a property whose value is null.
JsonPtr JsonObject::getOptional(const char* name) {
  auto it = find(name);
  return it == properties.end() ? JsonPtr() : it->value;
}

// Answers null for an absent name, a null value or a value that is not an array, catching the
// JsonException that asArray throws.
JsonArray* JsonObject::getArray(const char* name) {
  auto it = find(name);
  if (it == properties.end() || !it->value) return nullptr;
  try {
    return it->value->asArray();
  } catch (JsonException&) {
    return nullptr;
  }
}

// An existing name keeps its place and only its value is replaced; a new name is appended at the
// end.
void JsonObject::set(const char* name, const JsonPtr& value) {
  auto it = find(name);
  if (it != properties.end()) {
    it->value = value;
    return;
  }
  properties.push_back(Property{String(name), value});
}

void JsonObject::setString(const char* name, const char* text) {
  set(name, new JsonString(text));
}

void JsonObject::setNumber(const char* name, int64_t value) {
  set(name, new JsonNumber(value));
}

// Only the first match is removed; an absent name is ignored.
void JsonObject::remove(const char* name) {
  auto it = find(name);
  if (it != properties.end()) properties.erase(it);
}

JsonArray::~JsonArray() {
  while (!elements.empty()) elements.pop_back();
}

// Laid out like JsonObject::write: one element per line at indent + 2, with an empty array written
// as [].
void JsonArray::write(rdr::TextWriter& out, int indent) const {
  out.write("[");
  bool first = true;
  for (const JsonPtr& element : elements) {
    if (!first) out.write(",");
    first = false;
    writeNewLine(out, indent + 2);
    element->write(out, indent + 2);
  }
  if (!elements.empty()) writeNewLine(out, indent);
  out.write("]");
}

// index must lie in [0, size); anything else, including a negative index, throws.
JsonPtr JsonArray::get(int index) {
  if (index < 0 || index >= int(elements.size()))
    throw JsonException("JSON array index %d not found", index);
  return elements[size_t(index)];
}

// Each element must be a string, or asString throws.
CStrVector JsonArray::toStringVector() {
  CStrVector out;
  for (JsonPtr& element : elements) out.add(element->asString()->str());
  return out;
}

// Duplicate texts collapse into one, and the set keeps them in sorted order.
std::set<std::string> JsonArray::toStringSet() {
  std::set<std::string> out;
  for (JsonPtr& element : elements) out.insert(element->asString()->str());
  return out;
}

void JsonArray::appendStrings(const std::vector<const char*>& texts) {
  for (const char* text : texts) append(new JsonString(text));
}

// Elements are appended in the set's sorted order.
void JsonArray::appendStrings(const std::set<std::string>& texts) {
  for (const std::string& text : texts) append(new JsonString(text.c_str()));
}

}  // namespace plat
