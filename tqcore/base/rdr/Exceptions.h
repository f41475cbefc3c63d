// The exceptions of the byte-stream family. rdr::EndOfStream lives with the
// platform exceptions (plat throws it too); this header brings it along.
#pragma once

#include "tqcore/base/plat/Exception.h"

namespace rdr {

// A read passed the end of a framed message.
class EndOfMsg : public plat::Exception {
public:
  explicit EndOfMsg(const char* text = "End of message") : plat::Exception(text) {
    setTypeName("EndOfMsg");
  }
};

// Misuse of message frames ("FramedOutStream::startMsg: already in msg", ...).
class FrameException : public plat::Exception {
public:
  explicit FrameException(const char* text) : plat::Exception(text) {
    setTypeName("FrameException");
  }
};

// A string or line longer than the caller's limit.
class StringTooLongException : public plat::Exception {
public:
  explicit StringTooLongException(const char* text = "String exceeds maximum length")
      : plat::Exception(text) {
    setTypeName("StringTooLongException");
  }
};

// A waiting read found no data on a non-blocking source; the stream has
// already gone back to its checkpoint. Its type name is empty.
class BlockException : public plat::Exception {
public:
  explicit BlockException(const char* text = "Reading from InStream would block")
      : plat::Exception(text) {}
};

// An in-memory pipe was written after it was closed for writing.
class PipeException : public plat::Exception {
public:
  explicit PipeException(const char* text = "Stream closed for writing") : plat::Exception(text) {
    setTypeName("PipeException");
  }
};

// A bounded output stream has no room.
class OutStreamFull : public plat::Exception {
public:
  explicit OutStreamFull(const char* text = "OutStream full") : plat::Exception(text) {
    setTypeName("OutStreamFull");
  }
};

}  // namespace rdr
