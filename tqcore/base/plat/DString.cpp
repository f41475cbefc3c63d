// The growable text builder.

#include "tqcore/base/plat/DString.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>

#include "tqcore/base/plat/AssertionFail.h"
#include "tqcore/base/plat/Exception.h"
#include "tqcore/base/plat/StrUtil.h"
#include "tqcore/base/plat/String.h"
#include "tqcore/base/plat/Utf8.h"

namespace plat {

namespace {

// vsnprintf on glibc reports the needed length, and a negative count only for
// errors that more room cannot fix (such as an unencodable wide character);
// the doubling retry stops here instead of growing until memory runs out.
const int MaxFormatGuess = 1 << 24;

// Characters allowed in a bare "$NAME" for expandVars: ASCII letters, digits and "_". The first
// other character ends the name, so in "$X-1" the name is "X".
bool isNameChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

// Only space and tab count as blanks for wordWrap. Line feeds are handled on their own, and any
// other whitespace counts as part of a word.
bool isWrapBlank(char c) { return c == ' ' || c == '\t'; }

}  // namespace

DString::DString(const char* fmt, ...) : buf_(nullptr), capacity_(0), length_(0) {
  va_list args;
  va_start(args, fmt);
  vappendf(fmt, args);
  va_end(args);
}

// Starting empty means the assignment's delete[] of buf_ deletes null.
DString::DString(const DString& other) : buf_(nullptr), capacity_(0), length_(0) { *this = other; }

DString::DString(DString&& other) noexcept
    : buf_(other.buf_), capacity_(other.capacity_), length_(other.length_) {
  other.buf_ = nullptr;
  other.capacity_ = 0;
  other.length_ = 0;
}

DString& DString::operator=(const DString& other) {
  if (this == &other) return *this;
  char* copy = nullptr;
  if (other.buf_) {
    // The copy gets the other builder's full capacity but only length plus the NUL is copied. It
    // is allocated before the old buffer is freed.
    copy = new (std::nothrow) char[size_t(other.capacity_)];
    if (!copy) abort();
    memcpy(copy, other.buf_, size_t(other.length_) + 1);
  }
  delete[] buf_;
  buf_ = copy;
  capacity_ = other.capacity_;
  length_ = other.length_;
  return *this;
}

DString& DString::operator=(DString&& other) noexcept {
  if (this != &other) {
    delete[] buf_;
    buf_ = other.buf_;
    capacity_ = other.capacity_;
    length_ = other.length_;
    other.buf_ = nullptr;
    other.capacity_ = 0;
    other.length_ = 0;
  }
  return *this;
}

void DString::clear() {
  if (buf_) buf_[0] = 0;
  length_ = 0;
}

// A builder that never allocated still hands back a fresh one-byte "", so the caller can always
// delete[] the result.
char* DString::release() {
  char* p = buf_;
  if (!p) {
    p = new (std::nothrow) char[1];
    if (!p) abort();
    p[0] = 0;
  }
  buf_ = nullptr;
  capacity_ = 0;
  length_ = 0;
  return p;
}

// No caller of ensure reads from the old buffer, so it is freed at once.
void DString::ensure(int n) { delete[] regrow(n); }

// The capacity is the smallest power of two, at least 8, that is not below n. For example, n = 20
// goes 8, 16, 32 and gives 32. The text and its NUL move to the new buffer. The old one is
// returned so that a source pointing into it stays readable.
char* DString::regrow(int n) {
  if (n <= capacity_) return nullptr;
  if (n < 0) abort();
  size_t cap = 8;
  while (cap < size_t(n)) cap *= 2;
  // A capacity must stay an int; beyond that the text cannot grow.
  if (cap > size_t(0x7fffffff)) cap = size_t(0x7fffffff);
  char* p = new (std::nothrow) char[cap];
  if (!p) abort();
  if (buf_) memcpy(p, buf_, size_t(length_) + 1);
  else p[0] = 0;
  char* old = buf_;
  buf_ = p;
  capacity_ = int(cap);
  return old;
}

// Checks against the whole capacity, not just the text, so pointers past the NUL also count.
bool DString::holds(const char* p) const { return buf_ && p >= buf_ && p < buf_ + capacity_; }

void DString::reserve(int n) { ensure(n); }

void DString::append(const char* text, int maxLen) {
  if (!text) return;
  size_t n = strLenN(text, maxLen);
  // Keeps length_ + n + 1 within an int before the buffer grows.
  if (n > size_t(0x7ffffffe - length_)) abort();
  // The text may be part of this builder's own buffer: keep that alive
  // until it has been copied.
  std::unique_ptr<char[]> old(regrow(length_ + int(n) + 1));
  // memmove rather than memcpy, because when no growth happened the text may lie inside buf_
  // itself.
  memmove(buf_ + length_, text, n);
  length_ += int(n);
  buf_[length_] = 0;
}

void DString::appendf(const char* fmt, ...) {
  va_list args;
  va_start(args, fmt);
  vappendf(fmt, args);
  va_end(args);
}

// Output is formatted into 256 bytes of local scratch first. When vsnprintf reports that n bytes
// are needed, it retries with exactly n + 1 bytes on the heap. For example, a 300-byte result
// fails into 256 bytes, then fits in 301. A negative result doubles the room up to MaxFormatGuess,
// then gives up and appends nothing.
void DString::vappendf(const char* fmt, va_list args) {
  // First room: the current text plus the format's length (growth rule).
  // An argument may be this builder's own text: the replaced buffer stays
  // alive, and the output goes to scratch space rather than the buffer, until
  // vsnprintf has read it.
  int guess = int(strLenN(fmt, MaxFormatGuess));
  std::unique_ptr<char[]> entryBuffer(regrow(length_ + guess + 1));
  char local[256];
  std::unique_ptr<char[]> heap;
  char* out = local;
  int room = int(sizeof(local));
  for (;;) {
    va_list copy;
    va_copy(copy, args);
    int n = vsnprintf(out, size_t(room), fmt, copy);
    va_end(copy);
    // Only now, after every argument has been read, does the text go into buf_.
    if (n >= 0 && n < room) {
      ensure(length_ + n + 1);
      memcpy(buf_ + length_, out, size_t(n));
      length_ += n;
      buf_[length_] = 0;
      return;
    }
    if (n >= 0) {
      if (n > 0x7ffffffe - length_) abort();
      room = n + 1;
    } else {
      if (room >= MaxFormatGuess) return;
      room *= 2;
    }
    heap.reset(new (std::nothrow) char[size_t(room)]);
    if (!heap) abort();
    out = heap.get();
  }
}

// The code point is encoded once (at most 4 bytes plus NUL) and copied count times. If the
// encoding comes out empty, nothing is appended.
void DString::appendChar(int32_t codePoint, int count) {
  if (count < 1) return;
  char enc[5] = "";
  strAppendChar(enc, sizeof(enc), codePoint, 1);
  int n = int(strlen(enc));
  if (n == 0) return;
  // Division avoids overflow in the check that n * count still fits.
  if (count > (0x7ffffffe - length_) / n) abort();
  ensure(length_ + n * count + 1);
  for (int i = 0; i < count; ++i) {
    memcpy(buf_ + length_, enc, size_t(n));
    length_ += n;
  }
  buf_[length_] = 0;
}

void DString::replace(int start, int end, const char* text, int maxLen) {
  if (start > end || start < 0 || end > length_) return;
  int n = int(strLenN(text, maxLen));
  int newLength = length_ - (end - start) + n;
  // The result is built in a separate builder so that text may point into this one. For example,
  // "hello" with replace(1, 3, "XY") gives "h" + "XY" + "lo" = "hXYlo".
  DString out;
  out.ensure(newLength + 1);
  out.append(str(), start);
  out.append(text, n);
  out.append(str() + end);
  *this = std::move(out);
}

void DString::appendReplace(const char* source, const char* find, const char* replacement) {
  size_t findLen = strLen(find);
  // The assertion comes before the null check, so an empty find fails even when source is null.
  PLAT_ASSERT(findLen);
  if (!source) return;
  // If any argument lies in this buffer, the appends below could move it. So the result is built
  // elsewhere and appended once.
  if (holds(source) || holds(find) || holds(replacement)) {
    DString out;
    out.appendReplace(source, find, replacement);
    append(out.str(), out.length());
    return;
  }
  // Scanning resumes after each hit. So "a.b.c" with "." to "--" gives "a--b--c", and "aaa" with
  // "aa" replaced gives one replacement followed by "a".
  for (;;) {
    const char* hit = strstr(source, find);
    if (!hit) break;
    append(source, int(hit - source));
    append(replacement);
    source = hit + findLen;
  }
  append(source);
}

void DString::replaceAll(const char* find, const char* replacement) {
  DString out;
  out.appendReplace(str(), find, replacement);
  *this = std::move(out);
}

bool DString::makeValidUtf8() {
  if (isValidUtf8(str(), str() + length_)) return false;
  String repaired = plat::makeValidUtf8(str(), str() + length_);
  clear();
  append(repaired.str());
  return true;
}

// Each step takes a chunk: the blanks and the word after them. Blanks are counted in bytes and
// words in display width. The first chunk of a line always fits, even if it is wider than width.
// Example: width 10, indent 2, "aaaa bbbb cccc". The line reaches column 9, " cccc" would need 14,
// so the output is "aaaa bbbb\n  cccc" at column 6.
void DString::wordWrap(int width, int indent) {
  DString out;
  const char* p = str();
  int column = 0;
  bool lineEmpty = true;
  while (*p) {
    if (*p == '\n') {
      out.append("\n");
      ++p;
      column = 0;
      lineEmpty = true;
      continue;
    }
    const char* blanks = p;
    while (isWrapBlank(*p)) ++p;
    const char* word = p;
    while (*p && *p != '\n' && !isWrapBlank(*p)) ++p;
    int blankWidth = int(word - blanks);
    int wordWidth = utf8DisplayWidth(word, p);
    if (lineEmpty || column + blankWidth + wordWidth <= width) {
      out.append(blanks, int(p - blanks));
      column += blankWidth + wordWidth;
    } else if (word != p) {
      out.append("\n");
      out.appendChar(' ', indent);
      out.append(word, int(p - word));
      column = (indent > 0 ? indent : 0) + wordWidth;
    }
    // Trailing blanks that do not fit are dropped rather than starting a line.
    if (word != p) lineEmpty = false;
  }
  *this = std::move(out);
}

void DString::expandVars(const char* templ, const std::map<std::string, std::string>& vars,
                         bool strict, bool useEnv) {
  // Appending could move the buffer that templ points into, so a copy is expanded instead.
  if (holds(templ)) {
    String copy(templ);
    expandVars(copy.str(), vars, strict, useEnv);
    return;
  }
  const char* p = templ ? templ : "";
  while (*p) {
    const char* dollar = strchr(p, '$');
    if (!dollar) {
      append(p);
      return;
    }
    append(p, int(dollar - p));
    p = dollar + 1;
    std::string name;
    if (*p == '$') {
      append("$");
      ++p;
      continue;
    }
    if (*p == '{') {
      // An unclosed "${" takes the rest of the template as the name.
      const char* close = strchr(p + 1, '}');
      const char* nameEnd = close ? close : p + 1 + strlen(p + 1);
      name.assign(p + 1, nameEnd);
      p = close ? close + 1 : nameEnd;
      if (name.empty()) {
        append("$");
        continue;
      }
    } else {
      const char* start = p;
      while (isNameChar(*p)) ++p;
      name.assign(start, p);
      // A "$" not followed by a name character is dropped and the next character is kept, so
      // "a$-b" gives "a-b".
      if (name.empty()) continue;
    }
    // vars take precedence over the environment. A name found in neither appends nothing unless
    // strict.
    auto it = vars.find(name);
    if (it != vars.end()) {
      append(it->second.c_str());
      continue;
    }
    const char* env = useEnv ? getenv(name.c_str()) : nullptr;
    if (env) {
      append(env);
    } else if (strict) {
      throw Exception(0, "unknown environment variable: %s", name.c_str());
    }
  }
}

}  // namespace plat
