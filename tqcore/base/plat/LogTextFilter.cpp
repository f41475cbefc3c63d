#include "tqcore/base/plat/LogTextFilter.h"

#include <atomic>
#include <cstdint>

namespace plat {

namespace {

// Every message's text passes it; zero-initialised before any constructor
// runs, so a static source may log from any translation unit.
std::atomic<LogTextFilter> logTextFilter{nullptr};

// Where to cut text, longer than limit bytes, to keep at most limit bytes
// and no part of a UTF-8 character.
size_t utf8CutPoint(const char* text, size_t limit) {
  size_t end = limit;
  while (end > 0 && limit - end < 3 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
    --end;
  return end;
}

// limit + FilterCutMargin, without overflow.
size_t windowEnd(size_t limit) {
  return limit > SIZE_MAX - FilterCutMargin ? SIZE_MAX : limit + FilterCutMargin;
}

// How many bytes, from the start of text (length > window), the filter is
// shown: up to the window's end when a word ends or starts there, else up to
// the start of the word that runs past it (which may leave nothing).
size_t filteredPart(const char* text, size_t window) {
  if (isWordEnd(text[window]) || isWordEnd(text[window - 1])) return window;
  size_t end = window;
  while (end > 0 && !isWordEnd(text[end - 1])) --end;
  return end;
}

}  // namespace

void setLogTextFilter(LogTextFilter filter) { logTextFilter = filter; }

std::string filterLogText(const char* text) {
  std::string_view in = text ? text : "";
  LogTextFilter filter = logTextFilter;
  return filter ? filter(in) : std::string(in);
}

std::string filterAndCut(const char* text, size_t length, size_t limit, LogTextFilter filter) {
  if (!text) length = 0;
  if (!filter) {
    // Nothing to hide: only the cut.
    return std::string(text ? text : "", length > limit ? utf8CutPoint(text, limit) : length);
  }
  size_t window = windowEnd(limit);
  size_t shown = length > window ? filteredPart(text, window) : length;
  // Cut only after the filter: an address cut short of its "@" reads as a
  // host, and its user and password would pass.
  std::string out = filter(std::string_view(text ? text : "", shown));
  if (out.size() > limit) out.resize(utf8CutPoint(out.c_str(), limit));
  return out;
}

std::string filterAndCut(const char* text, size_t length, size_t limit) {
  return filterAndCut(text, length, limit, logTextFilter);
}

}  // namespace plat
