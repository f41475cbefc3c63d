// Hexadecimal text of bytes: encoding, decoding, single digits and the
// hex dump written to standard error for debugging.
#pragma once

#include <cstdint>

#include "tqcore/base/plat/MBuf.h"
#include "tqcore/base/plat/String.h"

namespace plat {

// Two lower-case digits per byte: binToHex({0xAB, 0x01}, 2) is "ab01".
String binToHex(const unsigned char* data, int length);

// The lower-case digit of i (0 to 15); throws plat::AssertionFail for
// "i >= 0 && i <= 15" otherwise.
char hexDigit(int i);

// The value of a hexadecimal digit (either case), or -1.
int hexDigitValue(char c);

// When c is a hexadecimal digit, value = value * 16 + digit and true;
// otherwise false and value unchanged.
template <typename T>
bool hexAccumulate(char c, T& value) {
  int d = hexDigitValue(c);
  if (d < 0) return false;
  value = static_cast<T>(value * 16 + static_cast<T>(d));
  return true;
}

// Decodes text of an even number of hexadecimal digits (either case) into
// out; false, with out untouched, for anything else.
bool hexToBin(const char* text, MBuf<unsigned char>& out);

// Writes exactly n bytes from the first 2n digits of text; false at the
// first non-digit (the bytes before it are already written).
bool hexToBytes(const char* text, int n, unsigned char* bytes);

// Writes buffer to standard error, 16 bytes a line: the prefix (firstPrefix
// on the first line, linePrefix on the others, the offset as "%04x " when
// the one that applies is null), the bytes as "%02x " in groups of four,
// then the bytes as text ('.' for those outside 32-126); then flushes.
void hexDump(const MBuf<unsigned char>& buffer, const char* firstPrefix, const char* linePrefix);

}  // namespace plat
