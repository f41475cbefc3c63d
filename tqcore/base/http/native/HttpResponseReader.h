// http::HttpResponseReader: the incremental reader of one HTTP/1.1 response
// behind the request engine. It reads the header block, then (once the
// holder has accepted the status) a body of declared length or in chunked
// encoding into memory, up to a maximum size, from an rdr::InStream whose
// bytes arrive in pieces. Each unit of the response (header block, chunk
// size line, piece of body, chunk end, trailers) is a step; a step that
// runs out of input is repeated from the stream's checkpoint when more has
// arrived, and finished units are committed, so no byte is read twice.
#pragma once

#include <cstdint>

#include "tqcore/base/http/HttpHeaderParser.h"
#include "tqcore/base/rdr/MemOutStream.h"

namespace rdr {
class InStream;
}

namespace http {

class HttpResponseReader {
public:
  // The default largest body.
  static const int DefaultMaxBodySize = 1048576;

  enum Result {
    Wait,         // the input ran out; call run again when more has come
    HeadersRead,  // the status and headers are there: call startBody
    Complete,     // the response is complete
  };

  HttpResponseReader();
  HttpResponseReader(const HttpResponseReader&) = delete;
  HttpResponseReader& operator=(const HttpResponseReader&) = delete;

  // in is not owned.
  void setInStream(rdr::InStream* in);
  // The largest accepted body; the body stream's limit becomes the larger
  // of this and the bytes received so far.
  void setMaxBodySize(int bytes);

  // Runs the steps until the input runs out, the headers have been read or
  // the response is complete. A refused response throws plat::Exception:
  // the header parser's errors, "Unsupported Transfer-Encoding: %s",
  // "Unsupported response: no length", "Maximum body size of %d bytes
  // exceeded", "Chunk size too long", "Chunk size has embedded nul",
  // "Unsupported chunk size", "Invalid chunked encoding"; the end of the
  // input before the end of the response passes out of the stream
  // (rdr::EndOfStream). After a throw the reader must not be run again.
  Result run();

  // After HeadersRead: chooses how the body is read. No body for 1xx, 204
  // and 304 and for a response to "HEAD"; else "Transfer-Encoding" (only
  // "chunked", in any case and with blanks around it) wins over
  // "Content-Length" (a decimal number 0..2147483647); with neither, the
  // body would end with the connection, which is refused. Throws as run.
  void startBody(bool headRequest);

  const HttpResponseHeaderParser& response() const { return parser_; }
  HttpResponseHeaderParser& response() { return parser_; }
  // The body bytes received so far.
  int received() { return body_.length(); }
  // The declared length, -1 for chunked or no body.
  int declaredLength() const { return declared_; }
  rdr::MemOutStream& body() { return body_; }
  bool isComplete() const { return complete_; }

private:
  // Runs one unit; false when the input ran out (the step runs again when
  // more has come). A step may also wait by letting rdr::BlockException out.
  typedef bool (HttpResponseReader::*Step)();

  bool stepHeaders();
  bool stepFixedBody();
  bool stepChunkSize();
  bool stepChunkData();
  bool stepTrailers();
  void checkSize();
  bool copyBody();

  rdr::InStream* in_ = nullptr;
  HttpResponseHeaderParser parser_;
  rdr::MemOutStream body_;
  int maxBodySize_ = DefaultMaxBodySize;
  int64_t remaining_ = -1;
  int declared_ = -1;
  Step step_;
  bool headersRead_ = false;
  bool complete_ = false;
  plat::DString line_;
};

}  // namespace http
