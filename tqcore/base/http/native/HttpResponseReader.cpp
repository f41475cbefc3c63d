#include "tqcore/base/http/native/HttpResponseReader.h"

#include <strings.h>

#include <climits>
#include <string>

#include "tqcore/base/plat/Exception.h"
#include "tqcore/base/plat/StrUtil.h"
#include "tqcore/base/rdr/InStream.h"

namespace http {

namespace {

const int MaxChunkSizeLine = 124;

}  // namespace

HttpResponseReader::HttpResponseReader() : body_(-1, DefaultMaxBodySize) {
  step_ = &HttpResponseReader::stepHeaders;
}

void HttpResponseReader::setInStream(rdr::InStream* in) {
  in_ = in;
  parser_.setInStream(in);
}

void HttpResponseReader::setMaxBodySize(int bytes) {
  maxBodySize_ = bytes;
  body_.setMaxSize(bytes > received() ? bytes : received());
}

HttpResponseReader::Result HttpResponseReader::run() {
  while (step_) {
    try {
      if (!(this->*step_)())
        return Wait;
    } catch (rdr::BlockException&) {
      return Wait;
    }
    in_->setCheckpoint();
    if (headersRead_ && step_ == &HttpResponseReader::stepHeaders) {
      step_ = nullptr;
      return HeadersRead;
    }
  }
  complete_ = true;
  return Complete;
}

bool HttpResponseReader::stepHeaders() {
  parser_.readHeaders();
  if (strcasecmp(parser_.version(), "HTTP/1.1") != 0)
    parser_.setHeader("Connection", "close");
  headersRead_ = true;
  return true;
}

void HttpResponseReader::startBody(bool headRequest) {
  int status = parser_.status();
  if ((status >= 100 && status <= 199) || status == 204 || status == 304 || headRequest) {
    step_ = nullptr;
    return;
  }
  if (const char* coding = parser_.getHeader("Transfer-Encoding")) {
    std::string value = trimmedHeaderValue(coding);
    if (strcasecmp(value.c_str(), "chunked") != 0)
      throw plat::ExceptionFmt("Unsupported Transfer-Encoding: %s", coding);
    step_ = &HttpResponseReader::stepChunkSize;
    return;
  }
  const char* length = parser_.getHeader("Content-Length");
  int64_t declared = length ? parseContentLength(length, INT_MAX) : -1;
  if (declared < 0)
    throw plat::Exception("Unsupported response: no length");
  declared_ = int(declared);
  remaining_ = declared;
  checkSize();
  step_ = &HttpResponseReader::stepFixedBody;
}

// Before any body byte of a unit is stored: the unit must fit, and the body
// stream grows for it at once. A declared body is reserved exactly, so that
// it is read into one block of its size; a chunk that does not fit grows the
// stream by doubling (realloc, which moves a large block without copying).
void HttpResponseReader::checkSize() {
  int64_t total = remaining_ + int64_t(received());
  if (total > int64_t(maxBodySize_))
    throw plat::ExceptionFmt("Maximum body size of %d bytes exceeded", maxBodySize_);
  if (remaining_ <= 0 || remaining_ <= body_.getEnd() - body_.getPtr())
    return;
  if (declared_ >= 0)
    body_.reserve(int(total));
  else
    body_.overrun(1, int(remaining_));
}

// Moves the remaining bytes of the unit into the body block, which
// checkSize has grown for them: straight from the connection where the
// input stream can (rdr::InStream::readSome), each piece committed so that
// a wait keeps the progress. False when the input ran out first: the body's
// bytes arrive in many pieces, and waiting for the next must not cost an
// exception each time.
bool HttpResponseReader::copyBody() {
  while (remaining_ > 0) {
    int room = int(body_.getEnd() - body_.getPtr());
    // A maximum lowered in the middle of the body: the stream refuses.
    if (room < 1)
      room = body_.overrun(1, 1);
    int want = int64_t(room) < remaining_ ? room : int(remaining_);
    int n = in_->readSome(body_.getPtr(), want, false);
    if (n == 0)
      return false;
    body_.setPtr(body_.getPtr() + n);
    remaining_ -= n;
    in_->setCheckpoint();
  }
  return true;
}

bool HttpResponseReader::stepFixedBody() {
  if (!copyBody())
    return false;
  step_ = nullptr;
  return true;
}

bool HttpResponseReader::stepChunkSize() {
  bool sawNul = false;
  try {
    in_->readLine(line_, MaxChunkSizeLine, &sawNul);
  } catch (rdr::StringTooLongException&) {
    throw plat::Exception("Chunk size too long");
  }
  if (sawNul)
    throw plat::Exception("Chunk size has embedded nul");
  int64_t size = parseWholeNumber(line_.str(), 16, INT_MAX);
  if (size < 0)
    throw plat::Exception("Unsupported chunk size");
  remaining_ = size;
  checkSize();
  step_ = size != 0 ? &HttpResponseReader::stepChunkData : &HttpResponseReader::stepTrailers;
  return true;
}

bool HttpResponseReader::stepChunkData() {
  if (!copyBody())
    return false;
  uint8_t crlf[2];
  const uint8_t* p = in_->readBytes(crlf, 2);
  if (p[0] != '\r' || p[1] != '\n')
    throw plat::Exception("Invalid chunked encoding");
  step_ = &HttpResponseReader::stepChunkSize;
  return true;
}

bool HttpResponseReader::stepTrailers() {
  parser_.readHeaders();
  step_ = nullptr;
  return true;
}

}  // namespace http
