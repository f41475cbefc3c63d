// The log text filter over a log line (log lines carry outside input: the
// hand-off URI, the hosted service's answers and redirects, settings, a
// command's output). The input is taken three times. As it is: no crash,
// no control character added (one inside an address is hidden or written
// as "%XX"), and the rule reads it once: a second pass over its output
// changes nothing, as a replayed log record passes it again. It reads no
// address across a word end either: its output over the text is its
// output over each word alone, the word ends between them kept, as the
// log's cut (plat::filterAndCut) needs, which shows the filter the text up
// to a word end. As a line built from it: text before and after an address
// whose user name, password (an apostrophe among their characters), query
// values and fragment are marked by a letter nothing else uses: the
// filtered line holds no marked character and no control character. And
// as a query standing without an address, as an address's rest after a
// line end or a request target leaves it ("host/p?n=V", "/p?n=V",
// "GET /p?n=V", "?n=V", "&n=V", "#t=V"), or as items a line end leaves at
// a word's start ("n=V&m=W", "ticket-x=V"), its values marked: the same
// holds. And as items a raw address in a query's value leaves after it, in
// its path ("https://h/p&n=V") or at a word's start ("n=V/W&m=X"), their
// values holding anything: the same holds. The value rule (io::redactAddressesInValue) is held to the same
// on the first two, word by word too, and on lines whose address has no
// scheme ("//host/..." or "host/...", "user:pw@host/...") or no name
// before "://".
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/FuzzCheck.h"
#include "tqcore/base/io/RedactText.h"
#include "tqcore/base/plat/LogTextFilter.h"

