// The head of an HTTP/1.1 request (its request line and header block),
// checked before it is built: a method or header name that is not a token,
// a header value holding CR, LF or NUL, or a request target holding a
// control byte or a blank is refused, so that no text handed in can end a
// line early or start a second request. The request engine and the CONNECT
// connector send nothing these checks refuse.
#pragma once

#include <string>

#include "tqcore/base/http/HttpHeaders.h"
#include "tqcore/base/plat/Exception.h"
#include "tqcore/base/plat/String.h"

namespace http {

// A request text refused by the checks below. The message is the
// translated text of one of "http_error_illegal_method" ("Illegal character
// in request method"), "http_error_illegal_header_name" ("Illegal character
// in header name"), "http_error_illegal_header_value" ("Illegal character in
// header value") and "http_error_illegal_request_target" ("Illegal character
// in request target"); the type name is "IllegalRequestText".
class IllegalRequestText : public plat::Exception {
public:
  explicit IllegalRequestText(const char* messageKey);
};

// True for a token of RFC 9110: one or more letters, digits and
// "!#$%&'*+-.^_`|~". "GET" and "X-Test" are tokens; "", "a b" and "a:" not.
bool isHttpToken(const std::string& text);

// Each throws IllegalRequestText when its text is refused.
// The method must be a token.
void checkRequestMethod(const std::string& method);
// The header name must be a token.
void checkHeaderName(const std::string& name);
// The header value must hold no CR, LF or NUL (other bytes pass as given).
void checkHeaderValue(const std::string& value);
// The target must hold no byte below 0x21 and no DEL; bytes from 0x80 up
// pass. "/a?b=c" passes, "/a b" does not.
void checkRequestTarget(const std::string& target);

// "<method> <target> HTTP/1.1\r\n", "<name>: <value>\r\n" for each header in
// map order, then "\r\n". Every part is checked first: the first refused one
// throws IllegalRequestText and nothing is built.
plat::String formatRequestHead(const std::string& method, const std::string& target,
                               const HeaderMap& headers);

}  // namespace http
