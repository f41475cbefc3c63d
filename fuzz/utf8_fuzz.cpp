// UTF-8 validation, repair and the conversions over any bytes: no crash;
// repair gives valid text and leaves valid text as it was; the decoder
// agrees with validation; Latin-1 conversion and back keeps what it can
// represent; alignment stays within the text; escaping leaves no control
// byte and nothing that changes how the text around it reads, and keeps a
// text that holds nothing to escape as it is.
#include <cstdint>
#include <cstring>
#include <string>

#include "fuzz/FuzzCheck.h"
#include "tqcore/base/plat/String.h"
#include "tqcore/base/plat/Utf8.h"

namespace {

// Whether every character of text decodes, by the single-character decoder.
bool decodesWhole(const std::string& text) {
  const char* p = text.data();
  const char* end = p + text.size();
  while (p < end) {
    unsigned char lead = static_cast<unsigned char>(*p++);
    if (lead < 0x80) continue;
    if (plat::utf8DecodeTail(lead, p, size_t(end - p)) < 0) return false;
    FUZZ_CHECK(p <= end);
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string raw(reinterpret_cast<const char*>(data), size);
  std::string text(raw.c_str());  // up to the first NUL, as the C-string forms read it

  bool valid = plat::isValidUtf8(text.c_str());
  // A NUL inside a range ends its check too.
  FUZZ_CHECK(valid == plat::isValidUtf8(raw.data(), raw.data() + raw.size()));
  FUZZ_CHECK(valid == decodesWhole(text));

  plat::String repaired = plat::makeValidUtf8(text.c_str());
  FUZZ_CHECK(plat::isValidUtf8(repaired.str()));
  if (valid) FUZZ_CHECK(text == repaired.str());
  plat::String again = plat::makeValidUtf8(repaired.str());
  FUZZ_CHECK(strcmp(again.str(), repaired.str()) == 0);

  int maxBytes = int(size % 17);
  plat::String cut = plat::makeValidUtf8(text.c_str(), nullptr, maxBytes);
  FUZZ_CHECK(int(strlen(cut.str())) <= maxBytes);
  FUZZ_CHECK(plat::isValidUtf8(cut.str()));

  // Back over the repaired text, character by character, to its start.
  const char* start = repaired.str();
  const char* p = start + strlen(start);
  int steps = 0;
  while (p > start) {
    const char* before = p;
    plat::utf8Back(p, start);
    FUZZ_CHECK(p < before && p >= start);
    FUZZ_CHECK(++steps <= int(strlen(start)));
  }

  int from = size > 0 ? int(data[0]) - 64 : 0, length = size > 1 ? int(data[1]) - 64 : -1;
  int total = plat::utf8AlignRange(text.c_str(), from, length);
  FUZZ_CHECK(total == int(text.size()));
  FUZZ_CHECK(from >= 0 && from <= total && length >= 0 && from + length <= total);

  plat::Latin1Text latin = plat::utf8ToLatin1(text.c_str(), int(text.size()));
  FUZZ_CHECK(latin.length >= 0 && latin.length <= int(text.size()));
  int backLength = 0;
  plat::String back = plat::latin1ToUtf8(latin.text.str(), latin.length, backLength);
  FUZZ_CHECK(plat::isValidUtf8(back.str(), back.str() + backLength));

  plat::String escaped = plat::escapeControlChars(text.c_str(), '%');
  for (const char* e = escaped.str(); *e; e++)
    FUZZ_CHECK(static_cast<unsigned char>(*e) >= 32 && *e != 127);
  FUZZ_CHECK(plat::isPlainUtf8(escaped.str(), escaped.str() + strlen(escaped.str())));
  bool nothingToEscape = plat::isPlainUtf8(text.data(), text.data() + text.size());
  for (char c : text)
    if (static_cast<unsigned char>(c) < 32 || c == 127 || c == '%') nothingToEscape = false;
  if (nothingToEscape) FUZZ_CHECK(text == escaped.str());
  plat::utf8DisplayWidth(text.c_str());

  std::string label = text;
  int position = 0;
  plat::stripMnemonic(&label[0], &position);
  FUZZ_CHECK(position >= -1 && position <= int(strlen(label.c_str())));

  // A pattern from the first half, matched against the second half.
  std::string pattern = text.substr(0, text.size() / 2), subject = text.substr(text.size() / 2);
  plat::globMatch(pattern.c_str(), subject.c_str(), size % 2 == 0);
  FUZZ_CHECK(plat::globMatch(subject.c_str(), subject.c_str(), true));
  return 0;
}
