// URIs and query strings of any text: no crash; a query that parses is
// built again into a path and query that parses back to the same map; and
// escaping any valid UTF-8 text unescapes to the same text.
#include <cstdint>
#include <cstring>
#include <string>

#include "fuzz/FuzzCheck.h"
#include "tqcore/base/io/EndpointName.h"
#include "tqcore/base/io/EndpointUri.h"
#include "tqcore/base/plat/Utf8.h"

namespace {

void checkQuery(const char* query, bool plusAsSpace) {
  io::UriQueryMap map;
  try {
    map = io::parseUriQuery(query, plusAsSpace);
  } catch (const io::EndpointInvalid&) {
    return;
  }
  // A name that unescapes to nothing (say "%00") cannot be written back.
  for (const auto& item : map)
    if (item.first.empty()) return;
  plat::String built = io::makeUriPathQuery("p", map);
  const char* q = strchr(built.str(), '?');
  FUZZ_CHECK(map.empty() == (q == nullptr));
  if (!q) return;
  io::UriQueryMap again = io::parseUriQuery(q + 1, false);
  FUZZ_CHECK(again.size() == map.size());
  for (const auto& item : map) {
    auto found = again.find(item.first);
    FUZZ_CHECK(found != again.end());
    FUZZ_CHECK(strcmp(found->second.str(), item.second.str()) == 0);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  io::EndpointUri uri;
  try {
    uri.parse(text.c_str());
    checkQuery(uri.query.get(), true);
  } catch (const io::EndpointInvalid&) {
  }
  checkQuery(text.c_str(), false);

  plat::String valid = plat::makeValidUtf8(text.c_str());
  plat::String escaped = io::uriEscape(valid.str(), true);
  FUZZ_CHECK(strcmp(io::uriUnescape(escaped.str(), false).str(), valid.str()) == 0);
  return 0;
}
