// plat::Uuid: a 16-byte identifier, random ones being version 4 with the
// RFC 4122 variant, with its hexadecimal text forms and the comma-separated
// text of an ordered set of them. A value type: a random identifier is made
// by crypto::randomUuid() (tqcore/base/crypto/RandomUuid.h), above plat.
#pragma once

#include <cstdint>
#include <cstring>
#include <set>

#include "tqcore/base/plat/String.h"

namespace plat {

class Uuid {
public:
  static const int Size = 16;

  // The all-zero identifier, to be filled by fromBytes, tryParse or parse.
  // There is no default constructor, so that no one takes it for a random
  // identifier.
  static Uuid nil() { return Uuid(Nil()); }

  // Copies exactly 16 bytes from buffer and sets the version and variant bits.
  void fromBytes(const uint8_t* buffer);

  // 32 lower-case hexadecimal digits, or 36 characters in the 8-4-4-4-12
  // form with dashes.
  String toString(bool dashes) const;

  // Reads 16 bytes of two hexadecimal digits each (either case), each byte
  // optionally preceded by one '-', ending right after the 32nd digit; the
  // bytes are taken as they are. False (and nothing changed) otherwise.
  // Accepts "00112233-4455-6677-8899-aabbccddeeff" and "00112233445566778899AABBCCDDEEFF".
  bool tryParse(const char* text);
  // As tryParse; throws plat::Exception "Invalid Uuid '<text>'".
  void parse(const char* text);

  const uint8_t* bytes() const { return bytes_; }

  bool operator==(const Uuid& other) const { return memcmp(bytes_, other.bytes_, Size) == 0; }
  bool operator!=(const Uuid& other) const { return !(*this == other); }
  // Byte order, for ordered sets.
  bool operator<(const Uuid& other) const { return memcmp(bytes_, other.bytes_, Size) < 0; }

private:
  struct Nil {};
  explicit Uuid(Nil) : bytes_() {}
  void setVersionBits();

  uint8_t bytes_[Size];
};

// The identifiers of set in order, each in the 36-character form, joined by
// ",", as a new string.
String uuidSetToString(const std::set<Uuid>& set);
// Empties set, then (for a non-empty text) parses each ','-separated piece
// with Uuid::parse into it; a bad piece throws.
void uuidSetFromString(const char* text, std::set<Uuid>& set);

}  // namespace plat
