// hosted::BedWriter: the encoder of one BED document, and the state of the
// readable text form (its indentation). To encode a tree:
//   rdr::MemOutStream out;
//   hosted::BedWriter writer(&out);
//   root->write(writer);   // out.data() now holds the document
// encodeBed does just that. Integers and lengths always take the smallest
// width; a text written twice is the second time a back-reference.
#pragma once

#include <cstdint>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "libs/hosted/BedValue.h"
#include "tqcore/base/plat/MBuf.h"
#include "tqcore/base/plat/String.h"

namespace rdr {
class OutStream;
}

namespace hosted {

class BedWriter {
public:
  // Writes to out, which must outlive the writer.
  explicit BedWriter(rdr::OutStream* out);
  BedWriter(const BedWriter&) = delete;
  BedWriter& operator=(const BedWriter&) = delete;

  rdr::OutStream* out() const { return out_; }

  // A scalar header with tag and the value in the smallest signed width:
  // writeSigned(1, 300) gives 21 01 2C.
  void writeSigned(int tag, int64_t value);
  // The same in the smallest unsigned width: writeUnsigned(0, 256) gives 20 01 00.
  void writeUnsigned(int tag, uint64_t value);
  // A back-reference to an equal text written earlier, else the text in
  // full (null is written as the empty text but only equals null).
  void writeString(const char* text);
  // A variable-length header with subtype, the length in the smallest
  // width, then the bytes. A negative length throws BedException
  // "BED value bad length" before anything is written.
  void writeVariable(int subtype, int length, const void* bytes);

  // The text form's indentation in spaces.
  int indent() const { return indent_; }
  void setIndent(int indent) { indent_ = indent; }
  // The text form's nesting: composites entered so far, carried into
  // documents shown inside values so that the decoding limit holds across them.
  int nesting() const { return nesting_; }
  void setNesting(int nesting) { nesting_ = nesting; }

private:
  rdr::OutStream* out_;
  // The texts written in full, by their index; the map (its views point at
  // the held texts, which stay in place) finds a repeated one without
  // searching the list.
  std::vector<plat::SecureString> strings_;
  std::unordered_map<std::string_view, size_t> index_;
  size_t nullIndex_;
  int indent_;
  int nesting_;
};

// The millisecond of the second that ticks falls in (0-999), also for
// times before 1601, where the ticks are negative.
int millisecondOf(int64_t ticks);

// The encoding of value as one document.
plat::MBuf<unsigned char> encodeBed(const BedValue& value);

}  // namespace hosted
