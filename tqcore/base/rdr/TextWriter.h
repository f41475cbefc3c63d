// rdr::TextWriter: appends text to an output stream (normally an
// rdr::MemOutStream) and keeps a 0 byte just after it, not counted, so that
// the stream's buffer can be used as a C string at any time.
#pragma once

#include <cstdint>

#include "tqcore/base/rdr/OutStream.h"

namespace rdr {

class TextWriter {
public:
  explicit TextWriter(OutStream* out) : out(out) {}

  // At most len bytes of text, stopping at a 0 byte (len negative: the
  // whole C string).
  TextWriter& write(const char* text, int len = -1);
  // printf-style, formatted straight into the stream's buffer; a text longer
  // than the free room is still written whole.
  TextWriter& format(const char* fmt, ...) __attribute__((format(printf, 2, 3)));
  // count copies of a character: below 128 as bytes, else UTF-8 encoded.
  TextWriter& writeChar(int32_t codePoint, int count = 1);

  OutStream* stream() const { return out; }

private:
  // Room for n bytes in the window, or rdr::OutStreamFull.
  void makeRoom(int n);
  void terminate();

  OutStream* out;
};

}  // namespace rdr
