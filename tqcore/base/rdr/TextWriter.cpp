/*
 * Appends text through an OutStream's window and, after each write, stores a 0 byte at the write
 * position without moving past it, so the text stays terminated. makeRoom asks the stream to grow
 * and throws OutStreamFull if the room is still too small.
 */
#include "tqcore/base/rdr/TextWriter.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "tqcore/base/plat/StrUtil.h"
#include "tqcore/base/plat/Utf8.h"

namespace rdr {

namespace {
const int MaxGuess = 1 << 20;
}  // namespace

void TextWriter::makeRoom(int n) {
  if (out->getEnd() - out->getPtr() >= n) return;
  out->overrun(n, 1);
  if (out->getEnd() - out->getPtr() < n) throw OutStreamFull();
}

void TextWriter::terminate() {
  makeRoom(1);
  *out->getPtr() = 0;
}

TextWriter& TextWriter::write(const char* text, int len) {
  out->writeBytes(text, int(plat::strLenN(text, len)));
  terminate();
  return *this;
}

TextWriter& TextWriter::format(const char* fmt, ...) {
  // The format's own length is the first guess. For "[%s|%d]" with a 5000-character string and
  // -17, it asks for 8 bytes, vsnprintf reports 5006, and the next pass asks for 5007 so that the
  // 0 byte fits as well.
  int guess = int(strlen(fmt));
  for (;;) {
    makeRoom(guess + 1);
    int room = int(out->getEnd() - out->getPtr());
    va_list args;
    va_start(args, fmt);
    int n = vsnprintf(reinterpret_cast<char*>(out->getPtr()), size_t(room), fmt, args);
    va_end(args);
    if (n < 0) {
      // The C library refused the format; more room helps only so far.
      if (guess >= MaxGuess) throw plat::Exception("TextWriter: formatting failed");
      guess = guess > 0 ? 2 * guess : 64;
    } else if (n >= room) {
      guess = n;
    } else {
      out->setPtr(out->getPtr() + n);  // the 0 byte stays just behind
      return *this;
    }
  }
}

TextWriter& TextWriter::writeChar(int32_t codePoint, int count) {
  // With count 0 or below, nothing is written but the terminator is still stored.
  if (codePoint >= 0 && codePoint < 128) {
    for (int i = 0; i < count; i++) out->writeU8(uint8_t(codePoint));
  } else if (count > 0) {
    char bytes[8];
    char* p = bytes;
    plat::utf8Encode(codePoint, p);
    for (int i = 0; i < count; i++) out->writeBytes(bytes, int(p - bytes));
  }
  terminate();
  return *this;
}

}  // namespace rdr
