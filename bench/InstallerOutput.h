// The installer output the output benchmarks feed (cmd_output_bench,
// install_output_bench): 1 MiB of it, fed again and again; log_bench logs
// 64 KiB of it as one line.
#pragma once

#include <cstddef>
#include <string>

namespace bench {

// size bytes (1 MiB unless said) of the shape's output: words, an address
// with a password and a ticket now and then, each line of 80 bytes ended by
// end ('\0' for none). The text is written into room reserved ahead, so
// that making it frees no block larger than itself (glibc sizes its heap
// after the largest block freed).
inline std::string installerOutputBlock(char end, size_t size = size_t(1) << 20) {
  const char* const words[] = {"installer:", "copying", "payload", "files", "to", "/Library/Ploxa",
                               "done", "https://u:pw@mirror.example/p?ticket=t"};
  std::string text;
  text.reserve(size + 80);
  size_t n = 0;
  while (text.size() < size) {
    std::string line;
    while (line.size() < 79) line += std::string(line.empty() ? "" : " ") + words[n++ % 8];
    line.resize(79);
    // No word cut into an address at the line's end.
    if (line.back() != ' ') line.back() = ' ';
    text += line;
    text += end ? end : ' ';
  }
  text.resize(size);
  return text;
}

}  // namespace bench
