// Base64 encoding and decoding.
#include "tqcore/base/plat/Base64.h"

#include <cstring>

namespace plat {

namespace {

const char StandardAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
const char UrlSafeAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";

// The 6-bit value of c in either alphabet, or -1.
int sextet(unsigned char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+' || c == '-') return 62;
  if (c == '/' || c == '_') return 63;
  return -1;
}

}  // namespace

String base64Encode(const unsigned char* data, int length, bool urlSafe) {
  const char* alphabet = urlSafe ? UrlSafeAlphabet : StandardAlphabet;
  if (!data || length < 0) length = 0;
  char* out = new char[size_t(length + 2) / 3 * 4 + 1];
  char* w = out;
  for (int i = 0; i < length; i += 3) {
    int n = length - i < 3 ? length - i : 3;
    unsigned v = unsigned(data[i]) << 16;
    if (n > 1) v |= unsigned(data[i + 1]) << 8;
    if (n > 2) v |= data[i + 2];
    *w++ = alphabet[(v >> 18) & 63];
    *w++ = alphabet[(v >> 12) & 63];
    if (n > 1)
      *w++ = alphabet[(v >> 6) & 63];
    else if (!urlSafe)
      *w++ = '=';
    if (n > 2)
      *w++ = alphabet[v & 63];
    else if (!urlSafe)
      *w++ = '=';
  }
  *w = 0;
  return String::adopt(out);
}

bool base64Decode(const char* text, MBuf<unsigned char>& out) {
  if (!text) return false;
  size_t len = strlen(text);
  if (len % 4 == 1) return false;

  // Decoded bytes may be a secret when out is a secure buffer: keep the work
  // buffer secure too, so that it is wiped when it goes.
  MBuf<unsigned char> bytes(out.isSecure());
  bytes.resize(int(len / 4 * 3 + 2));
  int n = 0;
  unsigned acc = 0;
  int inGroup = 0;
  size_t i = 0;
  for (; i < len && text[i] != '='; i++) {
    int v = sextet(static_cast<unsigned char>(text[i]));
    if (v < 0) return false;
    acc = (acc << 6) | unsigned(v);
    if (++inGroup == 4) {
      bytes[n++] = static_cast<unsigned char>(acc >> 16);
      bytes[n++] = static_cast<unsigned char>(acc >> 8);
      bytes[n++] = static_cast<unsigned char>(acc);
      acc = 0;
      inGroup = 0;
    }
  }
  if (i < len) {
    // Padding must complete the group exactly and end the text.
    const char* pad = text + i;
    if (!((inGroup == 2 && strcmp(pad, "==") == 0) || (inGroup == 3 && strcmp(pad, "=") == 0)))
      return false;
  }
  if (inGroup == 2) {
    bytes[n++] = static_cast<unsigned char>(acc >> 4);
  } else if (inGroup == 3) {
    bytes[n++] = static_cast<unsigned char>(acc >> 10);
    bytes[n++] = static_cast<unsigned char>(acc >> 2);
  }
  out.assign(bytes.data(), n);
  return true;
}

}  // namespace plat
