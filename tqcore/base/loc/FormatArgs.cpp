// Argument lists, the expansion of %D, %S and %X directives, and the
// directives of a text as the expansion reads them.
#include "tqcore/base/loc/FormatArgs.h"

#include <cstring>
#include <cstdio>

#include "tqcore/base/loc/Localize.h"
#include "tqcore/base/plat/LogSrc.h"
#include "tqcore/base/plat/Utf8.h"

namespace loc {

FormatArgs::Arg& FormatArgs::append(Kind kind) {
  tail_->reset(new Arg{kind, 0, 0, std::string(), nullptr});
  Arg& arg = **tail_;
  tail_ = &arg.next;
  ++count_;
  return arg;
}

FormatArgs& FormatArgs::addInt(int32_t value) {
  append(Signed).s = value;
  return *this;
}

FormatArgs& FormatArgs::addUnsigned(uint64_t value) {
  append(Unsigned).u = value;
  return *this;
}

FormatArgs& FormatArgs::addText(const char* text) {
  append(Text).text = text ? text : "";
  return *this;
}

const FormatArgs::Arg* FormatArgs::get(int n) const {
  if (n < 1) return nullptr;
  const Arg* arg = head_.get();
  for (int i = 1; arg && i < n; ++i) arg = arg->next.get();
  return arg;
}

namespace {

// Larger numbers are refused rather than overflowing.
const int MaxDirectiveNumber = 100000000;

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Reads a decimal number at p (advancing it); -1 when it is too large.
int readNumber(const char*& p) {
  long n = 0;
  bool tooLarge = false;
  while (isDigit(*p)) {
    if (!tooLarge) n = n * 10 + (*p - '0');
    if (n > MaxDirectiveNumber) tooLarge = true;
    ++p;
  }
  return tooLarge ? -1 : int(n);
}

// The parts of one directive.
struct DirectiveParts {
  bool plus = false;
  int argNumber = -1;
  int precision = -1;
  char letter = 0;
};

// Reads the directive after a "%" at p into parts. Returns the position
// after its letter, or null when the directive is bad whatever the
// arguments: a part twice, a number of 0 or too large, a number without its
// "$", a "." without a number, a letter other than D, S and X, "+" with
// other than D or a precision with other than S.
const char* scanDirective(const char* p, DirectiveParts& parts) {
  for (;;) {
    if (*p == '+') {
      if (parts.plus) return nullptr;
      parts.plus = true;
      ++p;
    } else if (isDigit(*p)) {
      if (parts.argNumber >= 0) return nullptr;
      parts.argNumber = readNumber(p);
      if (parts.argNumber < 1 || *p != '$') return nullptr;
      ++p;
    } else if (*p == '.') {
      if (parts.precision >= 0) return nullptr;
      ++p;
      if (!isDigit(*p)) return nullptr;
      parts.precision = readNumber(p);
      if (parts.precision < 1) return nullptr;
    } else {
      break;
    }
  }
  parts.letter = *p;
  if (parts.letter != 'D' && parts.letter != 'S' && parts.letter != 'X') return nullptr;
  if (parts.plus && parts.letter != 'D') return nullptr;
  if (parts.precision >= 0 && parts.letter != 'S') return nullptr;
  return p + 1;
}

// What follows one "%" of a format, read from p (just after it).
struct Piece {
  enum Kind { Percent, Good, Bad } kind;
  DirectiveParts parts;
  // Where reading goes on: after "%%" or the directive's letter; for a bad
  // directive, p itself (the text after its "%" is plain text).
  const char* end;
};

Piece readPiece(const char* p) {
  Piece piece{Piece::Percent, DirectiveParts(), p + 1};
  if (*p == '%') return piece;
  const char* end = scanDirective(p, piece.parts);
  piece.kind = end ? Piece::Good : Piece::Bad;
  piece.end = end ? end : p;
  return piece;
}

// Expands a well-formed directive into out; false when args has no
// argument that suits it.
bool expandDirective(const DirectiveParts& parts, const FormatArgs& args, std::string& out) {
  const FormatArgs::Arg* arg;
  if (parts.argNumber >= 0) {
    arg = args.get(parts.argNumber);
  } else {
    arg = args.count() == 1 ? args.get(1) : nullptr;
  }
  if (!arg) return false;
  if (parts.plus && arg->kind != FormatArgs::Signed) return false;

  char buf[32];
  switch (parts.letter) {
  case 'D':
    if (arg->kind == FormatArgs::Signed)
      snprintf(buf, sizeof buf, parts.plus ? "%+d" : "%d", int(arg->s));
    else if (arg->kind == FormatArgs::Unsigned)
      snprintf(buf, sizeof buf, "%llu", (unsigned long long)arg->u);
    else
      return false;
    out += buf;
    break;
  case 'X':
    if (arg->kind != FormatArgs::Unsigned) return false;
    snprintf(buf, sizeof buf, "%llx", (unsigned long long)arg->u);
    out += buf;
    break;
  default:  // 'S'
    if (arg->kind != FormatArgs::Text) return false;
    if (parts.precision >= 0)
      out += plat::makeValidUtf8(arg->text.c_str(), nullptr, parts.precision).str();
    else
      out += arg->text;
    break;
  }
  return true;
}

}  // namespace

plat::String formatArgs(const char* format, const FormatArgs& args) {
  if (!format) format = "";
  std::string out;
  out.reserve(strlen(format) * 2);
  bool bad = false;
  const char* p = format;
  while (*p) {
    const char* percent = strchr(p, '%');
    if (!percent) {
      out += p;
      break;
    }
    out.append(p, percent - p);
    Piece piece = readPiece(percent + 1);
    if (piece.kind == Piece::Percent) {
      out += '%';
    } else if (piece.kind == Piece::Bad || !expandDirective(piece.parts, args, out)) {
      bad = true;
      out += "%%";
      piece.end = percent + 1;
    }
    p = piece.end;
  }
  if (bad) logSrc().error("Bad loc string for args - %s", format);
  return plat::String(out.c_str());
}

std::vector<Directive> directivesOf(const char* text) {
  std::vector<Directive> found;
  for (const char* percent = text ? strchr(text, '%') : nullptr; percent;) {
    Piece piece = readPiece(percent + 1);
    if (piece.kind == Piece::Good)
      found.push_back(Directive{std::string(percent, piece.end), false});
    if (piece.kind == Piece::Bad)
      found.push_back(Directive{std::string(percent, percent[1] ? 2 : 1), true});
    percent = strchr(piece.end, '%');
  }
  return found;
}

}  // namespace loc
