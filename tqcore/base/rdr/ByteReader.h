// rdr::ByteReader: collects a fixed-length field from a non-blocking input
// stream across several attempts. The caller keeps the reader between
// attempts; each piece gathered moves the stream's checkpoint past it, so a
// later blocked read does not give the piece back.
#pragma once

#include <cstdint>

#include "tqcore/base/plat/NonCopyable.h"
#include "tqcore/base/plat/String.h"

namespace rdr {

class InStream;

class ByteReader : public plat::NonCopyable {
public:
  ByteReader();
  ~ByteReader();

  // Binds the reader to stream for len bytes and sets the stream's
  // checkpoint. Already bound (a resumed attempt): len must be the same,
  // else plat::Exception "ByteReader::init: bad len". buffer (len bytes, not
  // owned) is used when given; otherwise one is allocated when needed.
  void init(InStream* stream, int len, uint8_t* buffer = nullptr, bool copyAlways = false);
  bool isBound() const { return in != nullptr; }

  // The len bytes once all are there (*lenOut = len), else null. Straight
  // from the stream's buffer when nothing was gathered yet, copyAlways is
  // off and all len bytes are buffered; otherwise gathered piecewise.
  const uint8_t* read(bool wait, int* lenOut = nullptr);
  // As many whole items of len bytes as the stream buffers (*nItems reduced
  // to that count) when possible, else one item through read.
  const uint8_t* readItems(bool wait, int* nItems);
  // Discards the len bytes, keeping count across calls; true when done.
  bool skip(bool wait);
  // A U32 length (read once; above maxLen: rdr::StringTooLongException),
  // then that many bytes as by read; true when the string is complete. The
  // buffer grows as the bytes arrive, never to the announced length at once.
  bool readString(plat::String& out, uint32_t maxLen, bool wait);

  // Unbinds, frees an owned buffer and clears the counts.
  void reset();

private:
  // Gathers up to want bytes into buf; true when all are there.
  bool gather(bool wait, int want);
  // Makes an owned buffer hold at least need of the want bytes, keeping
  // the got bytes gathered so far; a caller's buffer is used as it is.
  void ensureRoom(int need, int want);

  InStream* in;
  uint8_t* buf;
  bool ownsBuf;
  int cap;  // size of an owned buffer
  int len;
  int got;
  bool copyAlways;
  bool haveStrLen;
  uint32_t strLen;
};

}  // namespace rdr
