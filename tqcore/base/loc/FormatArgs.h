// Expansion of message texts that take arguments. Directives are %D
// (integer), %S (text) and %X (hexadecimal), with an optional "N$" argument
// number, "+" (force a sign, signed %D only) and ".N" (at most N bytes, %S
// only); "%%" is a percent sign. directivesOf lists a text's directives as
// the expansion reads them, for the checks of the catalogues.
//   formatArgs("%1$S of %2$D", FormatArgs().addText("abc").addInt(7)) gives "abc of 7"
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "tqcore/base/plat/String.h"

namespace loc {

// An ordered list of arguments, numbered from 1.
class FormatArgs {
public:
  enum Kind { Signed, Unsigned, Text };
  struct Arg {
    Kind kind;
    int32_t s;
    uint64_t u;
    std::string text;
    std::unique_ptr<Arg> next;
  };

  FormatArgs() : tail_(&head_), count_(0) {}
  FormatArgs(const FormatArgs&) = delete;
  FormatArgs& operator=(const FormatArgs&) = delete;

  // Appends an argument; each returns the list for chaining.
  FormatArgs& addInt(int32_t value);
  FormatArgs& addUnsigned(uint64_t value);
  // The text is copied; null is taken as "".
  FormatArgs& addText(const char* text);

  // Argument number n (from 1), or null when there is none.
  const Arg* get(int n) const;
  int count() const { return count_; }

private:
  Arg& append(Kind kind);

  std::unique_ptr<Arg> head_;
  std::unique_ptr<Arg>* tail_;
  int count_;
};

// A new string with every directive of format replaced by its argument. A
// bad directive (unknown letter, missing or unsuitable argument, "+" or a
// precision where they do not apply, a trailing "%") is written as "%%",
// scanning goes on after its "%", and one error "Bad loc string for args -
// <format>" is logged for the call.
plat::String formatArgs(const char* format, const FormatArgs& args);

// One directive of a text as formatArgs reads it: its text from the "%" to
// the letter ("%1$S", "%+D", "%.20S"). A bad one, which formatArgs refuses
// whatever the arguments, is the "%" with the character after it ("%d",
// "%1", a trailing "%" alone).
struct Directive {
  std::string text;
  bool bad;
  bool operator==(const Directive& o) const { return text == o.text && bad == o.bad; }
  bool operator<(const Directive& o) const { return text != o.text ? text < o.text : bad < o.bad; }
};

// The directives of text in order; "%%" is a percent sign, no directive.
//   directivesOf("%1$S at 5%% %2$D, %d") gives "%1$S", "%2$D" and the bad "%d"
std::vector<Directive> directivesOf(const char* text);

}  // namespace loc
