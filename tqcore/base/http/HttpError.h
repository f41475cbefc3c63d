// The exceptions of HTTP text handling and the reason phrases of status
// codes. http::HttpError carries a status that the holder of a request
// refused; http::HttpParseException is a malformed header block or value.
#pragma once

#include "tqcore/base/plat/Exception.h"

namespace http {

// Type name "HttpParse"; the message is one of the fixed texts of the
// header parser and the tokenizer ("Bad first line", "No colon in header").
class HttpParseException : public plat::Exception {
public:
  explicit HttpParseException(const char* text);
};

// "HTTP status %d (%s)" with the status and its reason phrase; type name
// "HttpStatus%d". HttpError(404) reads "HTTP status 404 (Not Found)".
class HttpError : public plat::Exception {
public:
  explicit HttpError(int status);
  int status() const { return status_; }

private:
  int status_;
};

// The reason phrase of a status code: those of HTTP/1.1 (RFC 2616) plus
// 308, 428, 429 and 431; "Unknown Error" for any other code (306 and 418
// included).
const char* httpStatusText(int status);

}  // namespace http
