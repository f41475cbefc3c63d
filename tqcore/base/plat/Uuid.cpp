/*
 * Copies and parses 16-byte identifiers and writes them and their sets as text. fromBytes is the
 * only path that forces version and variant bits; tryParse fills a local buffer and copies into
 * the object only after the whole text checks out. parse throws where tryParse fails, and the set
 * functions are built on toString with dashes and parse.
 */
#include "tqcore/base/plat/Uuid.h"

#include <string>

#include "tqcore/base/plat/Exception.h"
#include "tqcore/base/plat/Hex.h"

namespace plat {

void Uuid::fromBytes(const uint8_t* buffer) {
  memcpy(bytes_, buffer, Size);
  setVersionBits();
}

void Uuid::setVersionBits() {
  // Byte 6 gets high nibble 4 (version) and byte 8 top bits 10 (variant): 0x66 becomes 0x46, and
  // 0x88 stays 0x88.
  bytes_[6] = uint8_t((bytes_[6] & 0x0F) | 0x40);
  bytes_[8] = uint8_t((bytes_[8] & 0x3F) | 0x80);
}

String Uuid::toString(bool dashes) const {
  // 32 digits, 4 dashes and the NUL.
  char text[37];
  char* p = text;
  for (int i = 0; i < Size; ++i) {
    // Dashes before bytes 4, 6, 8 and 10 give the 8-4-4-4-12 groups.
    if (dashes && (i == 4 || i == 6 || i == 8 || i == 10)) *p++ = '-';
    *p++ = hexDigit(bytes_[i] >> 4);
    *p++ = hexDigit(bytes_[i] & 0x0F);
  }
  *p = 0;
  return String(text);
}

bool Uuid::tryParse(const char* text) {
  if (!text) return false;
  uint8_t parsed[Size];
  const char* p = text;
  for (int i = 0; i < Size; ++i) {
    // Only one dash per byte is skipped; a second one then fails as a hex digit.
    if (*p == '-') ++p;
    int high = hexDigitValue(p[0]);
    // p[1] is read only when p[0] was a digit, so a NUL at p[0] stops the read there.
    int low = high < 0 ? -1 : hexDigitValue(p[1]);
    if (low < 0) return false;
    parsed[i] = uint8_t(high << 4 | low);
    p += 2;
  }
  // Anything after the 32nd digit, a trailing dash too, rejects.
  if (*p) return false;
  memcpy(bytes_, parsed, Size);
  return true;
}

void Uuid::parse(const char* text) {
  if (!tryParse(text)) throw ExceptionFmt("Invalid Uuid '%s'", text ? text : "");
}

String uuidSetToString(const std::set<Uuid>& set) {
  std::string text;
  for (const Uuid& id : set) {
    if (!text.empty()) text += ',';
    text += id.toString(true).str();
  }
  return String(text.c_str());
}

void uuidSetFromString(const char* text, std::set<Uuid>& set) {
  set.clear();
  if (!text || !*text) return;
  std::string all(text);
  size_t start = 0;
  for (;;) {
    size_t comma = all.find(',', start);
    // A trailing comma yields an empty piece, which parse rejects by throwing; the set keeps the
    // pieces inserted before it.
    std::string piece = all.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
    Uuid id = Uuid::nil();
    id.parse(piece.c_str());
    set.insert(id);
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
}

}  // namespace plat
