// plat::RegexMatcher: the state of one run of a plat::Regex program over a
// text. All alternatives advance together, one code point at a time, as an
// ordered list of threads; the order reproduces the leftmost-first choice of
// a backtracking matcher, and each program index is visited at most once per
// step, so no pattern can make a run slower than (text length + 1) x program
// length. Built for one operation on the calling thread, never shared.
#pragma once

#include <cstdint>

#include "tqcore/base/plat/Regex.h"
#include "tqcore/base/plat/SmallVector.h"

namespace plat {

class RegexMatcher {
public:
  // groups < 0 keeps no slots (a whole-text match or a plain search);
  // otherwise the whole match and the first groups groups are recorded.
  // stopAtFirst drops threads of lower priority than a match found.
  RegexMatcher(const Regex& re, const char* text, const char* end, int groups, bool stopAtFirst);

  // True when the whole text matches (runs from the pattern's entry).
  bool matchWhole();
  // True when some part of the text matches.
  bool searchAny();
  // Finds the first match from searchStart (its preferred extent); false
  // when there is none.
  bool find(const char* searchStart);
  // The next match of an iteration over the text: from the end of the last
  // one (one code point further after an empty match); an empty match at the
  // text end is the last.
  bool nextMatch();

  // Slot i of the last match as a pointer into the text, null when unset.
  const char* slotPtr(int i) const;

private:
  void start(int pc, const char* searchStart);
  void addThread(int pc);
  void step();
  // The successor of the consuming instruction at pc for c, or -1.
  int consume(int pc, int32_t c) const;
  bool classHolds(int pc, int32_t c) const;
  // The code point at p without moving (-1 at the text end).
  int32_t peek(const char* p) const;
  int32_t decode(const char*& p) const;
  bool threadsLeft() const { return !current_.empty(); }

  const int32_t* prog_;
  int length_;
  int entry_;
  int searchEntry_;
  int numSave_;
  int flags_;
  bool stopAtFirst_;
  const char* text_;
  const char* end_;
  const char* pos_;
  const char* iterStart_;
  bool iterDone_ = false;
  int32_t generation_ = 0;
  int32_t prev_ = -1;
  bool matched_ = false;
  bool everMatched_ = false;

  SmallVector<int32_t, 336> current_;
  SmallVector<int32_t, 336> next_;
  SmallVector<int32_t, 336> branches_;
  SmallVector<int32_t, 128> visited_;
  SmallVector<int32_t, 20> slots_;
  SmallVector<int32_t, 20> result_;
};

}  // namespace plat
