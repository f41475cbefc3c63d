/*
 * Makes and checks PBKDF2-HMAC-SHA-512 password records. New records get a fresh random salt and
 * their rounds from newPasswordHashRounds; the binary form stores marker, rounds, salt and key at
 * fixed offsets, while textRecord builds the text form. Checks read salt and rounds back from the
 * record, derive again and compare in constant time, returning false instead of throwing on bad
 * input.
 */
#include "tqcore/base/crypto/PasswordHash.h"

#include <climits>
#include <cstring>

#include "tqcore/base/crypto/Pbkdf2.h"
#include "tqcore/base/crypto/RandomStream.h"
#include "tqcore/base/plat/Base64.h"
#include "tqcore/base/plat/ConfigParameter.h"
#include "tqcore/base/plat/NumParse.h"
#include "tqcore/base/plat/StrUtil.h"
#include "tqcore/base/rdr/MemOutStream.h"

namespace crypto {

namespace {

// A binary record is 3 + 4 + 16 + 64 = 87 bytes, matching PasswordHashLength.
const int SaltLength = 16;
const int KeyLength = 64;
const int DigestBits = 512;

plat::IntParameter& roundsParam() {
  // Default 20000, allowed from 1000 up to MaxPasswordHashRounds; the function-local static is
  // created on its first use.
  static plat::IntParameter param("PasswordHashRounds",
                                  "Number of rounds to use when generating hashes for new passwords", 20000,
                                  false, nullptr, 1000, MaxPasswordHashRounds);
  return param;
}

// Registered with the global configuration before main, like every parameter.
plat::IntParameter& registeredParam = roundsParam();

bool equalSecret(const plat::MBuf<unsigned char>& a, const unsigned char* b, int length) {
  // A length mismatch returns false before any byte is compared.
  return a.length() == length && plat::secureMemEqual(a.data(), b, size_t(length));
}

plat::String textRecord(const Pbkdf2& derived) {
  plat::String salt = plat::base64Encode(derived.salt().data(), derived.salt().length());
  plat::String key = plat::base64Encode(derived.key().data(), derived.key().length());
  plat::String text = plat::String::format("a$%d$%s$%s", int(derived.rounds()), salt.str(), key.str());
  // Wipes the Base64 copy of the key; the returned text still holds it.
  plat::secureZero(key.get(), key.length());
  return text;
}

}  // namespace

int newPasswordHashRounds(int rounds) {
  // 0 or -3 take the setting, 30000000 becomes 20000000, and 5 stays 5.
  if (rounds <= 0) return roundsParam().getInt();
  return rounds > MaxPasswordHashRounds ? MaxPasswordHashRounds : rounds;
}

void makeSalt(plat::MBuf<unsigned char>& out) {
  out.setSecure(true);
  out.resize(0);
  out.resize(SaltLength);
  RandomStream random;
  const uint8_t* p = random.readBytes(out.data(), SaltLength);
  // When readBytes returns a pointer other than out's data, the salt is copied from it.
  if (p != out.data()) memcpy(out.data(), p, SaltLength);
}

void makePasswordHash(plat::MBuf<unsigned char>& out, const char* password, int rounds) {
  out.setSecure(true);
  out.clear();
  // out was cleared above, so a null password leaves it empty.
  if (!password) return;
  plat::MBuf<unsigned char> salt(true);
  makeSalt(salt);
  Pbkdf2 derived(password, salt.data(), salt.length(), uint32_t(newPasswordHashRounds(rounds)), KeyLength, DigestBits);
  plat::MBuf<unsigned char> record(true);
  record.append(reinterpret_cast<const unsigned char*>("P2a"), 3);
  uint32_t n = derived.rounds();
  // Rounds go big-endian: 20000 (0x4E20) is written as 00 00 4E 20.
  unsigned char count[4] = {uint8_t(n >> 24), uint8_t(n >> 16), uint8_t(n >> 8), uint8_t(n)};
  record.append(count, 4);
  record.append(derived.salt().data(), derived.salt().length());
  record.append(derived.key().data(), derived.key().length());
  // The record is built in its own secure buffer and moved into out only when complete.
  out = std::move(record);
}

bool isPasswordHash(int length, const unsigned char* bytes) {
  // The length is checked first, and a null pointer is refused before bytes is read.
  return length == PasswordHashLength && bytes && memcmp(bytes, "P2a", 3) == 0;
}

bool checkPasswordHash(const char* password, int length, const unsigned char* bytes) {
  if (!password || !isPasswordHash(length, bytes)) return false;
  uint32_t rounds = uint32_t(bytes[3]) << 24 | uint32_t(bytes[4]) << 16 | uint32_t(bytes[5]) << 8 | bytes[6];
  // A zero or oversized count fails before any derivation; counts below the setting's minimum of
  // 1000 are still accepted.
  if (rounds < 1 || rounds > uint32_t(MaxPasswordHashRounds)) return false;
  const unsigned char* salt = bytes + 7;
  // The salt starts after the 3-byte marker and 4-byte count, at offset 7; the key starts at 23.
  const unsigned char* key = bytes + 7 + SaltLength;
  Pbkdf2 derived(password, salt, SaltLength, rounds, KeyLength, DigestBits);
  return equalSecret(derived.key(), key, KeyLength);
}

plat::String makePasswordHashText(const char* password, int rounds) {
  if (!password) return plat::String();
  plat::MBuf<unsigned char> salt(true);
  makeSalt(salt);
  Pbkdf2 derived(password, salt.data(), salt.length(), uint32_t(newPasswordHashRounds(rounds)), KeyLength, DigestBits);
  return textRecord(derived);
}

bool checkPasswordHashText(const char* text, const char* password) {
  if (!text || !password) return false;
  // strSep writes terminators into the string it splits, so it works on a secure copy rather than
  // on text.
  plat::SecureString copy(text);
  char* cursor = copy.get();
  const char* marker = plat::strSep(&cursor, '$');
  if (!marker || strcmp(marker, "a") != 0) return false;
  char* roundsField = plat::strSep(&cursor, '$');
  const char* saltField = plat::strSep(&cursor, '$');
  // The key field is never parsed; the whole record is rebuilt and compared instead.
  if (!roundsField || !saltField) return false;
  const char* p = roundsField;
  int rounds = 0;
  // The *p test refuses trailing characters, as in "1000x".
  if (!plat::strToInt(rounds, p, 10) || *p || rounds < 1 || rounds > MaxPasswordHashRounds) return false;
  plat::MBuf<unsigned char> salt(true);
  if (!plat::base64Decode(saltField, salt)) return false;
  Pbkdf2 derived(password, salt.data(), salt.length(), uint32_t(rounds), KeyLength, DigestBits);
  // Because the record is rebuilt, non-canonical forms such as "01000" or a salt that re-encodes
  // differently fail the compare even when they decode.
  plat::String expected = textRecord(derived);
  size_t length = strlen(text);
  // An equal-length check, then a constant-time compare of the rebuilt record with the given text.
  bool equal = expected.length() == length && plat::secureMemEqual(expected.str(), text, length);
  plat::secureZero(expected.get(), expected.length());
  return equal;
}

}  // namespace crypto
