/*
 * Decodes BED data, from a buffer or a stream, into a tree of shared values. read checks the
 * content type and calls readValue, which dispatches on each header byte to readComposite,
 * readVariable or readScalar. Items recurse back into readValue under a nesting cap and a byte
 * limit taken from the _MaxBedSize parameter. Every decoded string is appended to strings_, so a
 * later tag-0 scalar can name it by its index in read order. findBedMapValue and cloneBed each
 * build their own reader on top of this.
 */
#include "libs/hosted/BedReader.h"

#include <climits>
#include <cstring>
#include <string_view>
#include <unordered_set>

#include "libs/hosted/BedWriter.h"
#include "tqcore/base/plat/AssertionFail.h"
#include "tqcore/base/plat/ConfigParameter.h"
#include "tqcore/base/plat/StrUtil.h"
#include "tqcore/base/plat/Time.h"
#include "tqcore/base/plat/Utf8.h"
#include "tqcore/base/rdr/MemOutStream.h"

namespace hosted {

const char* const bedContentType = "application/vnd.tessaly.bed";

namespace {

plat::IntParameter& maxBedSizeParam() {
  // By default each reader may use 16777216 bytes of input.
  static plat::IntParameter param("_MaxBedSize", "", 16777216, false, nullptr, 0, INT_MAX);
  return param;
}

// Registered with the global configuration before main, like every parameter.
plat::IntParameter& registeredParam = maxBedSizeParam();

// Restores the nesting depth on every way out of readValue.
class DepthGuard {
public:
  // The guard restores the saved value instead of decrementing, so an exception thrown anywhere
  // below still leaves the depth as it was.
  explicit DepthGuard(int& depth) : depth_(depth), saved_(depth) { ++depth_; }
  ~DepthGuard() { depth_ = saved_; }

private:
  int& depth_;
  int saved_;
};

bool acceptedContentType(const char* type) {
  return strcmp(type, bedContentType) == 0 || strcmp(type, "application/octet-stream") == 0;
}

// Items are reserved up to this many at once; a longer list grows as it is
// read, so that a large count in a short input costs no memory.
const uint64_t MaxReserve = 4096;

}  // namespace

int maxBedSize() { return maxBedSizeParam().getInt(); }

// A buffer reader counts from offset 0, can report the bytes left and can be checked for trailing
// bytes.
BedReader::BedReader(const void* data, int length)
    : mem_(data, length), in_(&mem_), ownBuffer_(true), start_(0), limit_(maxBedSize()),
      depth_(0) {}

// A stream reader counts from the stream's current position, so used() covers only what this
// reader consumed, and remaining() is -1 for it.
BedReader::BedReader(rdr::InStream* in)
    : mem_(nullptr, 0), in_(in), ownBuffer_(false), start_(in->pos()), limit_(maxBedSize()),
      depth_(0) {}

int64_t BedReader::used() { return int64_t(in_->pos()) - start_; }

int64_t BedReader::remaining() { return ownBuffer_ ? mem_.nUnread() : -1; }

BedPtr BedReader::read(const char* contentType, bool document) {
  // A null contentType skips the check. Otherwise an exact match passes, and a second try after
  // trimming and lowercasing accepts, for example, " Application/Octet-Stream ".
  if (contentType && !acceptedContentType(contentType)) {
    plat::String copy(contentType);
    plat::strTrimLeft(copy.get());
    plat::strTrimRight(copy.get());
    plat::strToLowerAscii(copy.get());
    if (!acceptedContentType(copy.str())) throw BedException("Unknown Content-Type");
  }
  BedPtr root;
  try {
    root = readValue();
  } catch (const rdr::EndOfStream&) {
    throw BedException("Truncated BED");
  }
  if (document) {
    // A document needs a map root, since asMap throws BedBadType otherwise. A buffer must also
    // have no bytes after it, while a stream is not checked.
    root->asMap();
    if (ownBuffer_ && mem_.nUnread() > 0) throw BedException("Trailing bytes after BED");
  }
  return root;
}

BedPtr BedReader::readValue() {
  // This check comes before the guard raises the depth, so values nest at most MaxNesting deep.
  if (depth_ >= MaxNesting) throw BedException("Unsupported nesting");
  DepthGuard guard(depth_);
  // The limit is checked before each header byte, so reading goes on only while fewer than limit_
  // bytes have been used.
  if (!(used() < limit_)) throw BedException("BED data too large");
  uint8_t header = in_->readU8();
  // A header from 0xE0 to 0xFF is composite, 0x80 to 0xDF variable and 0x00 to 0x7F scalar. Bits
  // 5-6 give a width and bits 0-4 a subtype or tag, so 0xE1 is a sequence and 0xA0 is a string
  // with a two-byte length.
  if ((header & 0xE0) == 0xE0) return readComposite(header);
  if (header & 0x80) return readVariable(header);
  return readScalar(header);
}

BedPtr BedReader::readComposite(uint8_t header) {
  // The item count comes first as a value of its own and must be an int. A negative count becomes
  // a huge unsigned one and fails the length check.
  uint64_t count = uint64_t(readValue()->asInt().value());
  if (count > 2147483646u || count * 8 >= uint64_t(limit_) ||
      int64_t(count * 8) + used() >= int64_t(limit_))
    throw BedException("BED composite bad length");
  // count includes keys and values both, so a map reserves half of this, and a count of 6 means
  // three entries.
  uint64_t reserve = count < MaxReserve ? count : MaxReserve;
  int subtype = header & 0x1F;
  if (subtype == 0) {
    if (count % 2) throw BedException("BED map bad length");
    std::shared_ptr<BedMap> map = std::make_shared<BedMap>();
    map->reserve(size_t(reserve / 2));
    // The keys seen so far, so that a large map is checked for a repeated
    // key in linear time rather than by comparing every pair.
    // The views point at the map's own key texts, which stay in place.
    std::unordered_set<std::string_view> keys;
    for (uint64_t i = 0; i < count / 2; i++) {
      BedPtr key = readValue();
      BedPtr value = readValue();
      const char* text = key->asString().str();
      // A key that is not a string throws BedBadType, and a key seen before is rejected.
      if (keys.count(text)) throw BedException("BED decode error");
      map->append(text, std::move(value));
      keys.insert((map->end() - 1)->key.str());
    }
    return map;
  }
  if (subtype == 1) {
    std::shared_ptr<BedSeq> seq = std::make_shared<BedSeq>();
    seq->reserve(size_t(reserve));
    for (uint64_t i = 0; i < count; i++) seq->append(readValue());
    return seq;
  }
  // Any other subtype keeps its items in a BedUnknown along with the subtype.
  std::shared_ptr<BedUnknown> unknown = std::make_shared<BedUnknown>(subtype);
  unknown->reserve(size_t(reserve));
  for (uint64_t i = 0; i < count; i++) unknown->append(readValue());
  return unknown;
}

BedPtr BedReader::readVariable(uint8_t header) {
  int w = (header >> 5) & 3;
  if (w == 3) throw PLAT_ASSERTION("w != 3");
  // A w of 0, 1 or 2 gives a 1-, 2- or 4-byte length. A w of 3 cannot reach here, because such a
  // header has its top three bits set and is read as composite.
  uint32_t length = w == 0 ? in_->readU8() : w == 1 ? in_->readU16() : in_->readU32();
  // Both the length alone and the length plus the bytes used must stay under limit_, and both are
  // computed in 64 bits.
  if (!(uint64_t(length) < uint64_t(limit_)) || !(uint64_t(length) + uint64_t(used()) < uint64_t(limit_)))
    throw BedException("BED variable data too large");
  // A buffer that holds fewer bytes than announced ends here, before the
  // bytes are allocated.
  int64_t left = remaining();
  if (left >= 0 && int64_t(length) > left) throw rdr::EndOfStream("End of in-memory input stream");
  int subtype = header & 0x1F;
  // The buffer's flag is set for a string only, and an opaque value clears it before the buffer is
  // moved out.
  plat::MBuf<unsigned char> bytes(subtype == 0);
  bytes.resize(int(length));
  if (length > 0) {
    const uint8_t* p = in_->readBytes(bytes.data(), int(length));
    // readBytes may return a pointer to its own bytes instead of filling bytes, and then those
    // bytes are copied over.
    if (p != bytes.data()) memcpy(bytes.data(), p, length);
  }
  if (subtype == 0) {
    const char* text = reinterpret_cast<const char*>(bytes.data());
    // The text ends at its first NUL, so the 5 bytes "ab\0cd" give "ab".
    size_t n = text ? strnlen(text, length) : 0;
    char* buffer = new char[n + 1];
    if (n > 0) memcpy(buffer, text, n);
    buffer[n] = 0;
    plat::SecureString copy;
    copy.adopt(buffer);
    if (!plat::isValidUtf8(copy.str())) throw BedException("BED decode error");
    // Each string, accepted only as valid UTF-8, joins the table that tag-0 scalars index, in the
    // order it was read.
    strings_.emplace_back(copy.str());
    return std::make_shared<BedString>(copy.str());
  }
  if (subtype == 1) {
    bytes.setSecure(false);
    return std::make_shared<BedOpaque>(std::move(bytes));
  }
  // Another subtype is kept as its full encoding, with the header rebuilt with its big-endian
  // length. For example, w 1 and length 0x0102 give the header, 0x01, 0x02 and then the data.
  plat::MBuf<unsigned char> raw;
  uint8_t head[5];
  int n = 1 << w;
  head[0] = header;
  for (int i = 0; i < n; i++) head[1 + i] = uint8_t(length >> (8 * (n - 1 - i)));
  raw.append(head, n + 1);
  raw.append(bytes.data(), bytes.length());
  return std::make_shared<BedUnknown>(raw.data(), raw.length());
}

namespace {

// The time packed in a tag-2 scalar, in ticks; false when a field is out of range.
bool unpackTime(uint64_t v, int64_t& ticks) {
  // Bits 63-61 must be clear. Below them come the year (14 bits), month, day, hour, minute,
  // second, millisecond (10 bits) and an 11-bit signed offset.
  if (v >> 61) return false;
  int year = int(v >> 47 & 0x3fff);
  int month = int(v >> 43 & 0xf);
  int day = int(v >> 38 & 0x1f);
  int hour = int(v >> 33 & 0x1f);
  int minute = int(v >> 27 & 0x3f);
  int second = int(v >> 21 & 0x3f);
  int millisecond = int(v >> 11 & 0x3ff);
  int offset = int(v & 0x7ff);
  // The offset is two's complement, so 2047 becomes -1.
  if (offset >= 1024) offset -= 2048;
  if (!plat::isValidDate(year, month, day, hour, minute, second) || millisecond > 999) return false;
  // At 10000 ticks per millisecond, one offset unit is 600000000 ticks, or a minute. The offset is
  // subtracted, so an offset of 60 moves the time an hour earlier.
  ticks = plat::makeTime(year, month, day, hour, minute, second) + int64_t(millisecond) * 10000 -
          int64_t(offset) * 600000000;
  return true;
}

}  // namespace

BedPtr BedReader::readScalar(uint8_t header) {
  int w = (header >> 5) & 3;
  int tag = header & 0x1F;
  // w gives 1, 2, 4 or 8 value bytes, which are read big-endian.
  int n = 1 << w;
  uint8_t bytes[9];
  bytes[0] = header;
  uint64_t value = 0;
  for (int i = 0; i < n; i++) {
    bytes[1 + i] = in_->readU8();
    value = value << 8 | bytes[1 + i];
  }
  if (tag == 1) {
    // The value is sign-extended from n bytes: header 0x21 with bytes 0xFF 0xFE gives 0xFFFE,
    // which is shifted up 48 bits and back to give -2.
    int shift = 64 - 8 * n;
    return std::make_shared<BedInt>(int64_t(value << shift) >> shift);
  }
  // A time needs 8 bytes and a bool needs one; other widths for these tags fall through to
  // BedUnknown.
  if (tag == 2 && n == 8) {
    int64_t ticks;
    if (!unpackTime(value, ticks)) throw BedException("BED decode error");
    return std::make_shared<BedTime>(ticks);
  }
  if (tag == 3 && n == 1) {
    if (value > 1) throw BedException("BED decode error");
    return std::make_shared<BedBool>(value == 1);
  }
  if (tag == 0) {
    // Tag 0 refers back to a string this reader has already read, where value 0 is the first one;
    // an index not yet read is an error.
    if (value >= strings_.size()) throw BedException("BED decode error");
    return std::make_shared<BedString>(strings_[size_t(value)].get());
  }
  // Any other tag keeps its header and value bytes raw.
  return std::make_shared<BedUnknown>(bytes, n + 1);
}

void findBedMapValue(const void* data, int length, const char* key, const uint8_t** valueStart,
                     int* valueLength) {
  // Finds the encoded bytes of one value in a top-level map without keeping the tree. The first
  // byte must be 0xE0, and a buffer reader reads the rest, noting its offset before and after each
  // value.
  const uint8_t* bytes = static_cast<const uint8_t*>(data);
  if (length < 1 || bytes[0] != 0xE0) throw BedException("BED data not a map");
  BedReader reader(bytes + 1, length - 1);
  int64_t count = reader.readValue()->asInt().value();
  // Here the count is checked only for its sign and parity.
  if (count < 0 || count % 2) throw BedException("BED decode error");
  for (int64_t i = 0; i < count / 2; i++) {
    BedPtr name = reader.readValue();
    int start = reader.mem_.pos();
    reader.readValue();
    int end = reader.mem_.pos();
    // The first matching key wins, and a key that is not a string throws BedBadType.
    if (plat::strCmp(name->asString().text(), key) == 0) {
      *valueStart = bytes + 1 + start;
      *valueLength = end - start;
      return;
    }
  }
  // A null key is printed as "(null)".
  throw BedException(0, "BED key '%s' not found", key ? key : "(null)");
}

BedPtr cloneBed(const BedPtr& value) {
  // Makes a deep copy by encoding and then decoding again. It is not read as a document, so any
  // root is allowed, but the size and nesting limits still apply.
  plat::MBuf<unsigned char> bytes = encodeBed(*value);
  BedReader reader(bytes.data(), bytes.length());
  return reader.read(nullptr, false);
}

}  // namespace hosted
