// Password obfuscation: a reversible transformation of a password into a
// blob of bytes and back, so that settings and byte streams never hold a
// password as readable text. Each 8-byte block of the zero-padded password
// is enciphered with DES (DesKeySchedule.h) under the key of the internal
// binary setting "_PasswdObfuscationKey"; a blob of a password with bytes
// above 127 ends with the marker "UTF8". The server's password settings
// store such blobs as hexadecimal text.
//
// In the plat namespace, kept in rdr for the stream forms.
#pragma once

#include "tqcore/base/plat/MBuf.h"
#include "tqcore/base/plat/String.h"

namespace rdr {
class InStream;
class OutStream;
}  // namespace rdr

namespace plat {

// The longest blob the stream form carries.
const int MaxObfPasswdLength = 512;

// out (emptied first, wiped when secure) receives the blob of password,
// marked secure; a null password gives an empty blob. Passwords of 0 to 8
// ASCII bytes give 8 bytes, 9 give 16; "\xc3\xa9" gives 8 + 4 ("UTF8").
// Throws plat::Exception when the key setting does not hold 8 bytes.
void obfuscatePasswd(MBuf<unsigned char>& out, const char* password);

// out receives the password of blob, or null for an empty blob. A length
// that is not a multiple of 8 (after a "UTF8" marker) throws
// plat::Exception "bad obfuscated password length", out unchanged.
void deobfuscatePasswd(SecureString& out, const MBuf<unsigned char>& blob);

// Writes a 16-bit big-endian blob length and the blob. A blob longer than
// 512 bytes throws plat::Exception "writeObfPasswd: password too long" and
// nothing is written.
void writeObfPasswd(rdr::OutStream& stream, const char* password);

// Reads the stream form into out. A length above 512 throws
// plat::Exception "readObfPasswd: password too long" before any more is
// read; a short stream throws the stream's end-of-stream error.
void readObfPasswd(SecureString& out, rdr::InStream& stream);

}  // namespace plat