namespace {

// Marks every character of what must not be logged; no other piece holds it.
const char kMark = 'Z';

// A secret may hold anything that does not end an address (a control
// byte other than a line end too); a user part also the apostrophe and the
// other characters RFC 3986 lets it hold.
const char kSecretList[] = "/?#@%&=:;.+~!$,xy\0\x01\v\f\x1b\x7f";
const std::string kSecretChars(kSecretList, sizeof kSecretList - 1);
const std::string kUserChars = kSecretChars + "'()*";
// A value's characters that an item's rest at a word's start may hold.
const std::string kItemRestChars = "%&=;.+~!$,xy";
const std::string kContextChars = "abcXY019 .,;:()[]{}\"'`<>=!-";
const std::string kHostChars = "abcdefghij0123456789.-:[]";
const std::string kPathChars = "abc/.-_~%@";
const std::string kNameChars = "abcd-._~%+;";

// A piece of the line, its bytes mapped into chars; a marked piece has
// kMark before, between and after its characters.
// Without allowSeparators, "&" and ";" (which start a new query item, whose
// name the redactor shows) become "y".
std::string piece(const std::string& raw, const std::string& chars, bool marked,
                  bool allowSeparators = true) {
  std::string out = marked ? std::string(1, kMark) : std::string();
  for (char c : raw) {
    char mapped = chars[static_cast<unsigned char>(c) % chars.size()];
    if ((mapped == '&' || mapped == ';') && !allowSeparators) mapped = 'y';
    out += mapped;
    if (marked) out += kMark;
  }
  return out;
}

// Pieces are separated by 0xFF: text before, user, password, host, path,
// text after, then query names and values by turns; the first byte
// chooses the shape. With schemeless, bit 2 of the shape chooses an
// address without a scheme, whose path then begins with "/".
std::string buildLine(const uint8_t* data, size_t size, bool schemeless) {
  static const char* const kSchemes[] = {"https://", "ploxa://", "x+y.z://", "://"};
  static const char* const kNoSchemes[] = {"//", ""};
  if (size == 0) return std::string();
  uint8_t shape = data[0];
  bool noScheme = schemeless && (shape & 0x04) != 0;
  std::vector<std::string> raws = fuzzPiecesAfterShape(data, size, 6);
  std::string line = piece(raws[0], kContextChars, false);
  if (shape & 0x80) line += " ";
  line += noScheme ? kNoSchemes[shape % 2] : kSchemes[shape % 4];
  bool user = (shape & 0x08) != 0, password = (shape & 0x10) != 0, fragment = (shape & 0x20) != 0;
  if (user) line += piece(raws[1], kUserChars, true);
  if (password) line += ":" + piece(raws[2], kUserChars, true);
  if (user || password) line += "@";
  line += piece(raws[3], kHostChars, false) + (noScheme ? "/" : "") + piece(raws[4], kPathChars, false);
  for (size_t i = 6; i < raws.size(); i += 2) {
    line += i == 6 ? "?" : "&";
    line += piece(raws[i], kNameChars, false);
    if (i + 1 < raws.size()) line += "=" + piece(raws[i + 1], kSecretChars, true, false);
  }
  if (fragment) line += "#" + piece(raws.back(), kSecretChars, true);
  if (shape & 0x40) line += " ";
  return line + piece(raws[5], kContextChars, false);
}

// Pieces as for buildLine: text before, a path, a host, text after, then
// query names and values by turns. The shape chooses what stands before
// the query (bits 0-1: nothing, "/path", "host/path", "GET /path"), with
// nothing before it its first separator (bit 2: "&" for "?", as on the
// line after a break before an "&"; bit 4: none, the items opening a word
// as a break before an item's name leaves them), a fragment "#t=..." (bit
// 5) and blanks around it (bits 6 and 7). Each name begins with a letter
// and holds no ";", so that it is one name: "?a;=V" would read as no
// query. Items that open a word begin after a blank, and their first value
// holds none of "/?#:@" (which a path or an address holds: that item reads
// as no query's rest); one alone there has a credential's name.
std::string buildQueryLine(const uint8_t* data, size_t size) {
  if (size == 0) return std::string();
  uint8_t shape = data[0];
  std::vector<std::string> raws = fuzzPiecesAfterShape(data, size, 4);
  const bool opensWord = (shape & 3) == 0 && (shape & 0x10) != 0;
  std::string line = piece(raws[0], kContextChars, false);
  if ((shape & 0x80) || opensWord) line += " ";
  std::string path = piece(raws[1], kPathChars, false);
  switch (shape & 3) {
    case 1: line += "/" + path; break;
    case 2: line += piece(raws[2], kHostChars, false) + "/" + path; break;
    case 3: line += "GET /" + path; break;
    default: break;
  }
  const bool alone = raws.size() < 8;  // no second item with a value
  for (size_t i = 4; i < raws.size(); i += 2) {
    if (!(opensWord && i == 4)) line += i > 4 || (shape & 7) == 4 ? "&" : "?";
    line += opensWord && i == 4 && alone ? "ticket-" : "n";
    line += piece(raws[i], kNameChars, false, false);
    if (i + 1 < raws.size())
      line += "=" + piece(raws[i + 1], opensWord && i == 4 ? kItemRestChars : kSecretChars, true, false);
  }
  if (shape & 0x20) line += "#t=" + piece(raws.back(), kSecretChars, true);
  if (shape & 0x40) line += " ";
  return line + piece(raws[3], kContextChars, false);
}

// Pieces as for buildQueryLine: text before, a host, a path, text after,
// then query names and values by turns. Items that a raw address in a
// query's value leaves after it, whatever their values hold: with bit 0 of
// the shape in the address's own path, after an "&" ("https://h/p&n=V");
// else in a word that begins with the first item, its name broken off
// with bit 1 ("n=V&m=W", "=V&m=W"). Bit 2 adds a fragment "#t=V", bits 6
// and 7 blanks around the items.
std::string buildItemsLine(const uint8_t* data, size_t size) {
  if (size == 0) return std::string();
  uint8_t shape = data[0];
  std::vector<std::string> raws = fuzzPiecesAfterShape(data, size, 4);
  std::string line = piece(raws[0], kContextChars, false) + " ";
  const bool inAddress = (shape & 1) != 0;
  if (inAddress) line += "https://" + piece(raws[1], kHostChars, false) + "/" + piece(raws[2], kPathChars, false);
  // Two items at least, so that a later one holds a value.
  if (raws.size() < 8) raws.resize(8);
  for (size_t i = 4; i + 1 < raws.size(); i += 2) {
    if (inAddress || i > 4) line += "&";
    if (inAddress || i > 4 || !(shape & 2)) line += "n" + piece(raws[i], kNameChars, false, false);
    line += "=" + piece(raws[i + 1], kSecretChars, true, false);
  }
  if (shape & 4) line += "#t=" + piece(raws.back(), kSecretChars, true);
  if (shape & 0x40) line += " ";
  return line + piece(raws[3], kContextChars, false);
}

// The log rule over text, in its one pass: a second pass over the output
// changes nothing.
std::string logged(const std::string& text) {
  std::string once = io::redactAddressesIn(text);
  FUZZ_CHECK(io::redactAddressesIn(once) == once);
  return once;
}

// Whether rule writes over text what it writes over each of its words
// alone (runs without a word end, plat::isWordEnd), the word ends between
// them kept: out, its output over the whole text.
bool readsWordByWord(std::string (*rule)(std::string_view), const std::string& text, const std::string& out) {
  std::string joined;
  size_t i = 0;
  while (i < text.size()) {
    if (plat::isWordEnd(text[i])) {
      joined += text[i++];
      continue;
    }
    size_t end = i;
    while (end < text.size() && !plat::isWordEnd(text[end])) end++;
    joined += rule(std::string_view(text).substr(i, end - i));
    i = end;
  }
  return joined == out;
}

size_t countControls(const std::string& text) {
  size_t n = 0;
  for (char c : text) n += static_cast<unsigned char>(c) < 0x20 || c == 0x7f;
  return n;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 4096) return 0;
  std::string text(reinterpret_cast<const char*>(data), size);
  std::string out = logged(text);
  FUZZ_CHECK(countControls(out) <= countControls(text));
  FUZZ_CHECK(readsWordByWord(io::redactAddressesIn, text, out));

  for (const std::string& line :
       {buildLine(data, size, false), buildQueryLine(data, size), buildItemsLine(data, size)}) {
    out = logged(line);
    FUZZ_CHECK(countControls(out) == 0);
    FUZZ_CHECK(out.find(kMark) == std::string::npos);
  }

  // The value rule: as it is, no control character added and the result
  // its own result (unless the input holds "redacted" of its own: "<" and
  // ">" around a word that the rule shortens to "redacted" make a new
  // "<redacted>", which then joins the words beside it); built, no marked
  // character.
  out = io::redactAddressesInValue(text);
  FUZZ_CHECK(countControls(out) <= countControls(text));
  FUZZ_CHECK(readsWordByWord(io::redactAddressesInValue, text, out));
  if (text.find("redacted") == std::string::npos)
    FUZZ_CHECK(io::redactAddressesInValue(out) == out);
  for (bool schemeless : {false, true}) {
    std::string line = buildLine(data, size, schemeless);
    out = io::redactAddressesInValue(line);
    FUZZ_CHECK(countControls(out) == 0);
    FUZZ_CHECK(out.find(kMark) == std::string::npos);
    FUZZ_CHECK(io::redactAddressesInValue(out) == out);
  }
  return 0;
}
