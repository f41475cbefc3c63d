/*
 * Encodes BED values into a byte stream: each value's write picks its header and width through
 * BedWriter's helpers, and maps, sequences and composite unknowns write a header byte and a count,
 * then their items in turn. A scalar is a header byte holding the tag in its low bits and the
 * width exponent w at bit 5, followed by 1 << w big-endian bytes. A variable-length value sets the
 * high bit, adds its subtype and carries its length in the same way. Texts are remembered by the
 * writer so that a repeat becomes an index reference, which ties one writer to one document.
 */
#include "libs/hosted/BedWriter.h"

#include <cstring>
#include <ctime>

#include "tqcore/base/plat/AssertionFail.h"
#include "tqcore/base/plat/StrUtil.h"
#include "tqcore/base/plat/Time.h"
#include "tqcore/base/rdr/MemOutStream.h"

namespace hosted {

namespace {

// The header and the low (1 << w) bytes of value, big-endian.
void writeScalar(rdr::OutStream* out, int tag, int w, uint64_t value) {
  uint8_t bytes[9];
  int n = 1 << w;
  bytes[0] = uint8_t(tag | w << 5);
  // For w=1 and value 300, n is 2 and the bytes are 0x01 then 0x2C; bytes above the width are
  // dropped, so callers must choose w from the value's range.
  for (int i = 0; i < n; i++) bytes[1 + i] = uint8_t(value >> (8 * (n - 1 - i)));
  out->writeBytes(bytes, n + 1);
}

}  // namespace

BedWriter::BedWriter(rdr::OutStream* out) : out_(out), nullIndex_(SIZE_MAX), indent_(0), nesting_(0) {}

void BedWriter::writeSigned(int tag, int64_t value) {
  // A negative value is sized by its signed range: -200 takes w=1 and is written as the low two
  // bytes of its two's complement, FF 38.
  int w = 3;
  if (value >= -128 && value <= 127)
    w = 0;
  else if (value >= -32768 && value <= 32767)
    w = 1;
  else if (value >= INT32_MIN && value <= INT32_MAX)
    w = 2;
  writeScalar(out_, tag, w, uint64_t(value));
}

void BedWriter::writeUnsigned(int tag, uint64_t value) {
  int w = 3;
  if (value < 256)
    w = 0;
  else if (value < 65536)
    w = 1;
  else if (value <= UINT32_MAX)
    w = 2;
  writeScalar(out_, tag, w, value);
}

void BedWriter::writeString(const char* text) {
  // Null never matches an entry in index_, so it has a slot of its own; the first null is written
  // in full and every later one refers back to it.
  if (!text && nullIndex_ != SIZE_MAX) {
    writeUnsigned(0, nullIndex_);
    return;
  }
  if (text) {
    std::unordered_map<std::string_view, size_t>::const_iterator it = index_.find(text);
    if (it != index_.end()) {
      writeUnsigned(0, it->second);
      return;
    }
  }
  // A text's index is its position in strings_, so indexes follow the order in which texts are
  // first written: the first is 0, the second 1.
  size_t index = strings_.size();
  strings_.emplace_back();
  if (text) {
    strings_.back().assign(text);
    // The view points into the stored copy rather than into the caller's text, so it stays valid
    // after the caller frees its string.
    index_.emplace(strings_.back().str(), index);
  } else {
    nullIndex_ = index;
  }
  writeVariable(0, int(plat::strLen(text)), text);
}

void BedWriter::writeVariable(int subtype, int length, const void* bytes) {
  if (length < 0) throw BedException("BED value bad length");
  // Lengths use at most w=2 (four bytes); a length of 300 gives w=1 and the header A0|subtype,
  // then 01 2C.
  int w = length < 256 ? 0 : length < 65536 ? 1 : 2;
  uint8_t header[5];
  int n = 1 << w;
  header[0] = uint8_t(0x80 | w << 5 | subtype);
  for (int i = 0; i < n; i++) header[1 + i] = uint8_t(uint32_t(length) >> (8 * (n - 1 - i)));
  out_->writeBytes(header, n + 1);
  // No bytes follow an empty value, so a null pointer is never passed on.
  if (length > 0) out_->writeBytes(bytes, length);
}

int millisecondOf(int64_t ticks) {
  // Floors ticks to whole milliseconds: ticks -1 gives -1 ms, and -1 % 1000 stays -1, so the
  // result is 999.
  int64_t ms = ticks / 10000 - (ticks % 10000 < 0 ? 1 : 0);
  ms %= 1000;
  return int(ms < 0 ? ms + 1000 : ms);
}

plat::MBuf<unsigned char> encodeBed(const BedValue& value) {
  rdr::MemOutStream out;
  BedWriter writer(&out);
  value.write(writer);
  plat::MBuf<unsigned char> bytes;
  out.releaseInto(bytes);
  return bytes;
}

void BedInt::write(BedWriter& writer) const { writer.writeSigned(1, value_); }

void BedBool::write(BedWriter& writer) const { writer.writeUnsigned(3, value_ ? 1 : 0); }

void BedTime::write(BedWriter& writer) const {
  struct tm tm;
  plat::timeToTmUtc(tm, ticks_);
  // Each field is masked to its width, so that a year beyond 14 bits
  // cannot spill into the others.
  uint64_t millisecond = uint64_t(millisecondOf(ticks_));
  // The fields are packed as year at bit 47 (14 bits), month at 43, day at 38, hour at 33, minute
  // at 27, second at 21 and millisecond at 11, leaving the low 11 bits zero. Any nonzero year sets
  // bits above 32, so such a time takes the eight-byte width.
  uint64_t packed = (uint64_t(tm.tm_year + 1900) & 0x3fff) << 47 |
                    (uint64_t(tm.tm_mon + 1) & 0xf) << 43 | (uint64_t(tm.tm_mday) & 0x1f) << 38 |
                    (uint64_t(tm.tm_hour) & 0x1f) << 33 | (uint64_t(tm.tm_min) & 0x3f) << 27 |
                    (uint64_t(tm.tm_sec) & 0x3f) << 21 | millisecond << 11;
  writer.writeUnsigned(2, packed);
}

void BedString::write(BedWriter& writer) const { writer.writeString(text_); }

void BedOpaque::write(BedWriter& writer) const {
  writer.writeVariable(1, bytes_.length(), bytes_.data());
}

void BedMap::write(BedWriter& writer) const {
  // The count after the map header is twice the entry count, because keys and values are counted
  // as separate items.
  writer.out()->writeU8(0xE0);
  writer.writeSigned(1, int64_t(entries_.size()) * 2);
  for (const Entry& entry : entries_) {
    // A missing value stops the encoding with an assertion exception; the bytes already written
    // stay in the stream.
    if (!entry.value) throw PLAT_ASSERTION("entry.value");
    writer.writeString(entry.key.get());
    entry.value->write(writer);
  }
}

void BedSeq::write(BedWriter& writer) const {
  writer.out()->writeU8(0xE1);
  writer.writeSigned(1, int64_t(items_.size()));
  for (const BedPtr& item : items_) {
    if (!item) throw PLAT_ASSERTION("item");
    item->write(writer);
  }
}

void BedUnknown::write(BedWriter& writer) const {
  // The raw form writes its stored bytes back, header included, so an unknown scalar is copied out
  // exactly as it was read.
  if (type_ < 0) {
    writer.out()->writeBytes(raw_.data(), raw_.length());
    return;
  }
  // The composite form rebuilds its header from the subtype, and unlike a map its count is the
  // item count itself.
  writer.out()->writeU8(uint8_t(0xE0 | type_));
  writer.writeSigned(1, int64_t(items_.size()));
  for (const BedPtr& item : items_) {
    if (!item) throw PLAT_ASSERTION("item");
    item->write(writer);
  }
}

}  // namespace hosted
