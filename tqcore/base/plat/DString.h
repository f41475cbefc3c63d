// DString: the growable text builder. Its buffer always holds a
// NUL-terminated UTF-8 text; growth goes to the next power of two (at least
// 8). Its operations never throw on memory: a failed allocation ends the process.
#pragma once

#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>

namespace plat {

class DString {
public:
  DString() : buf_(nullptr), capacity_(0), length_(0) {}
  // Empty, then appendf(fmt, ...).
  explicit DString(const char* fmt, ...) __attribute__((format(printf, 2, 3)));
  DString(const DString& other);
  DString(DString&& other) noexcept;
  // Copies the other builder's text, with the same capacity.
  DString& operator=(const DString& other);
  DString& operator=(DString&& other) noexcept;
  ~DString() { delete[] buf_; }

  // The text, "" while empty.
  const char* str() const { return buf_ ? buf_ : ""; }
  int length() const { return length_; }
  int capacity() const { return capacity_; }
  bool empty() const { return length_ == 0; }

  // Empties the text, keeping the buffer.
  void clear();
  // Hands the buffer over as a new[] string (never null) and empties the builder.
  char* release();

  // Makes room for n bytes (text plus NUL), keeping the text.
  void reserve(int n);
  // Appends at most maxLen bytes of text (-1: all); null appends nothing.
  void append(const char* text, int maxLen = -1);
  // Appends vsnprintf output.
  void appendf(const char* fmt, ...) __attribute__((format(printf, 2, 3)));
  void vappendf(const char* fmt, va_list args);
  // Appends the code point count times, UTF-8 encoded; count < 1 appends nothing.
  // Code points above U+10FFFF must not be passed.
  void appendChar(int32_t codePoint, int count = 1);
  // Replaces bytes [start, end) by at most maxLen bytes of text; nothing
  // changes when start > end, start < 0 or end > length.
  void replace(int start, int end, const char* text, int maxLen = -1);
  // Appends source with every occurrence of find (left to right, not
  // overlapping) replaced; an empty find is a fatal assertion.
  void appendReplace(const char* source, const char* find, const char* replacement);
  // appendReplace applied to the builder's own text.
  void replaceAll(const char* find, const char* replacement);
  // Repairs invalid UTF-8 (each bad sequence becomes U+FFFD); true when the
  // text changed.
  bool makeValidUtf8();
  // Re-flows the text to width display columns; continuation lines start
  // with indent blanks; line feeds in the text are kept.
  void wordWrap(int width, int indent);

  // Appends templ with "$NAME" and "${NAME}" replaced from vars, else (when
  // useEnv) from the environment; "$$" and "${}" give "$". A name found
  // nowhere gives "", or when strict throws plat::Exception
  // "unknown environment variable: NAME".
  // expandVars("a$$b${X}$", {{"X", "1"}}, false, false) appends "a$b1".
  void expandVars(const char* templ, const std::map<std::string, std::string>& vars,
                  bool strict, bool useEnv);

private:
  // Ensures room for n bytes (growth rule).
  void ensure(int n);
  // Like ensure, but hands the replaced buffer to the caller (null when
  // there was room) instead of releasing it.
  char* regrow(int n);
  // True when p points into this builder's buffer.
  bool holds(const char* p) const;

  char* buf_;
  int capacity_;
  int length_;
};

}  // namespace plat
