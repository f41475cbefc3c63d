// The installers' output as the install page keeps it (tqSetup::OutputTail):
// the first byte picks the bound (1 to 64 bytes) and the piece size (1 to
// 128 bytes), the rest is the output, added in pieces. No crash; the text
// is the output whole within the bound, else a note line naming the size
// not shown and what the rule keeps of the whole output at once (whatever
// the pieces): at most the bound, from after its first line end ("\r\n"
// one), else its first blank, at or after the byte before the window, else
// nothing.
// fuzz-link: tqSetup
#include <algorithm>
#include <cstdint>
#include <string>

#include "fuzz/FuzzCheck.h"
#include "libs/tqSetup/OutputTail.h"
#include "tqcore/base/loc/CountTexts.h"
#include "tqcore/base/loc/LocaleSetter.h"

namespace {

// Where the kept part of output begins, from the output whole.
size_t keptFrom(const std::string& output, size_t bound) {
  size_t before = output.size() - bound - 1;
  for (const char* ends : {"\n\r", " \t"}) {
    size_t end = output.find_first_of(ends, before);
    if (end == std::string::npos) continue;
    if (output.compare(end, 2, "\r\n") == 0) end++;
    return end + 1;
  }
  return output.size();
}

}  // namespace

// The note in English, with its count.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  static loc::LocaleSetter english("en");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > 4096) return 0;
  size_t bound = 1 + (data[0] & 63);
  size_t pieceSize = size_t(1) << (data[0] >> 6 << 1 | (size & 1));
  std::string output(reinterpret_cast<const char*>(data + 1), size - 1);

  tqSetup::OutputTail tail(bound);
  for (size_t at = 0; at < output.size(); at += pieceSize)
    tail.add(output.data() + at, std::min(pieceSize, output.size() - at));
  FUZZ_CHECK(tail.total() == output.size());
  std::string text = tail.text();
  if (output.size() <= bound) {
    FUZZ_CHECK(text == output);
    return 0;
  }
  size_t from = keptFrom(output, bound);
  size_t noteEnd = text.find('\n');
  FUZZ_CHECK(noteEnd != std::string::npos);
  FUZZ_CHECK(text.substr(0, noteEnd) ==
             "(" + std::string(loc::roundedByteSizeText(from).str()) + " of earlier output not shown)");
  FUZZ_CHECK(text.substr(noteEnd + 1) == output.substr(from));
  FUZZ_CHECK(output.size() - from <= bound);
  return 0;
}
