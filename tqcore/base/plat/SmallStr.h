// Small fixed-size texts that live inside their owner: SmallStr (16 bytes,
// short numbers) and FixedStr64 (64 bytes, exception type names). Both are
// filled by bounded printf-style formatting that never splits a UTF-8 character.
#pragma once

#include <cstdarg>
#include <cstddef>

namespace plat {

// A 16-byte text formatted once, e.g. SmallStr("%u", port).str() gives "5900".
class SmallStr {
public:
  static const size_t Size = 16;

  SmallStr() { buf_[0] = 0; }
  // Formats into the array, cut at 15 bytes.
  explicit SmallStr(const char* fmt, ...) __attribute__((format(printf, 2, 3)));

  const char* str() const { return buf_; }

private:
  char buf_[Size];
};

// A 64-byte text with a bounded printf-style append.
class FixedStr64 {
public:
  static const size_t Size = 64;

  FixedStr64() { buf_[0] = 0; }

  // Appends the formatted text, cut at 63 bytes in all; returns the
  // vsnprintf count of the formatted part.
  int appendFormat(const char* fmt, ...) __attribute__((format(printf, 2, 3)));
  // The va_list form of appendFormat.
  int vappendFormat(const char* fmt, va_list args);
  void clear() { buf_[0] = 0; }

  const char* str() const { return buf_; }
  bool empty() const { return buf_[0] == 0; }

private:
  char buf_[Size];
};

}  // namespace plat
