// A URL or URI as every log line writes it (from outside: the browser's
// hand-off, the hosted service's redirects, the configuration). The input
// is taken twice. As it is: no crash, the logged text holds no control
// character, and redacting it again changes nothing. And as the pieces of
// an address built from it: a user name, a password (which may begin with
// "//"), query items and a fragment, the secret ones made of characters
// that include "/", "?", "#", "@", "%", "=", "&", ";" and control bytes and
// marked by a letter nothing else uses, between a scheme, host, path and
// query names of their own. Items are separated by "&" or ";"; a value may
// stand alone, end in "=" padding or hold a raw separator. The logged text
// holds no marked character, except where the grammar itself reads marked
// characters as a name (an item that begins inside a value and is one name
// and one value) or as the scheme (a user name like one before a password
// that begins with "//"); and an address with no "@" keeps where it leads.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz/FuzzCheck.h"
#include "tqcore/base/io/RedactUrl.h"

namespace {

// Marks the characters of what must not be logged; no other piece holds it.
const char kMark = 'Z';

const char kSecretList[] = "/?#@%&=:;.+ xy\n\r\t\0\x01\v\f\x1b\x7f";
const std::string kSecretChars(kSecretList, sizeof kSecretList - 1);
const std::string kHostChars = "abcdefghij0123456789.-:[]";
const std::string kPathChars = "abc/.-_~%@";
const std::string kNameChars = "abcd-._~%+; ";

// A piece of the address, its bytes mapped into chars. A marked piece
// starts with kMark, and each byte's low seven bits choose its character,
// followed by kMark unless the high bit is set: so runs such as "//", "=="
// or "&x=" appear whole.
std::string piece(const std::string& raw, const std::string& chars, bool marked) {
  std::string out = marked ? std::string(1, kMark) : std::string();
  for (char c : raw) {
    unsigned char u = static_cast<unsigned char>(c);
    out += chars[(marked ? u & 0x7f : u) % chars.size()];
    if (marked && !(u & 0x80)) out += kMark;
  }
  return out;
}

struct Address {
  std::string url;
  // Scheme, host and path, when nothing is hidden before them: no user
  // part, and no authority that may be a broken-off user part (one with
  // ":" or a bracket, which only a host and port may hold).
  std::string whereItLeads;
  size_t query = std::string::npos;  // where the query's "?" is
  std::vector<bool> inValue;         // per character of url: in a query value
};

// Pieces are separated by 0xFF: user, password, host, path, then query
// names and values by turns; the first byte chooses the shape, the first
// byte of each value the item's form.
Address build(const uint8_t* data, size_t size) {
  static const char* const kSchemes[] = {"https://", "//", "", "ploxa:", "https:/", "x+y.z://"};
  Address address;
  if (size == 0) return address;
  uint8_t shape = data[0];
  std::vector<std::string> raws = fuzzPiecesAfterShape(data, size, 4);
  std::string& url = address.url;
  url = kSchemes[shape % 6];
  bool user = (shape & 0x08) != 0, password = (shape & 0x10) != 0, fragment = (shape & 0x20) != 0;
  if (user) url += piece(raws[0], kSecretChars, true);
  if (password) url += std::string(":") + ((shape & 0x80) ? "//" : "") + piece(raws[1], kSecretChars, true);
  if (user || password) url += "@";
  std::string leads = piece(raws[2], kHostChars, false) + piece(raws[3], kPathChars, false);
  if (!leads.empty() && leads[0] != '/' && (shape & 0x40)) leads = "/" + leads;
  url += leads;
  address.inValue.assign(url.size(), false);
  for (size_t i = 4; i < raws.size(); i += 2) {
    // The form: bit 0 a value alone, bit 1 ";" before the item, bits 2-3
    // the number of "=" that end the value.
    bool hasValue = i + 1 < raws.size();
    uint8_t form = 0;
    std::string value;
    if (hasValue) {
      std::string raw = raws[i + 1];
      if (!raw.empty()) {
        form = static_cast<uint8_t>(raw[0]);
        raw.erase(0, 1);
      }
      value = piece(raw, kSecretChars, true) + std::string((form >> 2) & 3, '=');
    }
    if (i == 4) address.query = url.size();
    url += i == 4 ? "?" : (form & 2) ? ";" : "&";
    if (!hasValue || !(form & 1)) url += piece(raws[i], kNameChars, false);
    if (hasValue && !(form & 1)) url += "=";
    address.inValue.resize(url.size(), false);
    url += value;
    address.inValue.resize(url.size(), true);
  }
  if (fragment) url += "#" + piece(raws.back(), kSecretChars, true);
  address.inValue.resize(url.size(), false);
  // The authority follows a "//" that ends the scheme or starts the
  // address, whether the scheme wrote it or the path's "/" completed it.
  std::string lead = kSchemes[shape % 6] + leads;
  size_t slashes = lead.find("//");
  std::string host;
  if (slashes != std::string::npos && slashes <= strlen(kSchemes[shape % 6]))
    host = lead.substr(slashes + 2, lead.find_first_of("/?#", slashes + 2) - slashes - 2);
  if (url.find('@') == std::string::npos && host.find_first_of(":[]") == std::string::npos)
    address.whereItLeads = lead;
  return address;
}

void checkNoControls(const std::string& logged) {
  for (char c : logged) FUZZ_CHECK(static_cast<unsigned char>(c) >= 0x20 && c != 0x7f);
}

bool isSchemeChar(char c, bool first) {
  bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
  return letter || (!first && ((c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.'));
}

// The length of the "scheme://" the address begins with, 0 without one.
size_t schemeLength(const std::string& url) {
  size_t i = 0;
  while (i < url.size() && isSchemeChar(url[i], i == 0)) i++;
  return i > 0 && url.compare(i, 3, "://") == 0 ? i + 3 : 0;
}

// A query split into its items at "&" and ";", each with its offset.
std::vector<std::pair<size_t, std::string>> items(const std::string& query) {
  std::vector<std::pair<size_t, std::string>> out;
  size_t pos = 0;
  while (true) {
    size_t sep = query.find_first_of("&;", pos);
    out.emplace_back(pos, query.substr(pos, sep == std::string::npos ? sep : sep - pos));
    if (sep == std::string::npos) return out;
    pos = sep + 1;
  }
}

// Whether an item reads as one name and one value: an "=" with something
// other than "=" after it.
bool isNameAndValue(const std::string& item) {
  size_t eq = item.find('=');
  return eq != std::string::npos && item.find_first_not_of('=', eq + 1) != std::string::npos;
}

// The logged text of a built address holds no marked character outside
// what the grammar reads as the scheme or as the name of an item that
// begins inside a value.
void checkNoMarks(const Address& address, const std::string& logged) {
  size_t scheme = schemeLength(address.url);
  FUZZ_CHECK(logged.compare(0, scheme, address.url, 0, scheme) == 0);
  size_t q = logged.find('?');
  FUZZ_CHECK(logged.find(kMark, scheme) >= q);
  if (q == std::string::npos) return;
  FUZZ_CHECK(address.query != std::string::npos);
  size_t start = address.query + 1;
  auto built = items(address.url.substr(start, address.url.find('#', start) - start));
  auto shown = items(logged.substr(q + 1));
  FUZZ_CHECK(built.size() == shown.size());
  for (size_t i = 0; i < shown.size(); i++) {
    const std::string& item = shown[i].second;
    if (item.find(kMark) == std::string::npos) continue;
    const std::string& builtItem = built[i].second;
    FUZZ_CHECK(address.inValue[start + built[i].first] && isNameAndValue(builtItem));
    FUZZ_CHECK(item.find(kMark, item.find('=')) == std::string::npos);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 4096) return 0;
  std::string logged = io::redactUrl(std::string(reinterpret_cast<const char*>(data), size));
  checkNoControls(logged);
  FUZZ_CHECK(io::redactUrl(logged) == logged);

  Address address = build(data, size);
  logged = io::redactUrl(address.url);
  checkNoControls(logged);
  FUZZ_CHECK(io::redactUrl(logged) == logged);
  checkNoMarks(address, logged);
  FUZZ_CHECK(logged.compare(0, address.whereItLeads.size(), address.whereItLeads) == 0);
  return 0;
}
