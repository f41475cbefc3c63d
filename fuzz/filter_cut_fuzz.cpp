// The cut of a long log text, exception message or error text
// (plat::filterAndCut) over outside bytes, with the program's address
// filter (io::redactAddressesIn) and without one. The input is taken twice.
// As it is, cut to a limit from its first byte: the result fits the limit,
// is valid UTF-8 where the input is, is the input's start when there is no
// filter, and is the same from the bytes filterAndCutReads names as from
// the whole. And as a line built from it: an address whose user name and
// password are marked by a letter nothing else uses, the password up to
// 10 KiB long (so that its "@" may lie before the cut, within the margin
// after it or past it), cut to a limit near the address: the result holds
// no marked character, and the filter's output for the whole line passes
// the filter again unchanged, as a replayed log record does.
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/FuzzCheck.h"
#include "tqcore/base/io/RedactText.h"
#include "tqcore/base/plat/LogTextFilter.h"
#include "tqcore/base/plat/Utf8.h"

namespace {

const char kMark = 'Z';
// Anything that does not end a word, control bytes among it.
const char kSecretList[] = "/?#@%&=:;.+~!$,xy\0\x01\v\f\x1b\x7f";
const std::string kSecretChars(kSecretList, sizeof kSecretList - 1);
const std::string kContextChars = "abcXY019 .,;:()[]{}\"'`<>=!-";
const std::string kPathChars = "abc/.-_~%?=&";

// raw's bytes mapped into chars; a marked piece has kMark before, between
// and after its characters.
std::string piece(const std::string& raw, const std::string& chars, bool marked) {
  std::string out = marked ? std::string(1, kMark) : std::string();
  for (char c : raw) {
    out += chars[static_cast<unsigned char>(c) % chars.size()];
    if (marked) out += kMark;
  }
  return out;
}

bool isValid(const std::string& text) {
  return plat::isValidUtf8(text.data(), text.data() + text.size());
}

// filterAndCut over text, with the checks that hold for any text.
std::string cutChecked(const std::string& text, size_t limit, plat::LogTextFilter filter) {
  std::string kept = plat::filterAndCut(text.data(), text.size(), limit, filter);
  FUZZ_CHECK(kept.size() <= limit);
  if (text.find('\0') == std::string::npos && isValid(text)) FUZZ_CHECK(isValid(kept));
  size_t reads = plat::filterAndCutReads(limit);
  if (text.size() > reads)
    FUZZ_CHECK(plat::filterAndCut(text.data(), reads, limit, filter) == kept);
  return kept;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0 || size > 4096) return 0;
  std::string text(reinterpret_cast<const char*>(data), size);
  size_t limit = data[0] % 64;
  std::string kept = cutChecked(text, limit, nullptr);
  FUZZ_CHECK(text.compare(0, kept.size(), kept) == 0);
  FUZZ_CHECK(kept.size() + 3 >= std::min(limit, text.size()));
  cutChecked(text, limit, &io::redactAddressesIn);

  // Pieces after the first byte, cut at 0xFF: text before, user, password,
  // path, text after. The password ends in up to 10 KiB of marks.
  std::vector<std::string> raws = fuzzPiecesAfterShape(data, size, 5);
  std::string line = piece(raws[0], kContextChars, false) + " https://" +
                     piece(raws[1], kSecretChars, true) + ":" + piece(raws[2], kSecretChars, true) +
                     std::string(size_t(data[0] & 0x0f) * 700, kMark) + "@host/" +
                     piece(raws[3], kPathChars, false) + " " + piece(raws[4], kContextChars, false);
  size_t cut = line.find("https://") + (data[0] >> 4) * 4;
  FUZZ_CHECK(cutChecked(line, cut, &io::redactAddressesIn).find(kMark) == std::string::npos);
  const std::string filtered = io::redactAddressesIn(line);
  FUZZ_CHECK(io::redactAddressesIn(filtered) == filtered);
  return 0;
}
