// UTF-8 decoding, validation, repair and the small text display helpers.
#include "tqcore/base/plat/Utf8.h"

#include <cctype>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <locale.h>
#include <string>
#include <unistd.h>

#include "tqcore/base/plat/Exception.h"

namespace plat {

namespace {

const int32_t ReplacementChar = 0xFFFD;

bool isContinuation(unsigned char c) { return (c & 0xC0) == 0x80; }

// Bytes from p up to end, or up to the NUL (at most 4 needed) when end is null.
size_t bytesLeftFrom(const char* p, const char* end) {
  if (end) return end > p ? size_t(end - p) : 0;
  return strnlen(p, 4);
}

bool atEnd(const char* p, const char* end) { return end ? p >= end || !*p : !*p; }

// Decodes the character at p (which is not at the end), advancing p.
// Returns the code point or -1; on -1 p has moved past the bad sequence.
int32_t decodeAt(const char*& p, const char* end) {
  unsigned char lead = static_cast<unsigned char>(*p++);
  if (lead < 0x80) return lead;
  return utf8DecodeTail(lead, p, bytesLeftFrom(p, end));
}

// Continuation bytes a lead byte announces (0 for ASCII, -1 for a byte that
// cannot lead).
int tailCount(unsigned char lead) {
  if (lead < 0x80) return 0;
  if (lead < 0xC0) return -1;
  if (lead < 0xE0) return 1;
  if (lead < 0xF0) return 2;
  if (lead < 0xF8) return 3;
  return -1;
}

int encodedLength(int32_t cp) {
  if (cp < 0x80) return 1;
  if (cp < 0x800) return 2;
  if (cp < 0x10000) return 3;
  return 4;
}

void appendCodePoint(std::string& out, int32_t cp) {
  char buf[4];
  char* p = buf;
  utf8Encode(cp, p);
  out.append(buf, size_t(p - buf));
}

String toNewString(const std::string& s) {
  char* p = new char[s.size() + 1];
  memcpy(p, s.data(), s.size());
  p[s.size()] = 0;
  return String::adopt(p);
}

// wcwidth needs a UTF-8 character type to know wide and combining
// characters; the process locale may be "C", so one is made for it.
int charWidth(int32_t cp) {
  static locale_t utf8Locale = newlocale(LC_CTYPE_MASK, "C.UTF-8", locale_t(0));
  locale_t old = locale_t(0);
  if (utf8Locale) old = uselocale(utf8Locale);
  int w = wcwidth(static_cast<wchar_t>(cp));
  if (utf8Locale) uselocale(old);
  return w < 0 ? 1 : w;
}

// A character above U+007F that changes how the text around it reads: a C1
// control, which a terminal may obey; a line or paragraph separator, at
// which a text view may break the line; a bidirectional control (the marks
// U+061C, U+200E and U+200F, the embeddings, overrides and isolates), which
// reorders the text around it.
bool isLayoutControl(int32_t cp) {
  return (cp >= 0x80 && cp <= 0x9F) || cp == 0x061C || cp == 0x200E || cp == 0x200F ||
         (cp >= 0x2028 && cp <= 0x202E) || (cp >= 0x2066 && cp <= 0x2069);
}

// escape 'M' and the byte's low seven bits, in caret form when they are no
// visible ASCII character.
void appendMetaByte(std::string& out, unsigned char byte, char escape) {
  unsigned char low = byte & 0x7F;
  out += escape;
  out += 'M';
  if (low < 33 || low > 126) {
    out += '^';
    out += static_cast<char>(low ^ 64);
  } else {
    out += '-';
    out += static_cast<char>(low);
  }
}

// A layout control: a C1 control as its code point's byte, the others as
// escape "U+XXXX".
void appendLayoutControl(std::string& out, int32_t cp, char escape) {
  if (cp <= 0xFF) {
    appendMetaByte(out, static_cast<unsigned char>(cp), escape);
    return;
  }
  static const char digits[] = "0123456789ABCDEF";
  out += escape;
  out += "U+";
  for (int shift = 12; shift >= 0; shift -= 4) out += digits[(cp >> shift) & 0xF];
}

}  // namespace

int32_t utf8DecodeTail(unsigned char lead, const char*& p, size_t bytesLeft) {
  int count = tailCount(lead);
  if (count <= 0) return -1;  // ASCII, a stray continuation byte or 0xF8 and up
  int32_t cp = lead & (0x3F >> count);
  const unsigned char* q = reinterpret_cast<const unsigned char*>(p);
  int avail = bytesLeft < size_t(count) ? int(bytesLeft) : count;
  int taken = 0;
  while (taken < avail && isContinuation(q[taken])) {
    cp = (cp << 6) | (q[taken] & 0x3F);
    taken++;
  }
  p += taken;
  if (taken < count) return -1;
  if (cp < (count == 1 ? 0x80 : count == 2 ? 0x800 : 0x10000)) return -1;  // overlong
  if (cp > 0x10FFFF) return -1;
  if (cp >= 0xD800 && cp <= 0xDFFF) return -1;
  if ((cp >= 0xFDD0 && cp <= 0xFDEF) || (cp & 0xFFFE) == 0xFFFE) return -1;
  return cp;
}

void utf8Encode(int32_t codePoint, char*& p) {
  if (codePoint < 0 || codePoint > 0x10FFFF) throw Exception("Unicode out of range");
  unsigned char* q = reinterpret_cast<unsigned char*>(p);
  int n = encodedLength(codePoint);
  switch (n) {
    case 1:
      q[0] = static_cast<unsigned char>(codePoint);
      break;
    case 2:
      q[0] = static_cast<unsigned char>(0xC0 | (codePoint >> 6));
      q[1] = static_cast<unsigned char>(0x80 | (codePoint & 0x3F));
      break;
    case 3:
      q[0] = static_cast<unsigned char>(0xE0 | (codePoint >> 12));
      q[1] = static_cast<unsigned char>(0x80 | ((codePoint >> 6) & 0x3F));
      q[2] = static_cast<unsigned char>(0x80 | (codePoint & 0x3F));
      break;
    default:
      q[0] = static_cast<unsigned char>(0xF0 | (codePoint >> 18));
      q[1] = static_cast<unsigned char>(0x80 | ((codePoint >> 12) & 0x3F));
      q[2] = static_cast<unsigned char>(0x80 | ((codePoint >> 6) & 0x3F));
      q[3] = static_cast<unsigned char>(0x80 | (codePoint & 0x3F));
      break;
  }
  p += n;
}

void utf8Back(const char*& p, const char* start) {
  const char* limit = start ? start : p - 4;
  if (p <= limit) return;
  --p;
  while (p > limit && isContinuation(static_cast<unsigned char>(*p))) --p;
}

void utf8Back(char*& p, const char* start) {
  const char* q = p;
  utf8Back(q, start);
  p -= (p - q);
}

bool isValidUtf8(const char* begin, const char* end) {
  if (!begin) return true;
  const char* p = begin;
  while (!atEnd(p, end)) {
    if (decodeAt(p, end) < 0) return false;
  }
  return true;
}

String makeValidUtf8(const char* begin, const char* end, int maxBytes) {
  std::string out;
  const char* p = begin;
  while (p && !atEnd(p, end)) {
    const char* charStart = p;
    int32_t cp = decodeAt(p, end);
    size_t len = cp < 0 ? 3 : size_t(p - charStart);
    if (maxBytes >= 0 && out.size() + len > size_t(maxBytes)) break;
    if (cp < 0)
      appendCodePoint(out, ReplacementChar);
    else
      out.append(charStart, len);
  }
  return toNewString(out);
}

int utf8AlignRange(const char* text, int& start, int& length) {
  int textLen = text ? int(strlen(text)) : 0;
  int skipped = 0;
  if (start < 0) start = 0;
  if (start > textLen) start = textLen;
  while (start < textLen && isContinuation(static_cast<unsigned char>(text[start]))) {
    start++;
    skipped++;
  }
  int remaining = textLen - start;
  if (length < 0) {
    length = remaining;
    return textLen;
  }
  length -= skipped;
  if (length < 0) length = 0;
  if (length > remaining) length = remaining;
  int end = start + length;
  while (end < textLen && isContinuation(static_cast<unsigned char>(text[end]))) end++;
  length = end - start;
  return textLen;
}

int utf8AlignRange(const char* text, int& start) {
  int length = 0;
  return utf8AlignRange(text, start, length);
}

int utf8DisplayWidth(const char* begin, const char* end) {
  int width = 0;
  const char* p = begin;
  while (p && !atEnd(p, end)) {
    int32_t cp = decodeAt(p, end);
    if (cp < 0) break;
    width += cp < 0x80 && cp >= 0x20 && cp != 0x7F ? 1 : charWidth(cp);
  }
  return width;
}

String utf8ToLatin1(const char* text, int length, int& outLength) {
  std::string out;
  const char* p = text;
  const char* end = text ? text + (length > 0 ? length : 0) : nullptr;
  while (p && p < end && *p) {
    const char* charStart = p;
    unsigned char lead = static_cast<unsigned char>(*p++);
    int32_t cp = lead < 0x80 ? lead : utf8DecodeTail(lead, p, size_t(end - p));
    if (cp < 0) {
      // A sequence whose only fault is that the range ends inside it.
      bool cutOff = p == end && tailCount(lead) > int(end - charStart) - 1;
      if (cutOff) out += '?';
      break;
    }
    if (cp < 256)
      out += static_cast<char>(cp);
    else if (cp == 0x20AC)
      out += static_cast<char>(0x80);
    else
      out += '?';
  }
  outLength = int(out.size());
  return toNewString(out);
}

Latin1Text utf8ToLatin1(const char* text, int length) {
  Latin1Text result;
  result.text = utf8ToLatin1(text, length < 0 ? 0 : length, result.length);
  return result;
}

String latin1ToUtf8(const char* text, int length, int& outLength) {
  std::string out;
  for (int i = 0; text && i < length; i++) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    if (c < 0x80)
      out += static_cast<char>(c);
    else
      appendCodePoint(out, c == 0x80 ? 0x20AC : c);
  }
  outLength = int(out.size());
  return toNewString(out);
}

