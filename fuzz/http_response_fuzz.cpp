// One HTTP/1.1 response as a server sends it, arriving in pieces: the
// status line and headers, the tokens of every header value, then a body of
// declared length or in chunked encoding with trailers. The first input
// byte picks the piece size: small, or above the input buffer's size, so
// that bodies also arrive straight into their block. No crash; a completed body never passes the
// maximum, and a body of declared length has exactly that length.
// fuzz-link: http
#include <cstdint>
#include <string>

#include "fuzz/FuzzCheck.h"
#include "testsupport/PieceInStream.h"
#include "tqcore/base/http/HeaderTokenizer.h"
#include "tqcore/base/http/native/HttpResponseReader.h"
#include "tqcore/base/plat/Exception.h"

namespace {

const int MaxBody = 4096;

void tokenizeHeaders(const http::HeaderMap& headers) {
  for (const auto& header : headers) {
    http::HeaderTokenizer tokens(header.second.c_str());
    std::string token;
    try {
      while (tokens.next(token)) FUZZ_CHECK(!token.empty());
    } catch (const plat::Exception&) {
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > 65536) return 0;
  size_t pieceSize = size_t(data[0] % 16 + 1) * ((data[0] & 0x40) ? 211 : 1);
  bool head = data[0] & 0x80;
  std::string text(reinterpret_cast<const char*>(data + 1), size - 1);

  testsupport::PieceInStream in(1024);
  http::HttpResponseReader reader;
  reader.setInStream(&in);
  reader.setMaxBodySize(MaxBody);
  size_t fed = 0;
  bool finished = false;
  try {
    for (;;) {
      http::HttpResponseReader::Result r = reader.run();
      if (r == http::HttpResponseReader::HeadersRead) {
        tokenizeHeaders(reader.response().headers());
        reader.startBody(head);
        continue;
      }
      if (r == http::HttpResponseReader::Complete) break;
      if (fed < text.size()) {
        in.add(text.substr(fed, pieceSize));
        fed += pieceSize;
      } else if (!finished) {
        // The server closes: the reader meets the end of the stream.
        in.finish();
        finished = true;
      } else {
        return 0;
      }
    }
  } catch (const plat::Exception&) {
    return 0;
  }
  FUZZ_CHECK(reader.isComplete());
  FUZZ_CHECK(reader.received() <= MaxBody);
  if (reader.declaredLength() >= 0) FUZZ_CHECK(reader.received() == reader.declaredLength());
  return 0;
}
