// hosted::BedReader: the decoder of one BED document, with the limits that
// keep outside input in bounds: at most "_MaxBedSize" bytes (16 MiB by
// default) and at most 32 levels of nesting. Also the exact-bytes lookup
// of a map value (for signature checks) and the deep copy of a tree.
//   hosted::BedReader reader(bytes.data(), bytes.length());
//   hosted::BedPtr root = reader.read(nullptr, true);   // a map, nothing after it
#pragma once

#include <cstdint>
#include <vector>

#include "libs/hosted/BedValue.h"
#include "tqcore/base/plat/String.h"
#include "tqcore/base/rdr/MemInStream.h"

namespace hosted {

// The MIME type of BED bodies: "application/vnd.tessaly.bed".
extern const char* const bedContentType;

class BedReader {
public:
  // Reads the length bytes at data (not copied: they must outlive the reader).
  BedReader(const void* data, int length);
  // Reads from in, from its current position; trailing bytes are not checked.
  explicit BedReader(rdr::InStream* in);
  BedReader(const BedReader&) = delete;
  BedReader& operator=(const BedReader&) = delete;

  // Decodes one value. contentType (when not null) must be bedContentType
  // or "application/octet-stream" (blanks around it and letter case are
  // ignored), else BedException "Unknown Content-Type". Input that ends
  // inside the value throws "Truncated BED". With document set the root
  // must be a map (else BedBadType) and, when reading a buffer, nothing may
  // follow it ("Trailing bytes after BED").
  BedPtr read(const char* contentType, bool document);
  // Decodes one value and everything inside it.
  BedPtr readValue();

  // Starts the nesting count at depth instead of 0, for a document shown
  // inside a value of another one.
  void setNesting(int depth) { depth_ = depth; }

  static const int MaxNesting = 32;

private:
  friend void findBedMapValue(const void*, int, const char*, const uint8_t**, int*);

  BedPtr readComposite(uint8_t header);
  BedPtr readVariable(uint8_t header);
  BedPtr readScalar(uint8_t header);
  int64_t used();
  // The bytes still to be read when decoding a buffer, else -1.
  int64_t remaining();

  rdr::MemInStream mem_;
  rdr::InStream* in_;
  bool ownBuffer_;
  std::vector<plat::SecureString> strings_;
  int start_;
  int limit_;
  int depth_;
};

// The exact encoded bytes of the value under key in the document in
// [data, data + length): *valueStart points into the caller's buffer.
// A first byte other than E0 throws BedException "BED data not a map"; an
// odd or negative count "BED decode error"; a missing key
// "BED key '<key>' not found"; bytes that end early pass rdr::EndOfStream on.
void findBedMapValue(const void* data, int length, const char* key, const uint8_t** valueStart,
                     int* valueLength);

// An independent deep copy of value (encoded and decoded again).
BedPtr cloneBed(const BedPtr& value);

// The current value of "_MaxBedSize".
int maxBedSize();

}  // namespace hosted
