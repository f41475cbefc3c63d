/*
 * Reads one HTTP header block from an rdr::InStream, one line at a time. The first line goes to
 * the virtual parseFirstLine, and each later line goes into a header map. After every complete
 * line the stream's checkpoint is set, so a read that runs out of input is retried from the last
 * whole line. lineCount_ carries progress across calls, so the first line is parsed only once. The
 * response and request subclasses split their first lines, and the free functions trim values and
 * parse bounded numbers.
 */
#include "tqcore/base/http/HttpHeaderParser.h"

#include <cstring>
#include <string>

#include "tqcore/base/http/HttpError.h"
#include "tqcore/base/plat/StrUtil.h"
#include "tqcore/base/rdr/InStream.h"

namespace http {

HttpHeaderParser::HttpHeaderParser(rdr::InStream* in) : in_(in) {
  line_.reserve(1024);
}

// One line into line_; false for the empty line.
bool HttpHeaderParser::readLine() {
  bool sawNul = false;
  try {
    // Length and nul errors from the stream become parse exceptions with fixed texts.
    in_->readLine(line_, MaxLineLength, &sawNul);
  } catch (rdr::StringTooLongException&) {
    throw HttpParseException("Line exceeds maximum length");
  }
  if (sawNul)
    throw HttpParseException("Line has embedded nul");
  return !line_.empty();
}

void HttpHeaderParser::readHeaders() {
  if (lineCount_ == 0) {
    // The result is ignored, so an empty first line reaches parseFirstLine as "" and is refused
    // there.
    readLine();
    if (!parseFirstLine(line_.str()))
      throw HttpParseException("Bad first line");
    // The checkpoint and lineCount_ together mark the first line as done; a retry after a block
    // starts at the header lines.
    in_->setCheckpoint();
    lineCount_ = 1;
  }
  for (;;) {
    if (!readLine()) {
      in_->setCheckpoint();
      return;
    }
    addHeaderLine(line_.str());
    in_->setCheckpoint();
    // The count is checked after the line is added: it is 1 after the first line, and the 500th
    // header line finds 500 and throws, so at most 499 header lines are taken.
    if (lineCount_++ >= MaxLines)
      throw HttpParseException("Too many headers");
  }
}

void HttpHeaderParser::addHeaderLine(const char* line) {
  // The first colon splits the line, so "Host: h:80" gives the name "Host" and the value "h:80".
  const char* colon = strchr(line, ':');
  if (!colon)
    throw HttpParseException("No colon in header");
  // Checked only after a colon is found, so a folded "\tx" without a colon fails as "No colon in
  // header".
  if (line[0] == ' ' || line[0] == '\t')
    throw HttpParseException("Unsupported 'obs-fold' header");
  std::string name(line, size_t(colon - line));
  const char* value = colon + 1;
  // Only leading blanks and tabs go; trailing ones stay in the value.
  while (*value == ' ' || *value == '\t')
    value++;
  // The map matches names regardless of case, so "x-a" joins an earlier "X-A".
  auto it = headers_.find(name);
  if (it == headers_.end()) {
    headers_.emplace(std::move(name), value);
  } else {
    // The later line first: "later,earlier".
    it->second = std::string(value) + "," + it->second;
  }
}

const char* HttpHeaderParser::getHeader(const char* name) const {
  auto it = headers_.find(name);
  return it == headers_.end() ? nullptr : it->second.c_str();
}

void HttpHeaderParser::setHeader(const char* name, const char* value) {
  // Unlike addHeaderLine, this replaces the value and does not join it.
  headers_[name] = value;
}

namespace {

// The next part of line up to a single blank, and whether a blank ended it.
const char* cutAtBlank(const char* p, std::string& part, bool& blank) {
  // Only a single blank separates parts; two blanks in a row yield an empty part.
  const char* e = strchr(p, ' ');
  blank = e != nullptr;
  if (!e)
    e = p + strlen(p);
  part.assign(p, size_t(e - p));
  return blank ? e + 1 : e;
}

}  // namespace

bool HttpResponseHeaderParser::parseFirstLine(const char* line) {
  std::string version, status;
  bool blank = false;
  const char* p = cutAtBlank(line, version, blank);
  // " 200 OK" gives an empty version and is refused.
  if (version.empty() || !blank)
    return false;
  cutAtBlank(p, status, blank);
  // The status must end in a blank, so "HTTP/1.1 200" is refused, and a double blank leaves the
  // status empty.
  if (!blank || status.empty() || status.size() > 3)
    return false;
  for (char c : status)
    if (c < '0' || c > '9')
      return false;
  // Three digits at most, so atoi cannot overflow; "099" becomes 99 and is refused below.
  int code = atoi(status.c_str());
  if (code < 100)
    return false;
  version_[0] = 0;
  plat::strAppend(version_, sizeof version_, version.c_str());
  status_ = code;
  return true;
}

bool HttpRequestHeaderParser::parseFirstLine(const char* line) {
  std::string method, target, version;
  bool blank = false;
  const char* p = cutAtBlank(line, method, blank);
  // The method and the target must each end in a blank; the version may be empty, and anything
  // after its next blank is dropped.
  if (!blank)
    return false;
  p = cutAtBlank(p, target, blank);
  if (!blank)
    return false;
  cutAtBlank(p, version, blank);
  // The fields are cleared before appending, so each one holds only this line's part.
  method_[0] = target_[0] = version_[0] = 0;
  plat::strAppend(method_, sizeof method_, method.c_str());
  plat::strAppend(target_, sizeof target_, target.c_str());
  plat::strAppend(version_, sizeof version_, version.c_str());
  return true;
}

std::string trimmedHeaderValue(const char* value) {
  std::string s(value);
  plat::strTrimRight(&s[0]);
  plat::strTrimLeft(&s[0]);
  // The length is reset from the nul the trims leave, so size() matches the trimmed text.
  s.resize(strlen(s.c_str()));
  return s;
}

int64_t parseWholeNumber(const char* text, int base, int max) {
  if (!*text)
    return -1;
  int64_t v = 0;
  for (const char* p = text; *p; p++) {
    int d;
    if (*p >= '0' && *p <= '9')
      d = *p - '0';
    else if (base == 16 && *p >= 'a' && *p <= 'f')
      d = *p - 'a' + 10;
    else if (base == 16 && *p >= 'A' && *p <= 'F')
      d = *p - 'A' + 10;
    else
      return -1;
    // v is at most max (an int) here, so this cannot overflow.
    v = v * base + d;
    // The bound is checked after each digit: "101" with max 100 fails on its last digit, and
    // "2147483648" with INT_MAX fails the same way.
    if (v > max)
      return -1;
  }
  return v;
}

int64_t parseContentLength(const char* value, int max) {
  return parseWholeNumber(trimmedHeaderValue(value).c_str(), 10, max);
}

}  // namespace http
