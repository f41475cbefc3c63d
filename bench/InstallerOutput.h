// The installer output the output benchmarks feed (cmd_output_bench,
// install_output_bench): 1 MiB of it, fed again and again.
#pragma once

#include <cstddef>
#include <string>

namespace bench {

// 1 MiB of the shape's output: words, an address with a password and a
// ticket now and then, each line of 80 bytes ended by end ('\0' for none).
inline std::string installerOutputBlock(char end) {
  const char* const words[] = {"installer:", "copying", "payload", "files", "to", "/Library/Ploxa",
                               "done", "https://u:pw@mirror.example/p?ticket=t"};
  std::string text;
  size_t n = 0;
  while (text.size() < (size_t(1) << 20)) {
    std::string line;
    while (line.size() < 79) line += std::string(line.empty() ? "" : " ") + words[n++ % 8];
    line.resize(79);
    // No word cut into an address at the line's end.
    if (line.back() != ' ') line.back() = ' ';
    text += line;
    text += end ? end : ' ';
  }
  text.resize(size_t(1) << 20);
  return text;
}

}  // namespace bench
