// Argument lists and the expansion of %D, %S and %X directives.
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

// Expands the directive after a "%" at p into out. Returns the position after
// it, or null when the directive is bad.
const char* expandDirective(const char* p, const FormatArgs& args, std::string& out) {
  bool plus = false;
  int argNumber = -1;
  int precision = -1;
  for (;;) {
    if (*p == '+') {
      if (plus) return nullptr;
      plus = true;
      ++p;
    } else if (isDigit(*p)) {
      if (argNumber >= 0) return nullptr;
      argNumber = readNumber(p);
      if (argNumber < 1 || *p != '$') return nullptr;
      ++p;
    } else if (*p == '.') {
      if (precision >= 0) return nullptr;
      ++p;
      if (!isDigit(*p)) return nullptr;
      precision = readNumber(p);
      if (precision < 1) return nullptr;
    } else {
      break;
    }
  }
  char letter = *p;
  if (letter != 'D' && letter != 'S' && letter != 'X') return nullptr;
  const FormatArgs::Arg* arg;
  if (argNumber >= 0) {
    arg = args.get(argNumber);
  } else {
    arg = args.count() == 1 ? args.get(1) : nullptr;
  }
  if (!arg) return nullptr;
  if (plus && (letter != 'D' || arg->kind != FormatArgs::Signed)) return nullptr;
  if (precision >= 0 && letter != 'S') return nullptr;

  char buf[32];
  switch (letter) {
  case 'D':
    if (arg->kind == FormatArgs::Signed)
      snprintf(buf, sizeof buf, plus ? "%+d" : "%d", int(arg->s));
    else if (arg->kind == FormatArgs::Unsigned)
      snprintf(buf, sizeof buf, "%llu", (unsigned long long)arg->u);
    else
      return nullptr;
    out += buf;
    break;
  case 'X':
    if (arg->kind != FormatArgs::Unsigned) return nullptr;
    snprintf(buf, sizeof buf, "%llx", (unsigned long long)arg->u);
    out += buf;
    break;
  default:  // 'S'
    if (arg->kind != FormatArgs::Text) return nullptr;
    if (precision >= 0)
      out += plat::makeValidUtf8(arg->text.c_str(), nullptr, precision).str();
    else
      out += arg->text;
    break;
  }
  return p + 1;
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
    if (percent[1] == '%') {
      out += '%';
      p = percent + 2;
      continue;
    }
    const char* next = expandDirective(percent + 1, args, out);
    if (!next) {
      bad = true;
      out += "%%";
      next = percent + 1;
    }
    p = next;
  }
  if (bad) logSrc().error("Bad loc string for args - %s", format);
  return plat::String(out.c_str());
}

}  // namespace loc
