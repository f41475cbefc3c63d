// The server's own passwords ("PloxaAuth"): a stored password is a salted
// password-hash record, or, in configurations written before records
// existed, the reversibly obfuscated password. New passwords are written
// as hash records; the settings page stores encodePasswordHex's text.
// Checks never throw: failures answer false and are logged on "PloxaAuthUtil".
#pragma once

#include "tqcore/base/plat/MBuf.h"
#include "tqcore/base/plat/String.h"

namespace svr {

// The stored form of password (secure): the salted hash record, or with
// obfuscateLegacy the reversible form of old configurations, which only
// the legacy password security type needs and no current caller writes.
plat::MBuf<unsigned char> encodePassword(const char* password, bool obfuscateLegacy = false);
// The same bytes as lower-case hexadecimal digits.
plat::SecureString encodePasswordHex(const char* password, bool obfuscateLegacy = false);
// Whether the stored bytes hold a password: always for a hash record, else
// when they de-obfuscate to a non-empty password.
bool hasPassword(const unsigned char* stored, int length);
// Whether typed is the stored password (compared in constant time).
// user names the account in log messages (null or empty: "default").
bool checkPassword(const char* typed, const unsigned char* stored, int length, const char* user);
// The plain password of an obfuscated stored value into out (possibly
// empty); false for a hash record or a malformed value, logged when logErrors.
bool getPlainPassword(plat::SecureString& out, const unsigned char* stored, int length, const char* user,
                      bool logErrors);

}  // namespace svr
