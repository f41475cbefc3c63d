/*
 * Validates each part of an HTTP/1.1 request head and only then formats it. A method or header
 * name must be a token, a header value may not hold CR, LF or NUL, and a target may not hold
 * blanks or control bytes. Each refusal throws IllegalRequestText with a translated message.
 */
#include "tqcore/base/http/RequestHead.h"

#include <cstring>

#include "tqcore/base/http/HttpMessages.h"
#include "tqcore/base/loc/Localize.h"
#include "tqcore/base/plat/DString.h"

namespace http {

namespace {

// The texts are there before any setter of the user's language is made.
bool registerOnce() {
  registerMessages();
  return true;
}
const bool registered = registerOnce();

const char* translated(const char* key) {
  // Called again on each use, so the texts are registered even when this runs before the static
  // initialiser above.
  registerMessages();
  return loc::translate(key, __FILE__, __LINE__, 0);
}

bool isTokenChar(unsigned char c) {
  // c != 0 is needed because strchr also finds the terminating NUL of its set.
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
         (c != 0 && strchr("!#$%&'*+-.^_`|~", c) != nullptr);
}

}  // namespace

IllegalRequestText::IllegalRequestText(const char* messageKey)
    : plat::Exception(translated(messageKey)) {
  setTypeName("IllegalRequestText");
}

bool isHttpToken(const std::string& text) {
  if (text.empty())
    return false;
  for (char c : text)
    if (!isTokenChar(static_cast<unsigned char>(c)))
      return false;
  return true;
}

void checkRequestMethod(const std::string& method) {
  if (!isHttpToken(method))
    throw IllegalRequestText("http_error_illegal_method");
}

void checkHeaderName(const std::string& name) {
  if (!isHttpToken(name))
    throw IllegalRequestText("http_error_illegal_header_name");
}

void checkHeaderValue(const std::string& value) {
  // The set is built with length 3; from a plain C string the NUL would end it.
  if (value.find_first_of(std::string("\r\n\0", 3)) != std::string::npos)
    throw IllegalRequestText("http_error_illegal_header_value");
}

void checkRequestTarget(const std::string& target) {
  for (char c : target) {
    unsigned char b = static_cast<unsigned char>(c);
    // b <= ' ' catches the space, tab, CR, LF and every other control byte.
    if (b <= ' ' || b == 0x7f)
      throw IllegalRequestText("http_error_illegal_request_target");
  }
}

plat::String formatRequestHead(const std::string& method, const std::string& target,
                               const HeaderMap& headers) {
  checkRequestMethod(method);
  checkRequestTarget(target);
  for (const auto& header : headers) {
    checkHeaderName(header.first);
    checkHeaderValue(header.second);
  }
  plat::DString text("%s %s HTTP/1.1\r\n", method.c_str(), target.c_str());
  for (const auto& header : headers)
    text.appendf("%s: %s\r\n", header.first.c_str(), header.second.c_str());
  text.append("\r\n");
  return plat::String::adopt(text.release());
}

}  // namespace http
