#include "tqcore/base/http/HeaderTokenizer.h"

#include <strings.h>

#include <cstring>

#include "tqcore/base/http/HttpError.h"

namespace http {

namespace {

bool isSeparatorOrControl(unsigned char c) {
  if (c < 32 || c == 127)
    return true;
  return c != 0 && strchr("()<>@,;:\\\"/[]?={} \t", c) != nullptr;
}

bool startsLws(const char* p) {
  return p[0] == '\r' && p[1] == '\n' && (p[2] == ' ' || p[2] == '\t');
}

}  // namespace

bool HeaderTokenizer::next(std::string& token) {
  for (;;) {
    if (p_[0] == '\r' && p_[1] == '\n') {
      if (p_[2] != ' ' && p_[2] != '\t')
        throw HttpParseException("parse error: SP|HT must follow CRLF in LWS");
      p_ += 3;
    } else if (*p_ == ' ' || *p_ == '\t' || *p_ == ',') {
      p_++;
    } else {
      break;
    }
  }
  if (!*p_)
    return false;
  const char* start = p_;
  while (*p_ && !isSeparatorOrControl((unsigned char)*p_))
    p_++;
  char end = *p_;
  if (end == '\r') {
    if (!startsLws(p_))
      throw HttpParseException("CR in field must introduce LWS");
  } else if (end != 0 && end != ' ' && end != '\t' && end != ',') {
    throw HttpParseException("sep/CTRL in token");
  }
  token.assign(start, size_t(p_ - start));
  return true;
}

bool HeaderTokenizer::hasToken(const char* value, const char* word) {
  HeaderTokenizer tokens(value);
  std::string token;
  while (tokens.next(token))
    if (strcasecmp(token.c_str(), word) == 0)
      return true;
  return false;
}

}  // namespace http
