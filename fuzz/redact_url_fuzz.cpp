// The URL of an open-URL event (from outside: the browser hands it over) as
// the application logs it. No crash; the part before the query keeps no
// control character and, without a user part or control characters, stays
// as it is; the fragment goes, and every query item becomes a name of URL
// characters with the value "<redacted>", so no value reaches the log.
// fuzz-link: ui
#include <cstdint>
#include <string>

#include "fuzz/FuzzCheck.h"
#include "tqcore/uilibs/ui/RedactUrl.h"

namespace {

bool isNameChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
         c == '-' || c == '.' || c == '_' || c == '~' || c == '%' || c == '+';
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 4096) return 0;
  std::string url(reinterpret_cast<const char*>(data), size);
  std::string logged = ui::redactUrl(url);

  std::string kept = url.substr(0, url.find('#'));
  std::string prefix = kept.substr(0, kept.find('?'));
  size_t query = logged.find('?');
  std::string loggedPrefix = logged.substr(0, query);
  for (char c : loggedPrefix) FUZZ_CHECK(static_cast<unsigned char>(c) >= 0x20 && c != 0x7f);
  bool plain = prefix.find('@') == std::string::npos;
  for (char c : prefix) plain = plain && static_cast<unsigned char>(c) >= 0x20 && c != 0x7f;
  if (plain) FUZZ_CHECK(loggedPrefix == prefix);
  FUZZ_CHECK((query == std::string::npos) == (kept.find('?') == std::string::npos));
  if (query == std::string::npos) return 0;
  const std::string marker = "=<redacted>";
  size_t pos = query + 1;
  while (true) {
    size_t end = logged.find('&', pos);
    std::string item = logged.substr(pos, end == std::string::npos ? std::string::npos : end - pos);
    FUZZ_CHECK(item.size() >= marker.size());
    FUZZ_CHECK(item.compare(item.size() - marker.size(), marker.size(), marker) == 0);
    for (size_t i = 0; i + marker.size() < item.size(); i++) FUZZ_CHECK(isNameChar(item[i]));
    if (end == std::string::npos) break;
    pos = end + 1;
  }
  return 0;
}
