// http::HttpHeaderParser reads one HTTP/1.1 header block (a first line,
// then header lines up to an empty line) from an rdr::InStream whose bytes
// may arrive in pieces: it sets the stream's checkpoint after every line, so
// a read that runs out of input (rdr::BlockException) is simply repeated
// when more has come. The request engine reads responses with
// http::HttpResponseHeaderParser; http::HttpRequestHeaderParser reads the
// first line of a request. The free functions at the end read the values
// that both the request engine and the CONNECT proxy client take from a
// header block (a trimmed value, "Content-Length", a chunk size).
#pragma once

#include <cstdint>
#include <string>

#include "tqcore/base/http/HttpHeaders.h"
#include "tqcore/base/plat/DString.h"

namespace rdr {
class InStream;
}

namespace http {

class HttpHeaderParser {
public:
  // A block has at most this many lines (first line included) ...
  static const int MaxLines = 500;
  // ... of at most this many bytes.
  static const int MaxLineLength = 8192;

  // in is not owned; it may be given later with setInStream.
  explicit HttpHeaderParser(rdr::InStream* in = nullptr);
  virtual ~HttpHeaderParser() {}
  HttpHeaderParser(const HttpHeaderParser&) = delete;
  HttpHeaderParser& operator=(const HttpHeaderParser&) = delete;

  void setInStream(rdr::InStream* in) { in_ = in; }

  // Reads until the empty line that ends the block; throws
  // rdr::BlockException when the input runs out (call again with more) and
  // http::HttpParseException for a malformed block: "Bad first line",
  // "Line exceeds maximum length", "Line has embedded nul", "No colon in
  // header", "Unsupported 'obs-fold' header", "Too many headers". Called
  // again after a block, it reads a further block of header lines into the
  // same map (the trailers of a chunked body), counting towards the same
  // limit.
  void readHeaders();

  // The value of a header (name ignoring case) or null. A header that came
  // twice holds "later,earlier".
  const char* getHeader(const char* name) const;
  // Sets or replaces one header.
  void setHeader(const char* name, const char* value);
  const HeaderMap& headers() const { return headers_; }
  int lineCount() const { return lineCount_; }

protected:
  // Parses the first line; false refuses it.
  virtual bool parseFirstLine(const char* line) = 0;

private:
  bool readLine();
  void addHeaderLine(const char* line);

  rdr::InStream* in_;
  plat::DString line_;
  int lineCount_ = 0;
  HeaderMap headers_;
};

// "version status reason": version non-empty, status a decimal number in
// 100..999 followed by a blank; the reason may be empty and is dropped.
//   "HTTP/1.1 204 " is accepted; "HTTP/1.1 204" and "HTTP/1.1 20x OK" are not.
class HttpResponseHeaderParser : public HttpHeaderParser {
public:
  explicit HttpResponseHeaderParser(rdr::InStream* in = nullptr) : HttpHeaderParser(in) {}

  // At most 9 characters of the version; "" before the first line.
  const char* version() const { return version_; }
  // -1 before the first line.
  int status() const { return status_; }

protected:
  bool parseFirstLine(const char* line) override;

private:
  char version_[10] = {0};
  int status_ = -1;
};

// "method target version", split at single blanks; each part is cut to its
// field (15, 511 and 9 bytes, never inside a UTF-8 sequence).
class HttpRequestHeaderParser : public HttpHeaderParser {
public:
  explicit HttpRequestHeaderParser(rdr::InStream* in = nullptr) : HttpHeaderParser(in) {}

  const char* method() const { return method_; }
  const char* target() const { return target_; }
  const char* version() const { return version_; }

protected:
  bool parseFirstLine(const char* line) override;

private:
  char method_[16] = {0};
  char target_[512] = {0};
  char version_[10] = {0};
};

// value without the blanks, tabs and line ends around it.
std::string trimmedHeaderValue(const char* value);

// text as a whole number of base 10 or 16 (digits of either case), every
// character a digit and the value at most max; -1 otherwise, "" included.
//   parseWholeNumber("1aF", 16, 1000) gives 431; "+1" and "1 2" give -1.
int64_t parseWholeNumber(const char* text, int base, int max);

// A "Content-Length" value: a decimal number of at most max once the blanks
// and line ends around it are dropped; -1 otherwise.
//   parseContentLength(" 12\r\n", 100) gives 12; "-1", "4x" and "" give -1.
int64_t parseContentLength(const char* value, int max);

}  // namespace http
