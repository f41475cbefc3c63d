// Bounded appends, null-safe C-string helpers, tokenisers and secret helpers.

#include "tqcore/base/plat/StrUtil.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <new>
#include <strings.h>

namespace plat {

namespace {

// Number of bytes a UTF-8 sequence with this lead byte claims (1 for ASCII
// and for bytes that cannot lead).
size_t utf8SeqLength(unsigned char lead) {
  if (lead >= 0xF0 && lead <= 0xF7) return 4;
  // 0xE0 to 0xEF lead 3-byte sequences; 0xF8 and up cannot lead, so they count as 1.
  if (lead >= 0xE0) return lead <= 0xEF ? 3 : 1;
  if (lead >= 0xC0) return 2;
  return 1;
}

// After a cut at dst + end, drops a trailing character of the appended part
// [start, end) whose sequence no longer fits whole.
void trimCutUtf8(char* dst, size_t start, size_t end) {
  // A cut sequence starts at most four bytes back, and the scan never goes below start, so text
  // that was there before the append is left untouched.
  size_t lowest = end >= start + 4 ? end - 4 : start;
  for (size_t i = end; i > lowest; --i) {
    unsigned char b = static_cast<unsigned char>(dst[i - 1]);
    // Continuation bytes (10xxxxxx) are passed over on the way back to the lead byte.
    if ((b & 0xC0) == 0x80) continue;
    // "ab" in char[5] plus "c\xC3\xA9" copies "c\xC3", so end is 4; lead 0xC3 at index 3 needs 2
    // bytes and 3 + 2 > 4, so it becomes the NUL and "abc" remains. An ASCII byte, or a lead that
    // fits, ends the scan with nothing changed.
    if (b >= 0xC0 && i - 1 + utf8SeqLength(b) > end) dst[i - 1] = 0;
    return;
  }
}

// Length of dst's text within size bytes; a text that fills the array is
// cut so that there is a NUL.
size_t boundedLength(char* dst, size_t size) {
  size_t len = strnlen(dst, size);
  // With no NUL inside size bytes, the last byte is overwritten so the length is size - 1 at most.
  if (len == size) {
    len = size - 1;
    dst[len] = 0;
  }
  return len;
}

// Picks 1, 2, 3 or 4 bytes by the highest set bit of cp and spreads the bits over a lead byte and
// 6-bit continuation bytes; 0xE9 gives C3 A9 and 0x20AC gives E2 82 AC.
int encodeUtf8(int32_t cp, char* out) {
  if (cp < 0x80) {
    out[0] = char(cp);
    return 1;
  }
  if (cp < 0x800) {
    out[0] = char(0xC0 | (cp >> 6));
    out[1] = char(0x80 | (cp & 0x3F));
    return 2;
  }
  if (cp < 0x10000) {
    out[0] = char(0xE0 | (cp >> 12));
    out[1] = char(0x80 | ((cp >> 6) & 0x3F));
    out[2] = char(0x80 | (cp & 0x3F));
    return 3;
  }
  out[0] = char(0xF0 | (cp >> 18));
  out[1] = char(0x80 | ((cp >> 12) & 0x3F));
  out[2] = char(0x80 | ((cp >> 6) & 0x3F));
  out[3] = char(0x80 | (cp & 0x3F));
  return 4;
}

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// strncmp or strncasecmp.
typedef int (*CompareN)(const char*, const char*, size_t);

bool startsWith(const char* s, const char* prefix, CompareN compare) {
  if (!prefix) return true;
  size_t n = strlen(prefix);
  // A null s matches only an empty prefix.
  if (!s) return n == 0;
  return compare(s, prefix, n) == 0;
}

bool endsWith(const char* s, const char* suffix, CompareN compare) {
  if (!suffix) return true;
  size_t n = strlen(suffix);
  // strLen makes a null s length 0, so only an empty suffix reaches the n == 0 test and compare
  // never sees null.
  size_t len = strLen(s);
  if (n > len) return false;
  return n == 0 || compare(s + len - n, suffix, n) == 0;
}

}  // namespace

void strAppend(char* dst, size_t size, const char* src, int srcLen) {
  if (!dst || size == 0) return;
  size_t len = boundedLength(dst, size);
  size_t n = strLenN(src, srcLen);
  // boundedLength leaves len at most size - 1, so room cannot wrap below zero.
  size_t room = size - 1 - len;
  size_t copy = n < room ? n : room;
  if (copy) memcpy(dst + len, src, copy);
  dst[len + copy] = 0;
  // Only a cut append can end inside a character.
  if (copy < n) trimCutUtf8(dst, len, len + copy);
}

int vstrAppendFormat(char* dst, size_t size, const char* fmt, va_list args) {
  if (!dst || size == 0) return 0;
  size_t len = boundedLength(dst, size);
  // vsnprintf writes at most size - len bytes including the NUL and returns the length the whole
  // output would have had.
  int count = vsnprintf(dst + len, size - len, fmt, args);
  if (count < 0) {
    // A negative count is an output error, so the appended part is dropped.
    dst[len] = 0;
  } else if (size_t(count) >= size - len) {
    // A cut output always ends at size - 1.
    trimCutUtf8(dst, len, size - 1);
  }
  return count;
}

int strAppendFormat(char* dst, size_t size, const char* fmt, ...) {
  va_list args;
  va_start(args, fmt);
  int count = vstrAppendFormat(dst, size, fmt, args);
  va_end(args);
  return count;
}

int bufAppendf(char (&dst)[256], const char* fmt, ...) {
  va_list args;
  va_start(args, fmt);
  int count = vstrAppendFormat(dst, sizeof(dst), fmt, args);
  va_end(args);
  return count;
}

char* bufFormat(char (&dst)[256], const char* fmt, ...) {
  dst[0] = 0;
  va_list args;
  va_start(args, fmt);
  vstrAppendFormat(dst, sizeof(dst), fmt, args);
  va_end(args);
  return dst;
}

void strAppendChar(char* dst, size_t size, int32_t codePoint, int count) {
  if (!dst || size == 0) return;
  size_t len = boundedLength(dst, size);
  char enc[4];
  size_t n = size_t(encodeUtf8(codePoint, enc));
  // Every repetition has the same length n, so once one does not fit, none after it would; e.g.
  // 0xE9 five times into char[8] holding "[" fits 3.
  for (int i = 0; i < count && len + n <= size - 1; ++i) {
    memcpy(dst + len, enc, n);
    len += n;
  }
  dst[len] = 0;
}

size_t strCopy(char* dst, size_t size, const char* src) {
  size_t n = strLen(src);
  if (!dst || size == 0) return n;
  // When size is 1, copy is 0 and dst becomes empty.
  size_t copy = n < size - 1 ? n : size - 1;
  if (copy) memcpy(dst, src, copy);
  dst[copy] = 0;
  return n;
}

size_t strLen(const char* s) { return s ? strlen(s) : 0; }

size_t strLenN(const char* s, int maxLen) {
  if (!s) return 0;
  return maxLen < 0 ? strlen(s) : strnlen(s, size_t(maxLen));
}

char* strDup(const char* s, int maxLen) {
  if (!s) return nullptr;
  size_t n = strLenN(s, maxLen);
  // Allocated with new[], so the caller must release it with delete[], not free.
  char* p = new char[n + 1];
  memcpy(p, s, n);
  p[n] = 0;
  return p;
}

char* strDupMalloc(const char* s) {
  if (!s) return nullptr;
  char* p = strdup(s);
  // A failed strdup becomes std::bad_alloc, as a failed new would.
  if (!p) throw std::bad_alloc();
  return p;
}

int strCmp(const char* a, const char* b) {
  // A null pointer sorts before every string, including "".
  if (!a) return b ? -1 : 0;
  if (!b) return 1;
  return strcmp(a, b);
}

bool strStartsWith(const char* s, const char* prefix) { return startsWith(s, prefix, strncmp); }

bool strStartsWithNoCase(const char* s, const char* prefix) {
  return startsWith(s, prefix, strncasecmp);
}

bool strEndsWith(const char* s, const char* suffix) { return endsWith(s, suffix, strncmp); }

bool strEndsWithNoCase(const char* s, const char* suffix) {
  return endsWith(s, suffix, strncasecmp);
}

bool strHasCharBefore(const char* s, const char* end, char c) {
  if (!s) return false;
  for (const char* p = s; *p && (!end || p < end); ++p) {
    if (*p == c) return true;
  }
  return false;
}

const char* strCaseStr(const char* haystack, const char* needle) {
  // An empty needle returns haystack, as strstr does.
  if (!haystack || !needle || !*needle) return haystack;
  return strcasestr(haystack, needle);
}

char* strCaseStr(char* haystack, const char* needle) {
  return const_cast<char*>(strCaseStr(static_cast<const char*>(haystack), needle));
}

void strRemoveChars(char* s, const char* set) {
  if (!s || !set || !*set) return;
  char* out = s;
  for (char* p = s; *p; ++p) {
    // out never gets ahead of p, so the compaction overwrites only bytes already read.
    if (!strchr(set, *p)) *out++ = *p;
  }
  *out = 0;
}

void strTrimLeft(char* s) {
  if (!s) return;
  char* p = s;
  while (isBlank(*p)) ++p;
  // memmove because the ranges overlap; strlen(p) + 1 moves the NUL too.
  if (p != s) memmove(s, p, strlen(p) + 1);
}

void strTrimRight(char* s) {
  if (!s) return;
  size_t n = strlen(s);
  while (n > 0 && isBlank(s[n - 1])) --n;
  s[n] = 0;
}

bool strHasNonBlank(const char* s) {
  for (; s && *s; ++s) {
    if (!isBlank(*s)) return true;
  }
  return false;
}

void strInsertEvery(String& s, char c, int n) {
  if (n <= 0 || s.isNull()) return;
  const char* src = s.get();
  size_t len = strlen(src);
  // One separator per full group after the first byte: len 6 and n 2 give (6 - 1) / 2 = 2, so
  // "ab:cd:ef" needs 8 bytes plus the NUL.
  size_t extra = len > 0 ? (len - 1) / size_t(n) : 0;
  char* out = new char[len + extra + 1];
  char* q = out;
  for (size_t i = 0; i < len; ++i) {
    // i % n == 0 for i > 0 puts c before bytes n, 2n and so on, never before byte 0.
    if (i > 0 && i % size_t(n) == 0) *q++ = c;
    *q++ = src[i];
  }
  *q = 0;
  s.reset(out);
}

void strToUpperAscii(char* s) {
  for (; s && *s; ++s) {
    if (*s >= 'a' && *s <= 'z') *s = char(*s - 'a' + 'A');
  }
}

void strToLowerAscii(char* s) {
  for (; s && *s; ++s) {
    if (*s >= 'A' && *s <= 'Z') *s = char(*s - 'A' + 'a');
  }
}

void strToUpper(char* s) {
  // The cast keeps bytes from 0x80 up from reaching toupper as negative values, which it does not
  // accept.
  for (; s && *s; ++s) *s = char(toupper(static_cast<unsigned char>(*s)));
}

uint64_t strHash(const char* s) {
  // The 64-bit FNV offset basis; each step exclusive-ors in a byte, then multiplies by the FNV
  // prime.
  uint64_t h = 0xcbf29ce484222325ULL;
  for (; *s; ++s) {
    // The byte is sign-extended on purpose: stored hashes depend on it.
    h ^= uint64_t(int64_t(static_cast<signed char>(*s)));
    h *= 0x100000001b3ULL;
  }
  return h;
}

char* strSep(char** cursor, char c, bool skip) {
  // Wraps c as a one-byte set and passes no delimiter output.
  char set[2] = {c, 0};
  return strSepAny(cursor, set, nullptr, skip);
}

char* strSepAny(char** cursor, const char* set, char* delimiter, bool skip) {
  // Cleared first so *delimiter is 0 on every path that returns without cutting at a separator.
  if (delimiter) *delimiter = 0;
  if (!cursor || !*cursor) return nullptr;
  char* s = *cursor;
  if (skip) {
    // Skips a run of leading separators; if only separators remain, the input is used up.
    s += strspn(s, set);
    if (!*s) {
      *cursor = nullptr;
      return nullptr;
    }
  }
  char* end = s + strcspn(s, set);
  // A separator ends the token: it becomes the NUL and the cursor moves past it. At the end of the
  // text the cursor goes null, so the next call returns null.
  if (*end) {
    if (delimiter) *delimiter = *end;
    *end = 0;
    *cursor = end + 1;
  } else {
    *cursor = nullptr;
  }
  return s;
}

char* strSepStr(char** cursor, const char* separator, bool skip) {
  if (!cursor || !*cursor) return nullptr;
  size_t n = strLen(separator);
  char* s = *cursor;
  // An empty separator cannot split anything, so the rest of the text is the last token.
  if (n == 0) {
    *cursor = nullptr;
    return s;
  }
  if (skip) {
    while (strncmp(s, separator, n) == 0) s += n;
    if (!*s) {
      *cursor = nullptr;
      return nullptr;
    }
  }
  char* end = strstr(s, separator);
  if (end) {
    *end = 0;
    *cursor = end + n;
  } else {
    *cursor = nullptr;
  }
  return s;
}

char* strSplitLast(char** cursor, char c) {
  if (!cursor || !*cursor) return nullptr;
  char* s = *cursor;
  // Uses the last c, so "a/b/c" splits into "a/b" and "c".
  char* last = strrchr(s, c);
  if (!last) {
    *cursor = nullptr;
    return s;
  }
  *last = 0;
  return last + 1;
}

std::set<std::string> strSplitToSet(const char* s, char c) {
  std::set<std::string> out;
  if (!s) return out;
  for (;;) {
    // Every c ends a piece, so a trailing c adds an empty piece: "a," gives "" and "a". Duplicates
    // collapse in the set.
    const char* end = strchr(s, c);
    if (!end) {
      out.insert(std::string(s));
      return out;
    }
    out.insert(std::string(s, end));
    s = end + 1;
  }
}

void* secureZero(void* p, size_t n) {
  // Writes through volatile must each happen, so the zeroing is not dropped as dead stores before
  // a free.
  volatile unsigned char* q = static_cast<volatile unsigned char*>(p);
  for (size_t i = 0; i < n; ++i) q[i] = 0;
  return static_cast<unsigned char*>(p) + n;
}

bool secureMemEqual(const void* a, const void* b, size_t n) {
  const volatile unsigned char* x = static_cast<const volatile unsigned char*>(a);
  const volatile unsigned char* y = static_cast<const volatile unsigned char*>(b);
  unsigned char diff = 0;
  // All n bytes are read and their differences ORed together with no early exit, so the running
  // time does not depend on where the bytes differ.
  for (size_t i = 0; i < n; ++i) diff |= x[i] ^ y[i];
  return diff == 0;
}

void secureCopy(void* dst, const void* src, size_t n) {
  volatile unsigned char* d = static_cast<volatile unsigned char*>(dst);
  const volatile unsigned char* s = static_cast<const volatile unsigned char*>(src);
  // Copies byte by byte through volatile pointers, so every read and write is performed.
  for (size_t i = 0; i < n; ++i) d[i] = s[i];
}

}  // namespace plat
