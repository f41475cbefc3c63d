// C-string helpers used everywhere: bounded appends into fixed arrays that
// never cut a UTF-8 character in half, null-safe length/copy/compare/test
// functions, in-place trimming, tokenisers on a cursor, hashing, and the
// helpers for secrets (wiping, constant-time comparison).
#pragma once

#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <set>
#include <string>

#include "tqcore/base/plat/String.h"

namespace plat {

// --- Bounded functions on fixed arrays (size includes the NUL) ---

// Appends up to srcLen bytes of src (-1: all) after the text in dst, stopping
// at size - 1 bytes; a UTF-8 character that no longer fits whole is dropped.
// Into char[5] holding "ab", "c\xC3\xA9" gives "abc".
void strAppend(char* dst, size_t size, const char* src, int srcLen = -1);
// Appends vsnprintf output the same way; returns the vsnprintf count.
int vstrAppendFormat(char* dst, size_t size, const char* fmt, va_list args);
// The variadic form of vstrAppendFormat.
int strAppendFormat(char* dst, size_t size, const char* fmt, ...)
    __attribute__((format(printf, 3, 4)));
// The 256-byte form (exception messages).
int bufAppendf(char (&dst)[256], const char* fmt, ...) __attribute__((format(printf, 2, 3)));
// Empties dst, then appends as bufAppendf; returns dst.
char* bufFormat(char (&dst)[256], const char* fmt, ...) __attribute__((format(printf, 2, 3)));
// Appends the code point count times, UTF-8 encoded, as many times as fit whole.
void strAppendChar(char* dst, size_t size, int32_t codePoint, int count = 1);
// Copies at most size - 1 bytes and NUL-terminates (size > 0); returns
// strlen(src). No UTF-8 trimming.
size_t strCopy(char* dst, size_t size, const char* src);

// --- Null-safe helpers (null counts as empty unless said otherwise) ---

size_t strLen(const char* s);
// The length, at most maxLen (-1: unbounded).
size_t strLenN(const char* s, int maxLen);
// A new[] copy of at most maxLen bytes (-1: all); null gives null.
char* strDup(const char* s, int maxLen = -1);
// A malloc copy of s (released with free); null gives null.
char* strDupMalloc(const char* s);
// strcmp with null before every string and two nulls equal.
int strCmp(const char* a, const char* b);
// A null prefix or suffix matches everything; a null s matches only an
// empty one. The NoCase forms compare with strncasecmp.
bool strStartsWith(const char* s, const char* prefix);
bool strStartsWithNoCase(const char* s, const char* prefix);
bool strEndsWith(const char* s, const char* suffix);
bool strEndsWithNoCase(const char* s, const char* suffix);
// True when c occurs in s before end (or before the NUL; end may be null).
bool strHasCharBefore(const char* s, const char* end, char c);
// strcasestr; a null or empty needle, or a null haystack, returns haystack.
const char* strCaseStr(const char* haystack, const char* needle);
char* strCaseStr(char* haystack, const char* needle);
// Removes in place every byte of s that occurs in set.
void strRemoveChars(char* s, const char* set);
// Remove space, tab, line feed and carriage return in place.
void strTrimLeft(char* s);
void strTrimRight(char* s);
// True when s holds a byte other than space, tab, line feed or carriage return.
bool strHasNonBlank(const char* s);
// Replaces s by a copy with c inserted before byte positions n, 2n, ...
// (never before the first); n = 0 leaves it unchanged.
// ("abcdef", ':', 2) gives "ab:cd:ef".
void strInsertEvery(String& s, char c, int n);
// Change only 'a'-'z' (resp. 'A'-'Z').
void strToUpperAscii(char* s);
void strToLowerAscii(char* s);
// C library toupper per byte.
void strToUpper(char* s);
// 64-bit FNV-1a with each byte sign-extended before the exclusive-or;
// s must not be null. strHash("") is 0xcbf29ce484222325.
uint64_t strHash(const char* s);

// --- Tokenisers on a cursor (advanced by the call; null at the end) ---
// Each cuts the text in place (writes a NUL) and returns the token, or null
// when the cursor is null. With skip, runs of separators count as one and
// empty tokens are skipped: strSep on ",,a,,b," with skip gives "a", "b", null.

char* strSep(char** cursor, char c, bool skip = false);
// Cuts at the next byte of set; *delimiter (when given) gets the byte that
// ended the token, or 0 at the end of the text.
char* strSepAny(char** cursor, const char* set, char* delimiter, bool skip = false);
// Cuts at the next occurrence of separator (not empty).
char* strSepStr(char** cursor, const char* separator, bool skip = false);
// Cuts at the last c and returns the part after it, the cursor keeping the
// part before; without c returns the whole text and sets the cursor to null.
char* strSplitLast(char** cursor, char c);
// The distinct pieces of s between the c's.
std::set<std::string> strSplitToSet(const char* s, char c);

// --- Secrets ---

// Writes n zero bytes that the compiler may not remove; returns p + n.
void* secureZero(void* p, size_t n);
// Compares n bytes in time independent of their contents; n = 0 is equal.
bool secureMemEqual(const void* a, const void* b, size_t n);
// Byte-by-byte copy of n bytes.
void secureCopy(void* dst, const void* src, size_t n);

}  // namespace plat
