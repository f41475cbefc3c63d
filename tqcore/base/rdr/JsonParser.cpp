// The strict JSON parser behind plat::JsonValue::parse: recursive descent
// over the reader's stream, integers only, unique property names, at most
// 33 levels of nesting.
#include <cctype>
#include <cstring>
#include <string>

#include "tqcore/base/plat/StrUtil.h"
#include "tqcore/base/plat/Utf8.h"
#include "tqcore/base/rdr/JsonValue.h"

namespace plat {

namespace {

// value fails once depth reaches 33; the root is at depth 0, so 33 nested arrays are accepted and
// a 34th fails.
const int MaxDepth = 33;

// Bytes are consumed with readU8 or skip and looked at through the stream's window without
// consuming them; reader_.line counts the newlines seen in white space, for error messages.
class Parser {
public:
  explicit Parser(JsonReader& reader) : reader_(reader), in_(*reader.in) {}

  JsonPtr value(int depth);
  // Skips white space; the data may end here.
  void skipSpace();
  [[noreturn]] void fail(const char* what) { throw JsonException("%s at line %d", what, reader_.line); }

private:
  // The next byte without consuming it; false at the end of the data.
  bool peek(uint8_t& c);
  // The next byte without consuming it; the end of the data throws.
  uint8_t peekRequired() {
    // With wait set, check throws at the end of the data, and parse turns an EndOfStream into
    // "Truncated JSON".
    if (in_.nUnread() == 0) in_.check(true, 1);
    return *in_.getPtr();
  }
  uint8_t next() { return in_.readU8(); }

  JsonPtr number();
  JsonPtr literal(const char* word, JsonValue* result);
  JsonPtr array(int depth);
  JsonPtr object(int depth);
  std::string string();
  int32_t hexEscape();

