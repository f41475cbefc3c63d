/*
 * Turns a password into a DES-enciphered blob and back, both in memory and as a length-prefixed
 * stream form. Each direction builds a fresh key schedule from the binary key setting on every
 * call, so a change of the setting takes effect on the next call; the schedule is wiped once the
 * blocks are done. The stream functions wrap the in-memory ones and bound the blob at
 * MaxObfPasswdLength on both sides.
 */
#include "tqcore/base/rdr/ObfPasswd.h"

#include <cstring>

#include "tqcore/base/plat/ConfigParameter.h"
#include "tqcore/base/plat/DesKeySchedule.h"
#include "tqcore/base/plat/Exception.h"
#include "tqcore/base/plat/StrUtil.h"
#include "tqcore/base/rdr/InStream.h"
#include "tqcore/base/rdr/OutStream.h"

namespace plat {

namespace {

const unsigned char Marker[4] = {'U', 'T', 'F', '8'};
const unsigned char DefaultKey[8] = {0x5c, 0x0e, 0x91, 0xd3, 0x27, 0xa8, 0x4f, 0x6b};

// The key used to be built into the program; it is a setting now, with the
// same default, so that stored blobs keep reading while a deployment can
// choose its own.
BinaryParameter& keyParam() {
  // A function-local static, so the parameter is constructed on first use, whatever order the
  // static objects of other files are initialised in.
  static BinaryParameter param("_PasswdObfuscationKey",
                               "The 8-byte key with which passwords in settings are obfuscated",
                               DefaultKey, 8, true, nullptr, "secret");
  return param;
}
// Calling keyParam during static initialisation makes the setting exist, and be found by name,
// before the first password is handled.
BinaryParameter& registeredKeyParam = keyParam();

DesKeySchedule keySchedule(bool encipher) {
  // A user may set the key to any length; anything but 8 bytes throws before a schedule is built.
  MBuf<unsigned char> key(true);
  keyParam().getBinary(key);
  if (key.length() != 8) throw Exception("_PasswdObfuscationKey must hold 8 bytes");
  return DesKeySchedule(key.data(), encipher);
}

}  // namespace

void obfuscatePasswd(MBuf<unsigned char>& out, const char* password) {
  out.clear();
  out.setSecure(true);
  if (!password) return;
  DesKeySchedule schedule = keySchedule(true);
  size_t length = strlen(password);
  bool nonAscii = false;
  // This only decides whether the marker is appended; bytes above 127 are enciphered like any
  // others.
  for (size_t i = 0; i < length; i++) nonAscii |= static_cast<unsigned char>(password[i]) > 127;
  // Rounds up to whole 8-byte DES blocks, with at least one block: length 0 gives 8, 8 gives 8, 9
  // gives 16.
  size_t padded = (length + 7) / 8 * 8;
  if (padded < 8) padded = 8;
  // The 4 covers the marker, so the int passed to resize cannot overflow.
  if (padded + 4 > size_t(INT32_MAX)) throw Exception("obfuscatePasswd: password too long");
  out.resize(int(padded + (nonAscii ? 4 : 0)));
  memcpy(out.data(), password, length);
  // Each block is enciphered in place, independently of the others; the marker is written
  // afterwards, so it stays plain.
  for (size_t offset = 0; offset < padded; offset += 8)
    schedule.process(out.data() + offset, out.data() + offset);
  if (nonAscii) memcpy(out.data() + padded, Marker, 4);
  secureZero(&schedule, sizeof schedule);
}

void deobfuscatePasswd(SecureString& out, const MBuf<unsigned char>& blob) {
  int length = blob.length();
  if (length == 0) {
    out.adopt(nullptr);
    return;
  }
  // A length of 8n+4 that ends in the marker counts as marked, and the marker is dropped before
  // deciphering; a blob that is only the marker gives length 0 and an empty, non-null text.
  if (length % 8 == 4 && memcmp(blob.data() + length - 4, Marker, 4) == 0) length -= 4;
  if (length % 8 != 0) throw Exception("bad obfuscated password length");
  DesKeySchedule schedule = keySchedule(false);
  // One extra byte for the terminator; the deciphered zero padding also ends the text at the
  // password's own length.
  char* text = new char[size_t(length) + 1];
  text[length] = 0;
  unsigned char* bytes = reinterpret_cast<unsigned char*>(text);
  for (int offset = 0; offset < length; offset += 8) schedule.process(blob.data() + offset, bytes + offset);
  secureZero(&schedule, sizeof schedule);
  out.adopt(text);
}

void writeObfPasswd(rdr::OutStream& stream, const char* password) {
  MBuf<unsigned char> blob(true);
  obfuscatePasswd(blob, password);
  // Checked before anything is written, so a rejected password leaves the stream untouched.
  if (blob.length() > MaxObfPasswdLength) throw Exception("writeObfPasswd: password too long");
  stream.writeU16(uint16_t(blob.length()));
  stream.writeBytes(blob.data(), blob.length());
}

void readObfPasswd(SecureString& out, rdr::InStream& stream) {
  int length = stream.readU16();
  // Rejected right after the length field, before any blob bytes are read.
  if (length > MaxObfPasswdLength) throw Exception("readObfPasswd: password too long");
  MBuf<unsigned char> blob(true);
  blob.resize(length);
  if (length > 0) {
    // readBytes hands out the stream's own window when the bytes are there.
    const uint8_t* bytes = stream.readBytes(blob.data(), length);
    // Copies only when the stream returned its own window instead of filling blob.
    if (bytes != blob.data()) memcpy(blob.data(), bytes, size_t(length));
  }
  deobfuscatePasswd(out, blob);
}

}  // namespace plat
