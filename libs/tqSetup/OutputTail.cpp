#include "libs/tqSetup/OutputTail.h"

#include <algorithm>
#include <cstring>

#include "libs/tqSetup/TqSetupTranslations.h"
#include "tqcore/base/loc/CountTexts.h"
#include "tqcore/base/loc/FormatArgs.h"
#include "tqcore/base/loc/Localize.h"
#include "tqcore/base/plat/LogTextFilter.h"

namespace tqSetup {

namespace {
[[maybe_unused]] const intptr_t registered = registerTranslations(intptr_t(0));
}

// A bound no output reaches is held to a quarter of the address space, so
// that the window (the bound and the byte before it) and twice the window
// are still sizes.
OutputTail::OutputTail(size_t bound) : bound_(std::min(std::max<size_t>(bound, 1), SIZE_MAX / 4)) {}

void OutputTail::add(const char* bytes, size_t length) {
  total_ += length;
  // The window and the byte before it.
  const size_t keep = bound_ + 1;
  if (length >= keep) {
    held_.clear();
    if (held_.capacity() < 2 * keep) grow(2 * keep);
    held_.assign(bytes + length - keep, keep);
    return;
  }
  // Trimmed only at twice the bound: each trim moves at most keep bytes and
  // comes after at least keep new ones.
  if (held_.size() + length > 2 * keep) held_.erase(0, held_.size() + length - keep);
  if (held_.size() + length > held_.capacity()) grow(held_.size() + length);
  held_.append(bytes, length);
}

void OutputTail::grow(size_t needed) {
  // Doubles, but past the bound takes twice the bound at once, and never
  // more: the string's own growth would double past it.
  const size_t keep = bound_ + 1;
  size_t capacity = std::max(2 * held_.capacity(), needed);
  if (capacity > keep) capacity = 2 * keep;
  std::string grown;
  grown.reserve(capacity);
  grown.append(held_);
  held_.swap(grown);
}

void OutputTail::clear() {
  total_ = 0;
  std::string().swap(held_);
}

size_t OutputTail::keptStart() const {
  const size_t before = held_.size() - bound_ - 1;
  size_t end = held_.find_first_of("\n\r", before, 2);
  if (end != std::string::npos) {
    // "\r\n" ends one line: the next begins after both.
    if (held_.compare(end, 2, "\r\n") == 0) end++;
    return end + 1;
  }
  // One line: its words end at blanks.
  for (end = before; end < held_.size(); end++)
    if (plat::isWordEnd(held_[end])) return end + 1;
  return held_.size();
}

std::string OutputTail::text() const {
  if (total_ <= bound_) return held_;
  const size_t start = keptStart();
  const uint64_t dropped = total_ - (held_.size() - start);
  plat::String note = loc::formatArgs(LOC_TR_RAW("tqSetup_install_output_dropped_fmt"),
                                      loc::FormatArgs().addText(loc::roundedByteSizeText(dropped).str()));
  std::string text;
  text.reserve(strlen(note.str()) + 1 + held_.size() - start);
  text.append(note.str());
  text += '\n';
  text.append(held_, start, std::string::npos);
  return text;
}

}  // namespace tqSetup
