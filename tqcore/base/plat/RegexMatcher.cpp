// The breadth-first matcher and the operations built on it.
#include "tqcore/base/plat/RegexMatcher.h"

#include <cstring>

#include "tqcore/base/plat/RegexProgram.h"
#include "tqcore/base/plat/Utf8.h"

namespace plat {

using namespace regexop;

namespace {

// Stands for a malformed sequence, or for a start inside one. It lies above every code point, so
// no literal or class range holds it, while Any and negated classes still consume it.
const int32_t kMalformed = 2147483647;

bool isWordChar(int32_t c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

// Only A to Z are lowered: 'Q' becomes 'q'.
int32_t foldAscii(int32_t c) { return c >= 'A' && c <= 'Z' ? c + 32 : c; }

}  // namespace

RegexMatcher::RegexMatcher(const Regex& re, const char* text, const char* end, int groups, bool stopAtFirst)
    : prog_(re.program.data()),
      length_(int(re.program.size())),
      entry_(re.entry),
      searchEntry_(re.searchEntry),
      numSave_(groups < 0 ? 0 : 2 * (groups + 1)),
      flags_(re.flags()),
      stopAtFirst_(stopAtFirst),
      text_(text),
      end_(end),
      pos_(text),
      iterStart_(text) {
  // visited_ is one word longer than the program, because pc reaches length_ when a thread passes
  // the final Save, which is the match state. Each entry holds the generation that last reached
  // that pc.
  visited_.resize(length_ + 1, -1);
  // Slots hold byte offsets from text_, with -1 for unset. With groups < 0 there are no slots, and
  // every Save, SaveUnset and Unset writes nothing.
  slots_.resize(numSave_, -1);
  result_.resize(numSave_, -1);
}

int32_t RegexMatcher::decode(const char*& p) const {
  unsigned char lead = static_cast<unsigned char>(*p++);
  if (lead < 0x80) return lead;
  int32_t c = utf8DecodeTail(lead, p, end_ - p);
  return c < 0 ? kMalformed : c;
}

// p is a copy, so peeking never moves pos_. The -1 at the end is not a word character, so \b holds
// after a final word character.
int32_t RegexMatcher::peek(const char* p) const { return p < end_ ? decode(p) : -1; }

void RegexMatcher::start(int pc, const char* searchStart) {
  pos_ = searchStart;
  prev_ = -1;
  // prev_ is the code point before searchStart, so \b and multiline ^ see the text before a later
  // search start; at text_ it is -1.
  if (searchStart > text_) {
    const char* p = searchStart;
    utf8Back(p, text_);
    prev_ = decode(p);
    if (p != searchStart) prev_ = kMalformed;  // the search start lies inside a sequence
  }
  for (size_t i = 0; i < visited_.size(); ++i) visited_[i] = -1;
  generation_ = 0;
  matched_ = false;
  everMatched_ = false;
  next_.clear();
  current_.clear();
  for (int i = 0; i < numSave_; ++i) slots_[i] = -1;
  // The start closure is built in generation 0 into next_ and then becomes current_. Each later
  // position gets its own generation, so visited_ needs no clearing between steps.
  addThread(pc);
  current_.swap(next_);
  next_.clear();
  generation_ = 1;
}

// Follows every non-consuming path from pc at pos_, depth first in priority order, with branches_
// as a stack of pc-plus-slots records. Consuming instructions join next_ in the order they are
// reached, so next_ stays sorted by priority. A pc already reached in this generation is skipped,
// because the earlier path outranks it; this bounds each step by the program length.
void RegexMatcher::addThread(int pc) {
  const int32_t position = int32_t(pos_ - text_);
  for (;;) {
    bool ended = true;
    if (visited_[pc] != generation_) {
      visited_[pc] = generation_;
      if (pc >= length_) {
        // result_ takes this thread's slots. With stopAtFirst_ false (matchWhole), lower-priority
        // paths still run and may overwrite it.
        for (int i = 0; i < numSave_; ++i) result_[i] = slots_[i];
        matched_ = everMatched_ = true;
      } else {
        ended = false;
        int32_t w = prog_[pc];
        if (w <= 0) {
          pc = -w;
        } else {
          switch (w) {
            case LineStart:
              // Without m, ^ holds only at text_, even when a search starts later.
              if (pos_ == text_ || ((flags_ & Regex::FlagMultiline) && isRegexLineTerminator(prev_))) ++pc;
              else ended = true;
              break;
            case LineEnd:
              if (pos_ == end_ || ((flags_ & Regex::FlagMultiline) && isRegexLineTerminator(peek(pos_)))) ++pc;
              else ended = true;
              break;
            case WordBoundary:
            case NotWordBoundary:
              // The boundary holds when exactly one side is a word character: in "a b" at offset
              // 1, 'a' is a word character and ' ' is not.
              if ((isWordChar(prev_) != isWordChar(peek(pos_))) == (w == WordBoundary)) ++pc;
              else ended = true;
              break;
            case Split:
            case SplitLazy: {
              // Split prefers its operand and SplitLazy the next word. The other choice is pushed
              // with a copy of the slots, so it resumes with the captures it had at the split.
              int32_t first = w == Split ? prog_[pc + 1] : pc + 2;
              int32_t second = w == Split ? pc + 2 : prog_[pc + 1];
              branches_.push_back(second);
              branches_.append(slots_.data(), numSave_);
              pc = first;
              break;
            }
            case Save:
              // Slots at or beyond numSave_ are ignored, so a matcher that keeps fewer groups
              // skips their Saves.
              if (prog_[pc + 1] < numSave_) slots_[prog_[pc + 1]] = position;
              pc += 2;
              break;
            case SaveUnset:
            case Unset: {
              int s = prog_[pc + 1];
              int k = prog_[pc + 2];
              if (s < numSave_) {
                int from = s;
                if (w == SaveUnset) slots_[from++] = position;
                // SaveUnset stores the position in slot s and clears k slots after it; Unset
                // clears k slots from s. Both stop at numSave_.
                for (int i = 0; i < k && from + i < numSave_; ++i) slots_[from + i] = -1;
              }
              pc += 3;
              break;
            }
            default:  // a consuming instruction waits for the next step
              next_.push_back(pc);
              next_.append(slots_.data(), numSave_);
              ended = true;
              break;
          }
        }
      }
    }
    if (!ended) continue;
    // Every branch still on the stack ranks below the match just recorded, so they are dropped.
    if (matched_ && stopAtFirst_) {
      branches_.clear();
      return;
    }
    if (branches_.empty()) return;
    // Pops the newest record: a pc followed by numSave_ slot values.
    size_t top = branches_.size() - (1 + numSave_);
    pc = branches_[top];
    for (int i = 0; i < numSave_; ++i) slots_[i] = branches_[top + 1 + i];
    branches_.popBack(1 + numSave_);
  }
}

// With the i flag, consume has already lowered c, and the A to Z part of each range is also tried
// shifted by 32. So "[A-C]" holds 'b' (98): flo 65, fhi 67, and 97 <= 98 <= 99.
bool RegexMatcher::classHolds(int pc, int32_t c) const {
  bool fold = (flags_ & Regex::FlagIgnoreCase) != 0;
  int n = prog_[pc + 1];
  const int32_t* r = prog_ + pc + 2;
  for (int i = 0; i < n; ++i) {
    int32_t lo = r[2 * i], hi = r[2 * i + 1];
    if (lo <= c && c <= hi) return true;
    if (fold) {
      int32_t flo = lo > 'A' ? lo : 'A';
      int32_t fhi = hi < 'Z' ? hi : 'Z';
      if (flo <= fhi && flo + 32 <= c && c <= fhi + 32) return true;
    }
  }
  return false;
}

int RegexMatcher::consume(int pc, int32_t c) const {
  switch (prog_[pc]) {
    case AnyButLineEnd: return isRegexLineTerminator(c) ? -1 : pc + 1;
    case Any: return pc + 1;
    case Char: return c == prog_[pc + 1] ? pc + 2 : -1;
    case CharFold: return foldAscii(c) == foldAscii(prog_[pc + 1]) ? pc + 2 : -1;
    default: {  // Class, NotClass
      if (flags_ & Regex::FlagIgnoreCase) c = foldAscii(c);
      bool holds = classHolds(pc, c);
      if (holds != (prog_[pc] == Class)) return -1;
      // A class takes the opcode, the count and two words per range.
      return pc + 2 + 2 * prog_[pc + 1];
    }
  }
}

void RegexMatcher::step() {
  int32_t c = decode(pos_);
  // prev_ becomes the consumed code point, for the assertions checked in the closure at the new
  // position.
  prev_ = c;
  matched_ = false;
  const size_t width = 1 + numSave_;
  for (size_t t = 0; t < current_.size(); t += width) {
    int pc = current_[t];
    int successor = consume(pc, c);
    if (successor >= 0) {
      // Each thread's own slots are restored before its successor is followed.
      for (int i = 0; i < numSave_; ++i) slots_[i] = current_[t + 1 + i];
      addThread(successor);
      if (matched_ && stopAtFirst_) break;  // the rest have lower priority
    }
  }
  current_.swap(next_);
  next_.clear();
  ++generation_;
}

bool RegexMatcher::matchWhole() {
  // entry_ skips the search prefix, so the match must start at text_. matched_ is reset by every
  // step, so only the closure at end_ counts.
  start(entry_, text_);
  while (pos_ < end_ && threadsLeft()) step();
  return pos_ == end_ && matched_;
}

bool RegexMatcher::searchAny() {
  start(searchEntry_, text_);
  for (;;) {
    // Stops as soon as any match is recorded; no positions are kept.
    if (everMatched_) return true;
    if (pos_ >= end_ || !threadsLeft()) return false;
    step();
  }
}

// find runs to the end instead of stopping at the first match, because threads ranked above the
// matching one stay in next_ and may reach a preferred match that overwrites result_. "a+" over
// "aaa" ends with [0, 3].
bool RegexMatcher::find(const char* searchStart) {
  start(searchEntry_, searchStart);
  while (pos_ < end_ && threadsLeft()) step();
  return everMatched_;
}

bool RegexMatcher::nextMatch() {
  if (iterDone_) return false;
  if (!find(iterStart_)) {
    iterDone_ = true;
    return false;
  }
  const char* matchStart = text_ + result_[0];
  const char* matchEnd = text_ + result_[1];
  // After an empty match, the next search starts one code point later, and an empty match at end_
  // is the last. x* over "abc" gives empty matches at 0, 1, 2 and 3.
  if (matchEnd != matchStart) {
    iterStart_ = matchEnd;
  } else if (matchEnd >= end_) {
    iterDone_ = true;
  } else {
    const char* p = matchEnd;
    decode(p);
    iterStart_ = p;
  }
  return true;
}

const char* RegexMatcher::slotPtr(int i) const {
  return i < numSave_ && result_[i] >= 0 ? text_ + result_[i] : nullptr;
}

// ---- Operations of plat::Regex ----

namespace {

const char* textEnd(const char* text, const char* end) { return end ? end : text + strlen(text); }

// True when templ holds "$" followed by a digit.
bool usesGroups(const char* templ) {
  for (const char* p = strchr(templ, '$'); p; p = strchr(p + 1, '$'))
    if (p[1] >= '0' && p[1] <= '9') return true;
  return false;
}

}  // namespace

bool Regex::matches(const char* text, const char* end) const {
  return RegexMatcher(*this, text, textEnd(text, end), -1, false).matchWhole();
}

bool Regex::search(const char* text, const char* end) const {
  return RegexMatcher(*this, text, textEnd(text, end), -1, true).searchAny();
}

const char* Regex::exec(const char* text, const char** end, const char** starts, const char** ends,
                        int wanted) const {
  int used = wanted < groupCount_ ? wanted : groupCount_;
  if (used < 0) used = 0;
  for (int i = 0; i < used; ++i) {
    starts[i] = nullptr;
    if (ends) ends[i] = nullptr;
  }
  // *end is read as input before it is cleared.
  const char* stop = textEnd(text, *end);
  *end = nullptr;
  RegexMatcher matcher(*this, text, stop, used, true);
  if (!matcher.find(text)) return nullptr;
  *end = matcher.slotPtr(1);
  for (int i = 0; i < used; ++i) {
    const char* s = matcher.slotPtr(2 * i + 2);
    const char* e = matcher.slotPtr(2 * i + 3);
    if (!s || !e) continue;  // the group took no part
    starts[i] = s;
    if (ends) ends[i] = e;
  }
  return matcher.slotPtr(0);
}

String Regex::extractGroup(const Regex* re, const char* text) {
  const char* end = nullptr;
  const char* groupStart = nullptr;
  const char* groupEnd = nullptr;
  // With no groups, used is 0, groupStart stays null, and an empty String is returned.
  if (!re->exec(text, &end, &groupStart, &groupEnd, 1) || !groupStart) return String();
  return String(groupStart, int(groupEnd - groupStart));
}

void Regex::expandReplacement(const char* templ, const char* text, const char* textEnd,
                              const char* matchStart, const char* matchEnd, const char* const* groupStarts,
                              const char* const* groupEnds, DString& out) const {
  const char* p = templ;
  while (const char* dollar = strchr(p, '$')) {
    out.append(p, int(dollar - p));
    char c = dollar[1];
    // This assumes a two-character sequence; the number branch below resets p.
    p = dollar + 2;
    if (c == '$') {
      out.append("$");
    } else if (c == '&') {
      out.append(matchStart, int(matchEnd - matchStart));
    } else if (c == '`') {
      out.append(text, int(matchStart - text));
    } else if (c == '\'') {
      out.append(matchEnd, int(textEnd - matchEnd));
    } else {
      long n = 0;
      const char* q = dollar + 1;
      while (*q >= '0' && *q <= '9' && n <= groupCount_) n = n * 10 + (*q++ - '0');
      while (*q >= '0' && *q <= '9') ++q;  // all digits belong to the number
      if (q > dollar + 1 && n >= 1 && n <= groupCount_) {
        // A group that took no part adds nothing.
        if (groupStarts[n - 1]) out.append(groupStarts[n - 1], int(groupEnds[n - 1] - groupStarts[n - 1]));
        p = q;
      } else {
        out.append("$");
        p = dollar + 1;
      }
    }
  }
  out.append(p);
}

int Regex::replace(const char* text, const char* templ, DString& out, bool copyUnmatched, int maxCount) const {
  const char* end = text + strlen(text);
  // When templ has no "$" followed by a digit, the matcher keeps only slots 0 and 1, and slotPtr
  // gives null for every group.
  int groups = usesGroups(templ) ? groupCount_ : 0;
  RegexMatcher matcher(*this, text, end, groups, true);
  std::vector<const char*> starts(groupCount_), ends(groupCount_);
  const char* previousEnd = text;
  int count = 0;
  while (count < maxCount && matcher.nextMatch()) {
    const char* matchStart = matcher.slotPtr(0);
    const char* matchEnd = matcher.slotPtr(1);
    if (copyUnmatched) out.append(previousEnd, int(matchStart - previousEnd));
    for (int g = 0; g < groupCount_; ++g) {
      starts[g] = matcher.slotPtr(2 * g + 2);
      ends[g] = matcher.slotPtr(2 * g + 3);
      // A start without an end counts as taking no part.
      if (!ends[g]) starts[g] = nullptr;
    }
    expandReplacement(templ, text, end, matchStart, matchEnd, starts.data(), ends.data(), out);
    previousEnd = matchEnd;
    ++count;
  }
  if (copyUnmatched) out.append(previousEnd);
  return count;
}

int Regex::replaceFirst(const char* text, const char* templ, DString& out, bool copyUnmatched) const {
  return replace(text, templ, out, copyUnmatched, 1);
}

int Regex::replaceAll(const char* text, const char* templ, DString& out, bool copyUnmatched) const {
  return replace(text, templ, out, copyUnmatched, 2147483647);
}

// Trace of "abc" split by "": matches at 0 and 3 do not cut, matches at 1 and 2 give "a" and "b",
// and the final piece is "c".
void Regex::split(const char* text, CStrVector& pieces) const {
  const char* end = text + strlen(text);
  RegexMatcher matcher(*this, text, end, groupCount_, true);
  const char* pieceStart = text;
  bool matchedEmptyText = false;
  while (matcher.nextMatch()) {
    const char* matchStart = matcher.slotPtr(0);
    const char* matchEnd = matcher.slotPtr(1);
    // When the empty text matches, no piece is added: "" split by "" gives none, while split by
    // "x" gives one empty piece.
    if (text == end) matchedEmptyText = true;
    if (matchStart == matchEnd && (matchStart == pieceStart || matchStart == text || matchStart == end)) continue;
    pieces.add(String(pieceStart, int(matchStart - pieceStart)).str());
    for (int g = 0; g < groupCount_; ++g) {
      const char* s = matcher.slotPtr(2 * g + 2);
      const char* e = matcher.slotPtr(2 * g + 3);
      pieces.add(s && e ? String(s, int(e - s)).str() : nullptr);
    }
    pieceStart = matchEnd;
  }
  // The last piece runs from pieceStart to the NUL.
  if (!matchedEmptyText) pieces.add(pieceStart);
}

}  // namespace plat
