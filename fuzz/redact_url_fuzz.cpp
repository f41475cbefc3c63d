// A URL or URI as every log line writes it (from outside: the browser's
// hand-off, the hosted service's redirects, the configuration). No crash,
// and nothing it carries reaches the log: with every query value, every
// query item without "=", the fragment (and any query inside it) and the
// user information replaced by a marker, the logged text is the same and
// holds no marker. The part before the query keeps no control character
// and, without a user part or control characters, stays as it is; each
// query item is logged as a name of URL characters with "=<redacted>",
// as "<redacted>" or empty.
#include <cstdint>
#include <string>

#include "fuzz/FuzzCheck.h"
#include "tqcore/base/io/RedactUrl.h"

namespace {

const std::string kMarker = "Zq9Mark";

bool isNameChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
         c == '-' || c == '.' || c == '_' || c == '~' || c == '%' || c == '+';
}

// url with what it carries replaced by kMarker: the user information
// between "://" and the last "@" before the next "/", each query value, each
// query item without "=", and the fragment.
std::string hideWhatItCarries(const std::string& url) {
  size_t hash = url.find('#');
  std::string kept = url.substr(0, hash);
  size_t query = kept.find('?');
  std::string out = kept.substr(0, query);
  size_t scheme = out.find("://");
  if (scheme != std::string::npos) {
    size_t host = scheme + 3;
    size_t hostEnd = out.find('/', host);
    size_t at = out.rfind('@', hostEnd == std::string::npos ? std::string::npos : hostEnd);
    if (at != std::string::npos && at >= host) out = out.substr(0, host) + kMarker + out.substr(at);
  }
  if (query != std::string::npos) {
    std::string items = kept.substr(query + 1);
    out += '?';
    size_t pos = 0;
    while (true) {
      size_t amp = items.find('&', pos);
      std::string item = items.substr(pos, amp == std::string::npos ? std::string::npos : amp - pos);
      size_t eq = item.find('=');
      if (eq != std::string::npos)
        out += item.substr(0, eq + 1) + kMarker;
      else if (!item.empty())
        out += kMarker;
      if (amp == std::string::npos) break;
      out += '&';
      pos = amp + 1;
    }
  }
  if (hash != std::string::npos) out += "#" + kMarker + "?t=" + kMarker;
  return out;
}

void checkShape(const std::string& url, const std::string& logged) {
  std::string kept = url.substr(0, url.find('#'));
  std::string prefix = kept.substr(0, kept.find('?'));
  size_t query = logged.find('?');
  std::string loggedPrefix = logged.substr(0, query);
  for (char c : loggedPrefix) FUZZ_CHECK(static_cast<unsigned char>(c) >= 0x20 && c != 0x7f);
  bool plain = prefix.find('@') == std::string::npos;
  for (char c : prefix) plain = plain && static_cast<unsigned char>(c) >= 0x20 && c != 0x7f;
  if (plain) FUZZ_CHECK(loggedPrefix == prefix);
  FUZZ_CHECK((query == std::string::npos) == (kept.find('?') == std::string::npos));
  FUZZ_CHECK(logged.find('#') == std::string::npos);
  if (query == std::string::npos) return;
  const std::string redacted = "<redacted>";
  size_t pos = query + 1;
  while (true) {
    size_t end = logged.find('&', pos);
    std::string item = logged.substr(pos, end == std::string::npos ? std::string::npos : end - pos);
    if (!item.empty() && item != redacted) {
      const std::string marker = "=" + redacted;
      FUZZ_CHECK(item.size() >= marker.size());
      FUZZ_CHECK(item.compare(item.size() - marker.size(), marker.size(), marker) == 0);
      for (size_t i = 0; i + marker.size() < item.size(); i++) FUZZ_CHECK(isNameChar(item[i]));
    }
    if (end == std::string::npos) break;
    pos = end + 1;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 4096) return 0;
  std::string url(reinterpret_cast<const char*>(data), size);
  std::string logged = io::redactUrl(url);
  checkShape(url, logged);

  std::string hidden = hideWhatItCarries(url);
  std::string loggedHidden = io::redactUrl(hidden);
  FUZZ_CHECK(loggedHidden == logged);
  if (url.find(kMarker) == std::string::npos)
    FUZZ_CHECK(loggedHidden.find(kMarker) == std::string::npos);
  return 0;
}
