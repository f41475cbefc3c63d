// Regular expressions: the input is a pattern, a line feed and a text. The
// pattern is compiled in plain and "/" form and, when it compiles, matched
// against the text by every operation. Beyond "no crash": compiled
// patterns match their escaped text, and matching stays within the time
// a linear matcher needs (a hang or time-out fails the run).
#include <cstdint>
#include <cstring>
#include <string>

#include "fuzz/FuzzCheck.h"
#include "tqcore/base/plat/Exception.h"
#include "tqcore/base/plat/Regex.h"
#include "tqcore/base/plat/Utf8.h"

namespace {

void exercise(const plat::Regex& re, const std::string& text) {
  const char* t = text.c_str();
  bool found = re.search(t);
  const int groups = re.groupCount();
  const char* starts[16];
  const char* ends[16];
  const char* end = nullptr;
  const char* m = re.exec(t, &end, starts, ends, groups < 16 ? groups : 16);
  FUZZ_CHECK((m != nullptr) == found);
  FUZZ_CHECK(!m || (m >= t && end >= m && end <= t + text.size()));
  if (re.matches(t)) FUZZ_CHECK(found);
  // Replacing and splitting search once per match and keep every group:
  // quadratic in the text by nature, so only short inputs go there.
  if (text.size() > 256 || re.program.size() > 1024) return;
  plat::DString out;
  re.replaceAll(t, "<$&|$1|$$>", out, true);
  plat::CStrVector pieces;
  re.split(t, pieces);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 2048) return 0;  // long texts only repeat what short ones find
  std::string input(reinterpret_cast<const char*>(data), size);
  input = input.substr(0, input.find('\0'));
  size_t cut = input.find('\n');
  std::string pattern = input.substr(0, cut);
  std::string text = cut == std::string::npos ? std::string() : input.substr(cut + 1);

  try {
    plat::RegexPtr re = plat::Regex::compile(pattern.c_str(), int(size % 8));
    exercise(*re, text);
  } catch (const plat::Exception&) {
  }

  std::string slashForm = "/" + pattern;
  try {
    const char* p = slashForm.c_str();
    plat::RegexPtr re = plat::Regex::parse(p);
    FUZZ_CHECK(p > slashForm.c_str() && p <= slashForm.c_str() + slashForm.size());
    exercise(*re, text);
  } catch (const plat::Exception&) {
  }

  try {
    const char* p = pattern.c_str();
    plat::String replacement;
    plat::RegexPtr re = plat::Regex::parseSubstitution(p, replacement);
    exercise(*re, text);
  } catch (const plat::Exception&) {
  }

  // Any valid text, escaped, is a pattern that matches exactly that text
  // (malformed bytes escape to "[]", which matches nothing).
  plat::String escaped = plat::Regex::escape(text.c_str(), false);
  if (plat::isValidUtf8(text.c_str())) {
    plat::RegexPtr literal = plat::Regex::compile(escaped.str());
    FUZZ_CHECK(literal->matches(text.c_str()));
  }
  return 0;
}
