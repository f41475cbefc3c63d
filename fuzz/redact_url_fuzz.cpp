// A URL or URI as every log line writes it (from outside: the browser's
// hand-off, the hosted service's redirects, the configuration). The input
// is taken twice. As it is: no crash, and the logged text holds no control
// character. And as the pieces of an address built from it: a user name,
// a password, query values and a fragment, each made of characters that
// include "/", "?", "#", "@", "%" and control bytes and each marked by a
// letter nothing else uses, between a scheme, host, path and query names
// of their own: the logged text holds no marked character, whatever the
// shape; and an address with no "@" keeps where it leads.
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/FuzzCheck.h"
#include "tqcore/base/io/RedactUrl.h"

namespace {

// Marks every character of what must not be logged; no other piece holds it.
const char kMark = 'Z';

const char kSecretList[] = "/?#@%&=:;.+ xy\n\r\t\x01\x7f";
const std::string kSecretChars(kSecretList, sizeof kSecretList - 1);
const std::string kHostChars = "abcdefghij0123456789.-:[]";
const std::string kPathChars = "abc/.-_~%@";
const std::string kNameChars = "abcd-._~%+; ";

// A piece of the address, its bytes mapped into chars; a marked piece has
// kMark before, between and after its characters.
std::string piece(const std::string& raw, const std::string& chars, bool marked,
                  bool allowAmpersand = true) {
  std::string out = marked ? std::string(1, kMark) : std::string();
  for (char c : raw) {
    char mapped = chars[static_cast<unsigned char>(c) % chars.size()];
    if (mapped == '&' && !allowAmpersand) mapped = 'y';
    out += mapped;
    if (marked) out += kMark;
  }
  return out;
}

struct Address {
  std::string url;
  std::string whereItLeads;  // scheme, host and path, when nothing is hidden before them
};

// Pieces are separated by 0xFF: user, password, host, path, then query
// names and values by turns; the first byte chooses the shape.
Address build(const uint8_t* data, size_t size) {
  static const char* const kSchemes[] = {"https://", "//", "", "ploxa:", "https:/", "x+y.z://"};
  Address address;
  if (size == 0) return address;
  uint8_t shape = data[0];
  std::vector<std::string> raws(1);
  for (size_t i = 1; i < size; i++) {
    if (data[i] == 0xFF)
      raws.emplace_back();
    else
      raws.back() += static_cast<char>(data[i]);
  }
  raws.resize(raws.size() < 4 ? 4 : raws.size());
  std::string& url = address.url;
  url = kSchemes[shape % 6];
  bool user = (shape & 0x08) != 0, password = (shape & 0x10) != 0, fragment = (shape & 0x20) != 0;
  if (user) url += piece(raws[0], kSecretChars, true);
  if (password) url += ":" + piece(raws[1], kSecretChars, true);
  if (user || password) url += "@";
  std::string leads = piece(raws[2], kHostChars, false) + piece(raws[3], kPathChars, false);
  if (!leads.empty() && leads[0] != '/' && (shape & 0x40)) leads = "/" + leads;
  url += leads;
  for (size_t i = 4; i < raws.size(); i += 2) {
    url += i == 4 ? "?" : "&";
    url += piece(raws[i], kNameChars, false);
    if (i + 1 < raws.size()) url += "=" + piece(raws[i + 1], kSecretChars, true, false);
  }
  if (fragment) url += "#" + piece(raws.back(), kSecretChars, true);
  if (url.find('@') == std::string::npos) address.whereItLeads = kSchemes[shape % 6] + leads;
  return address;
}

void checkNoControls(const std::string& logged) {
  for (char c : logged) FUZZ_CHECK(static_cast<unsigned char>(c) >= 0x20 && c != 0x7f);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 4096) return 0;
  checkNoControls(io::redactUrl(std::string(reinterpret_cast<const char*>(data), size)));

  Address address = build(data, size);
  std::string logged = io::redactUrl(address.url);
  checkNoControls(logged);
  FUZZ_CHECK(logged.find(kMark) == std::string::npos);
  FUZZ_CHECK(logged.compare(0, address.whereItLeads.size(), address.whereItLeads) == 0);
  return 0;
}
