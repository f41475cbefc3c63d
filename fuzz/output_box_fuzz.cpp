// What the installer output box shows of the output
// (tqSetup::ErrorPage::boxText): no crash; no NUL, no control byte but a
// tab or a line feed, valid UTF-8 and no character that changes how the
// text around it reads (plat::isPlainUtf8), so that the whole text reaches
// the view as it came; one line for each of the output's, and a line the
// view can show as it is stays as it is.
// fuzz-link: tqSetup
#include <cstdint>
#include <string>

#include "fuzz/FuzzCheck.h"
#include "libs/tqSetup/ErrorPage.h"
#include "tqcore/base/plat/Utf8.h"

namespace {

bool plain(const std::string& line) {
  for (char c : line) {
    unsigned char u = static_cast<unsigned char>(c);
    if ((u < 0x20 && u != '\t') || u == 0x7f) return false;
  }
  return plat::isPlainUtf8(line.data(), line.data() + line.size());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 4096) return 0;
  const std::string output(reinterpret_cast<const char*>(data), size);
  const std::string shown = tqSetup::ErrorPage::boxText(output);
  size_t from = 0, at = 0;
  for (;;) {
    size_t end = output.find('\n', from), shownEnd = shown.find('\n', at);
    FUZZ_CHECK((end == std::string::npos) == (shownEnd == std::string::npos));
    std::string line = output.substr(from, end == std::string::npos ? std::string::npos : end - from);
    if (end != std::string::npos && !line.empty() && line.back() == '\r') line.pop_back();
    std::string shownLine =
        shown.substr(at, shownEnd == std::string::npos ? std::string::npos : shownEnd - at);
    FUZZ_CHECK(plain(shownLine));
    if (plain(line)) FUZZ_CHECK(shownLine == line);
    if (end == std::string::npos) break;
    from = end + 1;
    at = shownEnd + 1;
  }
  return 0;
}
