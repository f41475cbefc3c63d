#include "libs/adminhelper/OutputLines.h"

#include <cstdio>

#include "tqcore/base/plat/LogTextFilter.h"

namespace tqSetup {

namespace {

// The first "\n" or "\r" in [p, end), else end.
const char* lineEnd(const char* p, const char* end) {
  for (; p < end; ++p)
    if (*p == '\n' || *p == '\r') return p;
  return end;
}

// The line that stands for a long line's skipped rest.
std::string skippedText(size_t skipped) {
  char text[80];
  int n = snprintf(text, sizeof text, "(%zu more bytes of this line not logged)", skipped);
  return std::string(text, size_t(n));
}

}  // namespace

OutputLines::OutputLines(size_t bound) : bound_(bound) {}

void OutputLines::add(const char* bytes, size_t length, Sink& sink) {
  const char* p = bytes;
  const char* end = bytes + length;
  while (p < end) {
    const char* e = lineEnd(p, end);
    size_t n = size_t(e - p);
    if (skipping_) {
      skipped_ += n;
      if (e == end) return;
      endSkip(sink);
    } else if (line_.size() + n > bound_) {
      size_t take = bound_ - line_.size();
      hold(p, take);
      cut(n - take, sink);
      if (e == end) return;
      endSkip(sink);
    } else if (e == end) {
      hold(p, n);
      return;
    } else if (line_.empty()) {
      // A line inside one piece goes on without a copy.
      if (n > 0) sink.line(p, n);
    } else {
      line_.append(p, n);
      sink.line(line_.data(), line_.size());
      line_.clear();
    }
    p = e + 1;
  }
}

void OutputLines::hold(const char* bytes, size_t length) {
  // Room for the whole bound at once: growing by doubling could take
  // twice as much.
  if (line_.capacity() < bound_) line_.reserve(bound_);
  line_.append(bytes, length);
}

void OutputLines::cut(size_t skipped, Sink& sink) {
  // line_ holds the line's first bound_ bytes; the word across the bound
  // goes with the rest, so that the filter never sees a piece of it. A
  // held line has no line end, so its last word end is a blank.
  size_t head = line_.size();
  while (head > 0 && !plat::isWordEnd(line_[head - 1])) head--;
  if (head > 0) head--;
  skipping_ = true;
  skipped_ = skipped + line_.size() - head;
  if (head > 0) sink.line(line_.data(), head);
  line_.clear();
}

void OutputLines::endSkip(Sink& sink) {
  std::string text = skippedText(skipped_);
  skipping_ = false;
  skipped_ = 0;
  sink.line(text.data(), text.size());
}

void OutputLines::finish(Sink& sink) {
  std::string last = skipping_ ? skippedText(skipped_) : std::move(line_);
  clear();
  if (!last.empty()) sink.line(last.data(), last.size());
}

void OutputLines::clear() {
  line_.clear();
  skipping_ = false;
  skipped_ = 0;
}

}  // namespace tqSetup
