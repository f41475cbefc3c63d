// UTF-8 handling: the strict single-character decoder and encoder, validation
// and repair of whole texts, 8-bit conversion, display width, escaping of
// control characters for logs, '*' patterns, '&' mnemonics and terminal colour.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "tqcore/base/plat/String.h"

namespace plat {

// Decodes the rest of one character whose lead byte (0x80 or more) was already
// taken; p points just past the lead and bytesLeft counts the bytes from p.
// Returns the code point and advances p over the continuation bytes, or -1 for
// a stray or too-long lead, a cut-off sequence, a bad continuation byte, an
// overlong form, a surrogate, a noncharacter or a value above U+10FFFF. On -1,
// p is advanced over the continuation bytes that belonged to the bad sequence
// (never over a byte that could start a character).
int32_t utf8DecodeTail(unsigned char lead, const char*& p, size_t bytesLeft);

// Writes codePoint as UTF-8 at p and advances p (1 to 4 bytes; callers mostly
// write ASCII themselves). Throws plat::Exception "Unicode out of range" for a
// value above U+10FFFF or below 0.
void utf8Encode(int32_t codePoint, char*& p);

// Moves p back to the first byte of the preceding character, never before
// start; without a start, at most four bytes back.
void utf8Back(const char*& p, const char* start = nullptr);
void utf8Back(char*& p, const char* start = nullptr);

// True when every character of [begin, end) decodes; a null end means up to the
// NUL, and a NUL inside the range ends the check with true.
bool isValidUtf8(const char* begin, const char* end = nullptr);

// A copy of [begin, end) (end null: up to the NUL; a NUL always ends it) with
// every invalid sequence replaced by U+FFFD. With maxBytes of 0 or more,
// copying stops before the character that would make the copy longer.
// makeValidUtf8("a\xff" "b") gives "a\xef\xbf\xbd" "b".
String makeValidUtf8(const char* begin, const char* end = nullptr, int maxBytes = -1);

// Clamps start to the text and moves it forward to a character boundary (the
// length shrinks by the bytes skipped), then clamps length (negative: to the
// end) to what remains and moves the end forward to a boundary. Returns the
// length of the text; a null text counts as empty.
int utf8AlignRange(const char* text, int& start, int& length);
// The same, aligning only the start.
int utf8AlignRange(const char* text, int& start);

// Terminal columns taken by [begin, end) (end null: up to the NUL): wcwidth of
// each character, 1 for one it rejects; stops at an invalid sequence or a NUL.
int utf8DisplayWidth(const char* begin, const char* end = nullptr);

// An 8-bit copy of the first length bytes of text: code points below 256 as
// one byte, U+20AC as 0x80, others as '?', a sequence cut off by the end of
// the range as '?'; stops at an invalid sequence or a NUL. outLength receives
// the bytes written (the copy is also NUL-terminated).
String utf8ToLatin1(const char* text, int length, int& outLength);

// An 8-bit text with its length, as utf8ToLatin1 makes it.
struct Latin1Text {
  String text;
  int length = 0;
};
// utf8ToLatin1 with the length returned beside the text; a negative length
// counts as 0.
Latin1Text utf8ToLatin1(const char* text, int length);

// The reverse: each of the length bytes becomes its code point, except 0x80,
// which becomes U+20AC. outLength receives the bytes written.
String latin1ToUtf8(const char* text, int length, int& outLength);

// A copy for log output and for text shown as it came, with nothing left
// in it that changes how the text around it reads: escape is doubled; a
// control character or DEL becomes escape '^' (c ^ 64); each byte of an
// invalid sequence becomes escape 'M' then '^' and (low seven bits ^ 64) when
// those are below 33 or above 126, else '-' and the low seven bits; a C1
// control (U+0080..U+009F) is written as the byte of its code point would
// be; U+2028, U+2029 and the bidirectional controls (the marks U+061C,
// U+200E and U+200F, U+202A..U+202E and U+2066..U+2069) become escape "U+"
// and four upper-case hex digits. Every other character is kept. With
// escape '%', "a\tb%" gives "a%^Ib%%", U+0085 gives "%M^E" and "x" U+202E
// "y" gives "x%U+202Ey".
String escapeControlChars(const char* text, char escape);
// The same over length bytes, a NUL among them ("~^@" with escape '~').
String escapeControlChars(const char* text, size_t length, char escape);

// True when [begin, end) is valid UTF-8 and holds none of the characters
// above U+007F that escapeControlChars writes as escapes (C1 controls, the
// separators, the bidirectional controls). Bytes below 0x80, a NUL too, are
// the caller's to judge: a view may keep a tab that the log escapes.
bool isPlainUtf8(const char* begin, const char* end);

// '*' matches any run of bytes; every other byte matches itself (after tolower
// when not caseSensitive). An empty pattern matches only the empty text; null
// counts as empty.
bool globMatch(const char* pattern, const char* text, bool caseSensitive);

// Removes the '&' markers of label in place ("&&" leaves one '&') and returns
// the code point after the first single '&' (0 when there is none or it is not
// valid UTF-8); position, when not null, receives its byte offset in the
// stripped label (-1 when none). "Save &As && Exit" becomes "Save As & Exit"
// and gives 'A'.
int32_t stripMnemonic(char* label, int* position = nullptr);

// isatty(fd).
bool isTerminal(int fd);
// fd is a terminal and $TERM contains "xterm", "ansi" or "color".
bool isColourTerminal(int fd);
// Writes "\033[<attributes>m" (for example "31;1") to stream, flushing when
// asked.
void setTerminalColour(FILE* stream, const char* attributes, bool flush);

}  // namespace plat
