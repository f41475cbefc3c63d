// hosted::BedText: the readable text form of BED values, for logging the
// bodies exchanged with the hosted service. Nothing parses it back. A map
// with the key n and the integer 5 reads
//   {
//     "n" 5
//   }
// Bytes that are not a BED document give "<not BED-encoded data: <why>>".
#pragma once

#include "libs/hosted/BedValue.h"
#include "tqcore/base/plat/String.h"

namespace hosted {

class BedText {
public:
  // The text of the document in the length bytes at data, read with
  // contentType (null: not checked); any plat::Exception of the decoding
  // gives the failure text instead.
  BedText(const void* data, int length, const char* contentType);
  // The text of value; exceptions pass on.
  explicit BedText(const BedValue& value);

  const char* str() const { return text_.str(); }

  // The document text as above with the nesting count starting at depth
  // (for documents shown inside values of another one).
  static plat::String documentText(const void* data, int length, const char* contentType, int depth);

private:
  plat::String text_;
};

}  // namespace hosted
