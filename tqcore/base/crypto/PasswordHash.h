// Salted password-hash records: PBKDF2-HMAC-SHA-512 of a password with a
// random 16-byte salt, as an 87-byte binary record ("P2a", rounds as a
// 32-bit big-endian number, salt, 64-byte key) or as the text record
// "a$<rounds>$<Base64 salt>$<Base64 key>". New records take their rounds
// from the setting "PasswordHashRounds" (default 20000); each record
// carries its own. The check functions never throw: a bad record is false.
#pragma once

#include "tqcore/base/plat/MBuf.h"
#include "tqcore/base/plat/String.h"

namespace crypto {

// The length of a binary record.
const int PasswordHashLength = 87;
// The most rounds a record may carry.
const int MaxPasswordHashRounds = 20000000;

// The rounds a new record gets when asked for rounds: 0 or less takes
// "PasswordHashRounds", more than 20000000 is cut to 20000000, any other
// value stands (no lower limit applies to an explicit count).
int newPasswordHashRounds(int rounds);
// out (secure) receives a new binary record of password, or stays empty for
// a null password. rounds 0 or less takes "PasswordHashRounds"; more than
// 20000000 is cut to 20000000.
void makePasswordHash(plat::MBuf<unsigned char>& out, const char* password, int rounds = 0);
// Whether the length bytes at bytes have the size and marker of a binary record.
bool isPasswordHash(int length, const unsigned char* bytes);
// Whether password matches the binary record (key compared in constant time).
bool checkPasswordHash(const char* password, int length, const unsigned char* bytes);
// A new text record of password (null for a null password); rounds as above.
plat::String makePasswordHashText(const char* password, int rounds = 0);
// Whether password matches the text record; the whole record must read
// back exactly as it would be written.
bool checkPasswordHashText(const char* text, const char* password);
// out (secure) receives 16 random bytes.
void makeSalt(plat::MBuf<unsigned char>& out);

}  // namespace crypto
