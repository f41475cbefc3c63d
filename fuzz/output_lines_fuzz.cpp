// A command's output joined into lines (tqSetup::OutputLines): the first
// byte picks the bound (1 to 64 bytes) and the piece size (1 to 128
// bytes), the rest is the output, added in pieces and finished. No crash;
// the lines are those of the whole output at once (whatever the pieces),
// each line of at most the bound whole, a longer one as its head up to the
// last blank within the bound and a count of the rest; never more than the
// bound held.
// fuzz-link: adminhelper
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "fuzz/FuzzCheck.h"
#include "libs/adminhelper/OutputLines.h"

namespace {

struct Collect : tqSetup::OutputLines::Sink {
  void line(const char* bytes, size_t length) override { lines.emplace_back(bytes, length); }
  std::vector<std::string> lines;
};

// What the lines of output should be, from the output whole.
std::vector<std::string> expectedLines(const std::string& output, size_t bound) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < output.size()) {
    size_t end = output.find_first_of("\r\n", start);
    if (end == std::string::npos) end = output.size();
    std::string line = output.substr(start, end - start);
    start = end + 1;
    if (line.empty()) continue;
    if (line.size() <= bound) {
      lines.push_back(line);
      continue;
    }
    size_t blank = line.substr(0, bound).find_last_of(" \t");
    size_t head = blank == std::string::npos ? 0 : blank;
    if (head > 0) lines.push_back(line.substr(0, head));
    char text[80];
    snprintf(text, sizeof text, "(%zu more bytes of this line not logged)", line.size() - head);
    lines.push_back(text);
  }
  return lines;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > 4096) return 0;
  size_t bound = 1 + (data[0] & 63);
  size_t pieceSize = size_t(1) << (data[0] >> 6 << 1 | (size & 1));
  std::string output(reinterpret_cast<const char*>(data + 1), size - 1);

  tqSetup::OutputLines lines(bound);
  Collect got;
  for (size_t at = 0; at < output.size(); at += pieceSize) {
    size_t n = std::min(pieceSize, output.size() - at);
    lines.add(output.data() + at, n, got);
    FUZZ_CHECK(lines.held() <= bound);
  }
  lines.finish(got);
  FUZZ_CHECK(lines.held() == 0);
  FUZZ_CHECK(got.lines == expectedLines(output, bound));
  return 0;
}