String escapeControlChars(const char* text, char escape) {
  return escapeControlChars(text, text ? strlen(text) : 0, escape);
}

String escapeControlChars(const char* text, size_t length, char escape) {
  std::string out;
  const char* p = text;
  const char* end = text ? text + length : nullptr;
  while (p && p < end) {
    unsigned char c = static_cast<unsigned char>(*p);
    if (*p == escape) {
      out += escape;
      out += escape;
      p++;
    } else if (c < 0x80) {
      if (c < 32 || c == 127) {
        out += escape;
        out += '^';
        out += static_cast<char>(c ^ 64);
      } else {
        out += static_cast<char>(c);
      }
      p++;
    } else {
      const char* s = p;
      int32_t cp = decodeAt(p, end);
      if (cp < 0) {
        for (; s < p; s++) appendMetaByte(out, static_cast<unsigned char>(*s), escape);
      } else if (isLayoutControl(cp)) {
        appendLayoutControl(out, cp, escape);
      } else {
        out.append(s, size_t(p - s));
      }
    }
  }
  return toNewString(out);
}

bool isPlainUtf8(const char* begin, const char* end) {
  for (const char* p = begin; p && p < end;) {
    int32_t cp = decodeAt(p, end);
    if (cp < 0 || isLayoutControl(cp)) return false;
  }
  return true;
}

