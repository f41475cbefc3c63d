/*
 * Encodes, detects and checks the server's stored passwords, which are either salted hash records
 * or the reversible legacy form. Each reader first asks crypto::isPasswordHash and only otherwise
 * decodes the legacy form. Exceptions from either path are caught and answered as false, with
 * messages going to the single "PloxaAuthUtil" log source.
 */
#include "tqcore/libs/svr/PloxaAuthUtil.h"

#include <cstring>

#include "tqcore/base/crypto/PasswordHash.h"
#include "tqcore/base/plat/Exception.h"
#include "tqcore/base/plat/Hex.h"
#include "tqcore/base/plat/LogSrc.h"
#include "tqcore/base/plat/StrUtil.h"
#include "tqcore/base/rdr/ObfPasswd.h"

namespace svr {

namespace {

plat::LogSrc& log() {
  // Allocated once and never deleted, so the source stays usable even while other statics are
  // destroyed.
  static plat::LogSrc* source = new plat::LogSrc("PloxaAuthUtil");  // for the run
  return *source;
}

// Made before main, so that the logging settings apply to it from the start.
plat::LogSrc& registeredLog = log();

// Null and empty both log as "default", as the tests expect for "" and nullptr.
const char* userName(const char* user) { return user && *user ? user : "default"; }

void logError(const char* user, const plat::Exception& e) {
  log().debug("Error getting password for %s user: %s", userName(user), e.displayText().str());
}

// The obfuscated password in stored, into out.
void deobfuscate(plat::SecureString& out, const unsigned char* stored, int length) {
  plat::MBuf<unsigned char> blob(stored, length, true);
  plat::deobfuscatePasswd(out, blob);
}

}  // namespace

plat::MBuf<unsigned char> encodePassword(const char* password, bool obfuscateLegacy) {
  plat::MBuf<unsigned char> out(true);
  if (obfuscateLegacy)
    plat::obfuscatePasswd(out, password);
  else
    crypto::makePasswordHash(out, password);
  // Marked secure whichever encoder filled it; the tests check isSecure for both forms.
  out.setSecure(true);
  return out;
}

plat::SecureString encodePasswordHex(const char* password, bool obfuscateLegacy) {
  plat::MBuf<unsigned char> bytes = encodePassword(password, obfuscateLegacy);
  plat::String hex = plat::binToHex(bytes.data(), bytes.length());
  plat::SecureString out;
  out.adopt(hex.release());
  return out;
}

bool hasPassword(const unsigned char* stored, int length) {
  // A hash record counts as a password without its contents being examined.
  if (crypto::isPasswordHash(length, stored)) return true;
  try {
    plat::SecureString plain;
    deobfuscate(plain, stored, length);
    // A value that fails to decode answers false without logging, unlike checkPassword.
    return !plain.empty();
  } catch (const plat::Exception&) {
    return false;
  }
}

bool checkPassword(const char* typed, const unsigned char* stored, int length, const char* user) {
  try {
    // A wrong password against a hash record returns false here, without the "No password
    // configured" error below.
    if (crypto::isPasswordHash(length, stored)) return crypto::checkPasswordHash(typed, length, stored);
    plat::SecureString plain;
    deobfuscate(plain, stored, length);
    if (!plain.empty()) {
      size_t n = strlen(plain.str());
      // Lengths are compared first, so the constant-time compare runs only over the n bytes both
      // strings have; a null typed answers false.
      return typed && strlen(typed) == n && plat::secureMemEqual(plain.str(), typed, n);
    }
  } catch (const plat::Exception& e) {
    logError(user, e);
  }
  // Reached for an empty legacy password and after any exception, so a malformed value logs twice:
  // the debug message, then this error.
  log().error("No password configured for %s user", userName(user));
  return false;
}

bool getPlainPassword(plat::SecureString& out, const unsigned char* stored, int length, const char* user,
                      bool logErrors) {
  try {
    if (crypto::isPasswordHash(length, stored))
      throw plat::Exception("PloxaAuth sectype not supported with salted hash");
    deobfuscate(out, stored, length);
    return true;
  } catch (const plat::Exception& e) {
    if (logErrors) logError(user, e);
    out.assign(nullptr);
    return false;
  }
}

}  // namespace svr
