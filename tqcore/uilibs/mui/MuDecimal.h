// The decimal arguments of automation commands.
#pragma once

#include <cerrno>
#include <climits>
#include <cstdlib>

namespace mui {

// A whole decimal int, optionally signed: "12", "-3"; not "", "1x", " 1" or
// a value outside the int range.
inline bool parseDecimalArgument(const char* text, int& value) {
  if (!text || !*text || *text == ' ' || *text == '\t') return false;
  errno = 0;
  char* end = nullptr;
  long long parsed = strtoll(text, &end, 10);
  if (end == text || *end || errno == ERANGE || parsed < INT_MIN || parsed > INT_MAX) return false;
  value = int(parsed);
  return true;
}

}  // namespace mui
