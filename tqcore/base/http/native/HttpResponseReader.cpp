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
      if ((this->*step_)())
        in_->setCheckpoint();
    } catch (rdr::BlockException&) {
      return Wait;
    }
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

// Copies what the input holds of the remaining bytes, committing each piece
// so that a wait keeps the progress.
void HttpResponseReader::copyBody() {
  while (remaining_ > 0) {
    if (in_->nUnread() == 0)
      in_->check(true, 1);
    int n = in_->nUnread();
    if (int64_t(n) > remaining_)
      n = int(remaining_);
    body_.writeBytes(in_->getPtr(), n);
    in_->setPtr(in_->getPtr() + n);
    remaining_ -= n;
    in_->setCheckpoint();
  }
}

bool HttpResponseReader::stepFixedBody() {
  copyBody();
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
  copyBody();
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
