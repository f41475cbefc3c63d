// Hexadecimal encoding, decoding and dumps.
#include "tqcore/base/plat/Hex.h"

#include <cstdio>
#include <cstring>

#include "tqcore/base/plat/AssertionFail.h"

namespace plat {

namespace {

// Indexed by a value from 0 to 15, giving lower-case digits only.
const char Digits[] = "0123456789abcdef";

// Each byte column is three characters, with an extra space after every fourth. Missing bytes on a
// short last line are padded with three spaces so the text column stays aligned.
void dumpLine(const unsigned char* bytes, int n, const char* prefix, int offset) {
  if (prefix)
    fputs(prefix, stderr);
  else
    fprintf(stderr, "%04x ", offset);
  for (int i = 0; i < 16; i++) {
    if (i < n)
      fprintf(stderr, "%02x ", bytes[i]);
    else
      fputs("   ", stderr);
    if (i % 4 == 3) fputc(' ', stderr);
  }
  // Only bytes from 32 to 126 are printed as themselves; every other byte is shown as '.'.
  for (int i = 0; i < n; i++) fputc(bytes[i] >= 32 && bytes[i] <= 126 ? bytes[i] : '.', stderr);
  fputc('\n', stderr);
}

}  // namespace

String binToHex(const unsigned char* data, int length) {
  // A null pointer or a negative length is treated as length 0, giving "".
  if (!data || length < 0) length = 0;
  // Two characters per byte plus the NUL. The size_t conversion comes before the multiplication.
  char* out = new char[size_t(length) * 2 + 1];
  for (int i = 0; i < length; i++) {
    // The high nibble comes first, so 0xAB gives 'a' then 'b'.
    out[2 * i] = Digits[data[i] >> 4];
    out[2 * i + 1] = Digits[data[i] & 15];
  }
  out[size_t(length) * 2] = 0;
  return String::adopt(out);
}

char hexDigit(int i) {
  PLAT_ASSERT_THROW(i >= 0 && i <= 15);
  return Digits[i];
}

int hexDigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool hexToBin(const char* text, MBuf<unsigned char>& out) {
  if (!text) return false;
  size_t len = strlen(text);
  // An odd length is rejected before anything is decoded.
  if (len % 2 != 0) return false;
  // Decoding goes into a temporary that copies out's secure setting, so out changes only after
  // every digit has decoded.
  MBuf<unsigned char> bytes(out.isSecure());
  bytes.resize(int(len / 2));
  if (!hexToBytes(text, int(len / 2), bytes.data())) return false;
  out.assign(bytes);
  return true;
}

bool hexToBytes(const char* text, int n, unsigned char* bytes) {
  for (int i = 0; i < n; i++) {
    unsigned v = 0;
    // The first check stops at the NUL, so the second never reads past it.
    if (!hexAccumulate(text[2 * i], v) || !hexAccumulate(text[2 * i + 1], v)) return false;
    // Two digits build one byte: for "a0", v becomes 0xa and then 0xa * 16 + 0 = 0xa0.
    bytes[i] = static_cast<unsigned char>(v);
  }
  return true;
}

void hexDump(const MBuf<unsigned char>& buffer, const char* firstPrefix, const char* linePrefix) {
  for (int off = 0; off < buffer.length(); off += 16) {
    // The last line takes the remainder. For 18 bytes, the lines cover offsets 0 (16 bytes) and 16
    // (2 bytes).
    int n = buffer.length() - off < 16 ? buffer.length() - off : 16;
    dumpLine(buffer.data() + off, n, off == 0 ? firstPrefix : linePrefix, off);
  }
  // Standard error is flushed so the dump is complete before the call returns.
  fflush(stderr);
}

}  // namespace plat