  JsonReader& reader_;
  rdr::InStream& in_;
};

// Both an EndOfStream and a false answer from check count as the end of the data; a BlockException
// still propagates.
bool Parser::peek(uint8_t& c) {
  if (in_.nUnread() == 0) {
    try {
      if (!in_.check(true, 1)) return false;
    } catch (rdr::EndOfStream&) {
      return false;
    }
  }
  c = *in_.getPtr();
  return true;
}

// Only LF advances the line count; each white-space byte is consumed after peek has looked at it.
void Parser::skipSpace() {
  uint8_t c;
  while (peek(c)) {
    if (c == '\n') {
      reader_.line++;
    } else if (c != '\t' && c != '\r' && c != ' ') {
      return;
    }
    in_.skip(1);
  }
}

// The first byte picks the kind of value without being consumed; anything unrecognised goes to
// number, which rejects it as "Bad value".
JsonPtr Parser::value(int depth) {
  if (depth >= MaxDepth) fail("Unsupported nesting");
  skipSpace();
  switch (peekRequired()) {
    case '[': return array(depth);
    case '{': return object(depth);
    case '"': return JsonPtr(new JsonString(string().c_str()));
    case 't': return literal("true", new JsonBool(true));
    case 'n': return literal("null", new JsonNull());
    case 'f': return literal("false", new JsonBool(false));
    default: return number();
  }
}

// The byte seen by value was not consumed, so the whole word is compared from its first letter;
// the result is already held by a JsonPtr when a mismatch makes fail throw.
JsonPtr Parser::literal(const char* word, JsonValue* result) {
  JsonPtr held(result);
  for (const char* p = word; *p; p++)
    if (next() != uint8_t(*p)) fail("Bad value");
  return held;
}

// Grammar: an optional '-', then either a lone '0' or a digit from 1 to 9 followed by more digits;
// "-0" is refused, and "01" stops after the 0, leaving "1" to the caller.
JsonPtr Parser::number() {
  bool negative = false;
  uint8_t c = next();
  if (c == '-') {
    negative = true;
    c = next();
  }
  uint64_t magnitude = 0;
  bool loneZero = false;
  if (c == '0') {
    if (negative) fail("Bad value");
    loneZero = true;
  } else if (c >= '1' && c <= '9') {
    magnitude = c - '0';
  } else {
    fail("Bad value");
  }
  // The largest magnitude allowed is 2^63 for a negative number and 2^63 - 1 for a positive one.
  const uint64_t limit = negative ? 9223372036854775808ull : 9223372036854775807ull;
  bool fraction = false;
  while (!loneZero && peek(c)) {
    if (c >= '0' && c <= '9') {
      in_.skip(1);
      // After '.', 'e' or 'E', digits are consumed but not added to the magnitude.
      if (fraction) continue;
      unsigned digit = c - '0';
      // 922337203685477580 is (2^63 - 1) / 10, so a larger magnitude would overflow when
      // multiplied by 10. For 9223372036854775808, the multiply gives 9223372036854775800, which
      // is above limit - 8 = 9223372036854775799 for a positive number and so fails; with a minus
      // sign the limit is 2^63 and the value passes.
      if (magnitude > 922337203685477580ull) fail("Unsupported number");
      magnitude *= 10;
      if (magnitude > limit - digit) fail("Unsupported number");
      magnitude += digit;
    } else if (c == '.' || c == 'e' || c == 'E') {
      if (reader_.integersOnly) fail("Unsupported number");
      in_.skip(1);
      fraction = true;
    } else {
      break;
    }
  }
  // Any fraction or exponent gives the number 0.
  if (fraction) return JsonPtr(new JsonNumber(0));
  // Two's complement: the negation of 2^63 is the lowest 64-bit value.
  uint64_t bits = negative ? ~magnitude + 1 : magnitude;
  return JsonPtr(new JsonNumber(static_cast<int64_t>(bits)));
}

// An empty array is accepted; a trailing comma as in "[1,]" fails, because value passes ']' to
// number.
JsonPtr Parser::array(int depth) {
  next();  // '['
  JsonPtr held(new JsonArray());
  JsonArray* result = held->asArray();
  skipSpace();
  if (peekRequired() == ']') {
    next();
    return held;
  }
  for (;;) {
    result->append(value(depth + 1));
    skipSpace();
    uint8_t c = next();
    if (c == ']') return held;
    if (c != ',') fail("Bad array");
    skipSpace();
  }
}

// Properties are kept in the order they appear; a duplicate name fails with "Unsupported object"
// after its colon, before its value is parsed.
JsonPtr Parser::object(int depth) {
  next();  // '{'
  JsonPtr held(new JsonObject());
  JsonObject* result = held->asObject();
  skipSpace();
  if (peekRequired() == '}') {
    next();
    return held;
  }
  for (;;) {
    // string() demands an opening quote, so a name that is not a string fails with "Bad string".
    std::string name = string();
    skipSpace();
    if (next() != ':') fail("Bad object");
    if (result->find(name.c_str()) != result->properties.end()) fail("Unsupported object");
    skipSpace();
    JsonPtr v = value(depth + 1);
    result->properties.push_back(JsonObject::Property{String(name.c_str()), v});
    skipSpace();
    uint8_t c = next();
    if (c == '}') return held;
    if (c != ',') fail("Bad object");
    skipSpace();
  }
}

// Four hex digits in either case, the most significant first: "00e9" gives 0xE9.
int32_t Parser::hexEscape() {
  int32_t v = 0;
  for (int i = 0; i < 4; i++) {
    uint8_t c = next();
    int d;
    if (c >= '0' && c <= '9') d = c - '0';
    else if (c >= 'a' && c <= 'f') d = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F') d = c - 'A' + 10;
    else fail("Bad string hex escape");
    v = v << 4 | d;
  }
  return v;
}

std::string Parser::string() {
  if (next() != '"') fail("Bad string");
  std::string text;
  for (;;) {
    uint8_t c = next();
    if (c == '"') break;
    if (c == 0) fail("Unsupported string");
    if (c < 32) fail("Bad string");
    if (c != '\\') {
      text.push_back(char(c));
      continue;
    }
    int32_t cp;
    switch (next()) {
      case '"': cp = '"'; break;
      case '/': cp = '/'; break;
      case '\\': cp = '\\'; break;
      case 'b': cp = 8; break;
      case 'f': cp = 12; break;
      case 'n': cp = 10; break;
      case 'r': cp = 13; break;
      case 't': cp = 9; break;
      case 'u':
        cp = hexEscape();
        if (cp == 0) fail("Unsupported string");
        if (cp >= 0xDC00 && cp <= 0xDFFF) fail("Illegal low surrogate");
        if (cp >= 0xD800 && cp <= 0xDBFF) {
          if (next() != '\\' || next() != 'u') fail("Unterminated surrogate pair");
          int32_t low = hexEscape();
          if (low < 0xDC00 || low > 0xDFFF) fail("Unterminated surrogate pair");
          cp = (((cp & 0x3FF) << 10) | (low & 0x3FF)) + 0x10000;
        }
        break;
      default: fail("Bad string");
    }
    // Four bytes hold the UTF-8 form of any code point up to 0x10FFFF; utf8Encode advances p past
    // the bytes it writes.
    char bytes[4];
    char* p = bytes;
    utf8Encode(cp, p);
    text.append(bytes, size_t(p - bytes));
  }
  // Catches invalid UTF-8 among the raw bytes copied above.
  if (!isValidUtf8(text.data(), text.data() + text.size())) fail("Bad string");
  return text;
}

// Trims the white space of a content type's part and lower-cases it.
std::string normalisedPart(const char* begin, const char* end) {
  auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
  while (begin < end && blank(*begin)) begin++;
  while (end > begin && blank(end[-1])) end--;
  std::string part(begin, end);
  // The cast to unsigned char keeps bytes above 127 out of tolower as negative values.
  for (char& c : part) c = char(tolower(static_cast<unsigned char>(c)));
  return part;
}

// An exact match passes at once; otherwise the media type is trimmed and compared without regard
// to case, and the only parameter allowed is charset=utf-8, so "Application/JSON; Charset=UTF-8"
// passes.
void checkContentType(const char* contentType) {
  if (strcmp(contentType, JsonValue::CONTENT_TYPE) == 0) return;
  const char* semicolon = strchr(contentType, ';');
  const char* end = contentType + strlen(contentType);
  std::string media = normalisedPart(contentType, semicolon ? semicolon : end);
  bool paramOk = !semicolon || normalisedPart(semicolon + 1, end) == "charset=utf-8";
  if (media != JsonValue::CONTENT_TYPE || !paramOk)
    throw JsonException("Unknown Content-Type '%s'", contentType);
}

}  // namespace

// The content type is checked before any byte is read; an EndOfStream anywhere inside the value
// becomes "Truncated JSON".
JsonPtr JsonValue::parse(JsonReader& reader, const char* contentType) {
  if (contentType) checkContentType(contentType);
  Parser parser(reader);
  JsonPtr root;
  try {
    root = parser.value(0);
  } catch (rdr::EndOfStream&) {
    parser.fail("Truncated JSON");
  }
  // Only when the reader parses its own memory buffer must nothing but white space follow the
  // root; on any other stream the remaining bytes stay unread.
  if (reader.in == &reader.mem && reader.mem.nUnread() > 0) {
    parser.skipSpace();
    if (reader.mem.nUnread() > 0) parser.fail("Trailing bytes after JSON");
  }
  return root;
}

}  // namespace plat
