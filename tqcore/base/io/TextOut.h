// io::TextOut: where the address rules (RedactUrl.h, RedactText.h) write
// their output. A log line is rewritten in many short pieces (a scheme, a
// marker, a name, a separator); std::string::append checks and calls for
// each. TextOut writes into its string's own bytes, sized ahead of what is
// written, so that a piece costs a copy and one comparison.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string>

namespace io {

// Appends to a std::string. While a TextOut writes, the string's size may
// run ahead of what it holds; finish() (or the destructor) cuts it back.
// Copying is deleted: two writers of one string would lose pieces.
class TextOut {
public:
  explicit TextOut(std::string& out) : out_(out), length_(out.size()) {}

  // The room a rule reserves for its output over a text of size bytes: a
  // quarter more. A short secret written as "<redacted>" makes the output
  // the longer (installer lines with a short password and ticket now and
  // then come out 1.075 times as long), and a string that outgrows its
  // room doubles: a relayed line of 64 KiB to 128 KiB, which glibc maps,
  // or trims from its heap, anew for every message.
  static size_t roomFor(size_t size) { return size + size / 4; }
  ~TextOut() { finish(); }
  TextOut(const TextOut&) = delete;
  TextOut& operator=(const TextOut&) = delete;

  // text[0, n) appended.
  void append(const char* text, size_t n) {
    // A long piece onto a string that holds just what was written (a line
    // with nothing to hide) needs no room made ahead.
    if (n > 16 && length_ == out_.size()) {
      out_.append(text, n);
      length_ += n;
      return;
    }
    char* to = room(n);
    copySmall(to, text, n);
    length_ += n;
  }

  void append(char c) {
    *room(1) = c;
    length_++;
  }

  // The bytes written so far, for a piece rewritten in place.
  char* written() { return &out_[0]; }
  size_t size() const { return length_; }

  // The string holds what was written, and nothing after it.
  void finish() { out_.resize(length_); }

private:
  // Where n more bytes go: the string's size runs ahead to its capacity,
  // and only past it the capacity doubles.
  char* room(size_t n) {
    if (n > out_.size() - length_) {
      size_t wanted = length_ + n;
      out_.resize(wanted <= out_.capacity() ? out_.capacity() : std::max(wanted, 2 * out_.capacity()));
    }
    return &out_[length_];
  }

  // Pieces are mostly a few bytes: copied as two overlapping words rather
  // than through memcpy's call.
  static void copySmall(char* to, const char* from, size_t n) {
    if (n >= 8 && n <= 16) {
      memcpy(to, from, 8);
      memcpy(to + n - 8, from + n - 8, 8);
    } else if (n >= 4 && n < 8) {
      memcpy(to, from, 4);
      memcpy(to + n - 4, from + n - 4, 4);
    } else if (n > 16) {
      memcpy(to, from, n);
    } else {
      for (size_t i = 0; i < n; i++) to[i] = from[i];
    }
  }

  std::string& out_;
  size_t length_;  // the bytes written; out_.size() may be more
};

}  // namespace io
