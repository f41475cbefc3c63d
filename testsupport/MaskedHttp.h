// For the HTTP proxy tests: request and proxy-log texts with the values
// that change from run to run masked, so that tests compare whole texts.
// Include it only from tests that link http (the dates are parsed).
#pragma once

#include <cctype>
#include <cstdint>
#include <string>

#include "tqcore/base/http/HttpDate.h"

namespace testsupport {

// text with the values that change from run to run replaced: a Date that
// is a valid HTTP date by "<date>", a User-Agent of this application by
// "<agent>", the byte counts of a tunnel line by "N".
inline std::string masked(const std::string& text) {
  std::string out;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    end = end == std::string::npos ? text.size() : end + 1;
    std::string line = text.substr(start, end - start);
    start = end;
    size_t cr = line.find_first_of("\r\n");
    std::string value = line.substr(0, cr), tail = line.substr(cr);
    int64_t ticks = 0;
    if (value.compare(0, 6, "Date: ") == 0 && http::tryParseHttpDate(value.c_str() + 6, ticks))
      value = "Date: <date>";
    else if (value.compare(0, 29, "User-Agent: ploxaconnectsetup") == 0)
      value = "User-Agent: <agent>";
    else if (value.compare(0, 7, "TUNNEL ") == 0)
      for (size_t i = value.find(": "); i < value.size(); ++i)
        if (isdigit(static_cast<unsigned char>(value[i]))) {
          size_t j = value.find_first_not_of("0123456789", i);
          value.replace(i, j - i, "N");
        }
    out += value + tail;
  }
  return out;
}

}  // namespace testsupport
