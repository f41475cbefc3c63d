// http::HeaderMap: the header map of requests and responses, an ordered map
// from header name to value whose names compare ignoring ASCII case (in
// strcasecmp order), so that "content-length" finds "Content-Length" and
// request headers are written in that order.
#pragma once

#include <strings.h>

#include <map>
#include <string>

namespace http {

struct HeaderNameLess {
  bool operator()(const std::string& a, const std::string& b) const {
    return strcasecmp(a.c_str(), b.c_str()) < 0;
  }
};

typedef std::map<std::string, std::string, HeaderNameLess> HeaderMap;

}  // namespace http
