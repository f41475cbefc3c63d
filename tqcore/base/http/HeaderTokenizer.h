// http::HeaderTokenizer walks the tokens of a comma-separated header value
// ("keep-alive, Close"), as the request engine does to find "close" in
// "Connection". Callers compare the tokens ignoring case.
#pragma once

#include <string>

namespace http {

class HeaderTokenizer {
public:
  // value is not copied and must outlive the tokenizer; null is empty.
  explicit HeaderTokenizer(const char* value) : p_(value ? value : "") {}

  // The next token into token; false at the end. Blanks, tabs, commas and
  // line breaks followed by a blank or tab separate tokens. Throws
  // http::HttpParseException "parse error: SP|HT must follow CRLF in LWS"
  // for a line break not followed by a blank or tab, "CR in field must
  // introduce LWS" for such a line break ending a token, and "sep/CTRL in
  // token" for a token ended by another separator or control character.
  //   "a, b\tc" gives "a", "b", "c"; "a;q=1" throws "sep/CTRL in token".
  bool next(std::string& token);

  // Whether value holds the token word (ignoring case); throws as next.
  static bool hasToken(const char* value, const char* word);

private:
  const char* p_;
};

}  // namespace http