bool globMatch(const char* pattern, const char* text, bool caseSensitive) {
  const char* p = pattern ? pattern : "";
  const char* t = text ? text : "";
  auto same = [caseSensitive](char a, char b) {
    if (caseSensitive) return a == b;
    return tolower(static_cast<unsigned char>(a)) == tolower(static_cast<unsigned char>(b));
  };
  // Greedy match with one backtrack point: the latest '*' and where in the
  // text it started; on a mismatch that '*' takes one more byte.
  const char* star = nullptr;
  const char* mark = nullptr;
  while (*t) {
    if (*p == '*') {
      star = ++p;
      mark = t;
    } else if (*p && same(*p, *t)) {
      p++;
      t++;
    } else if (star) {
      p = star;
      t = ++mark;
    } else {
      return false;
    }
  }
  while (*p == '*') p++;
  return !*p;
}

int32_t stripMnemonic(char* label, int* position) {
  int32_t mnemonic = 0;
  int pos = -1;
  bool found = false;
  char* w = label;
  const char* r = label;
  while (r && *r) {
    if (*r != '&') {
      *w++ = *r++;
      continue;
    }
    if (r[1] == '&') {
      *w++ = '&';
      r += 2;
      continue;
    }
    r++;  // a single marker: dropped; only the first one names the mnemonic
    if (!found && *r) {
      found = true;
      const char* q = r;
      int32_t cp = decodeAt(q, nullptr);
      if (cp > 0) {
        mnemonic = cp;
        pos = int(w - label);
      }
    }
    found = true;
  }
  if (w) *w = 0;
  if (position) *position = pos;
  return mnemonic;
}

bool isTerminal(int fd) { return isatty(fd) == 1; }

bool isColourTerminal(int fd) {
  if (!isTerminal(fd)) return false;
  const char* term = getenv("TERM");
  return term && (strstr(term, "xterm") || strstr(term, "ansi") || strstr(term, "color"));
}

void setTerminalColour(FILE* stream, const char* attributes, bool flush) {
  fprintf(stream, "\033[%sm", attributes ? attributes : "");
  if (flush) fflush(stream);
}

}  // namespace plat
