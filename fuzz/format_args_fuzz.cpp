// formatArgs over any format text (the texts come from translation files)
// with one argument of each kind, and with none: no crash, and a text
// without '%' comes back as it is. directivesOf over the same text: each
// directive is a piece of the text from one of its '%', each '%' at most
// one directive.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz/FuzzCheck.h"
#include "tqcore/base/loc/FormatArgs.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 4096) return 0;
  std::string format(reinterpret_cast<const char*>(data), size);
  loc::FormatArgs args;
  args.addInt(-42).addUnsigned(0xfedcba9876543210ull).addText("text\xc3\xa9").addInt(7);
  plat::String out = loc::formatArgs(format.c_str(), args);
  if (!strchr(format.c_str(), '%')) FUZZ_CHECK(strcmp(out.str(), format.c_str()) == 0);

  loc::FormatArgs none;
  plat::String bare = loc::formatArgs(format.c_str(), none);
  // Without arguments only "%%" expands, to one '%', and a bad directive
  // is written as "%%": the result is never longer than twice the format.
  FUZZ_CHECK(strlen(bare.str()) <= 2 * strlen(format.c_str()));

  std::vector<loc::Directive> directives = loc::directivesOf(format.c_str());
  size_t percents = 0;
  for (const char* p = strchr(format.c_str(), '%'); p; p = strchr(p + 1, '%')) ++percents;
  FUZZ_CHECK(directives.size() <= percents);
  for (const loc::Directive& d : directives) {
    FUZZ_CHECK(!d.text.empty() && d.text[0] == '%');
    FUZZ_CHECK(format.find(d.text) != std::string::npos);
  }
  return 0;
}
