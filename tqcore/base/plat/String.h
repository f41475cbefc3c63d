// Owned texts: String (a new[] C string), SecureString (a C string wiped
// before release) and CStrVector (a vector of owned C strings). Functions
// that "return a new string" hand over a new[] buffer that these types (or a
// std::unique_ptr<char[]>) take.
#pragma once

#include <cstddef>
#include <utility>
#include <vector>

namespace plat {

// An owned new[] C string; null is allowed and reads as empty through str().
class String {
public:
  String() : buf_(nullptr) {}
  // A copy of at most maxLen bytes of text (-1: all); null stays null.
  explicit String(const char* text, int maxLen = -1);
  String(const String& other);
  String(String&& other) noexcept : buf_(other.buf_) { other.buf_ = nullptr; }
  String& operator=(const String& other);
  String& operator=(String&& other) noexcept;
  ~String() { delete[] buf_; }

  // Takes ownership of a new[] buffer: plat::String::adopt(strDup("x")).
  static String adopt(char* p) { String s; s.buf_ = p; return s; }
  // The formatted text as a new string.
  static String format(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

  // Releases the held text and owns p (a new[] buffer, or null).
  void reset(char* p = nullptr);
  // Replaces the held text by a copy of at most maxLen bytes (-1: all).
  void assign(const char* text, int maxLen = -1);
  // Hands the buffer over to the caller (who releases it with delete[]).
  char* release() { char* p = buf_; buf_ = nullptr; return p; }

  // The text, "" when null.
  const char* str() const { return buf_ ? buf_ : ""; }
  // The buffer itself, null when there is none.
  char* get() const { return buf_; }
  bool isNull() const { return buf_ == nullptr; }
  bool empty() const { return !buf_ || !buf_[0]; }
  size_t length() const;

  // Lower-cases the text in place (C library tolower per byte).
  void toLower();

private:
  char* buf_;
};

// An owned C string for secrets: zeroed before it is released or replaced.
class SecureString {
public:
  SecureString() : buf_(nullptr) {}
  // Holds a copy of at most maxLen bytes of text (-1: all).
  explicit SecureString(const char* text, int maxLen = -1) : buf_(nullptr) { assign(text, maxLen); }
  SecureString(SecureString&& other) noexcept : buf_(other.buf_) { other.buf_ = nullptr; }
  SecureString& operator=(SecureString&& other) noexcept;
  SecureString(const SecureString&) = delete;
  SecureString& operator=(const SecureString&) = delete;
  ~SecureString() { adopt(nullptr); }

  // Zeroes and releases the held text, then owns p (a new[] buffer, or null).
  void adopt(char* p);
  // Zeroes and releases the held text, then holds a copy of at most maxLen
  // bytes of text (-1: all); null clears.
  void assign(const char* text, int maxLen = -1);

  // The text, "" when none.
  const char* str() const { return buf_ ? buf_ : ""; }
  char* get() const { return buf_; }
  bool empty() const { return !buf_ || !buf_[0]; }

private:
  char* buf_;
};

// A vector of owned C strings (new[] copies).
class CStrVector {
public:
  CStrVector() {}
  CStrVector(const CStrVector& other);
  CStrVector& operator=(const CStrVector& other);
  CStrVector(CStrVector&& other) noexcept : v_(std::move(other.v_)) {}
  CStrVector& operator=(CStrVector&& other) noexcept;
  ~CStrVector() { clear(); }

  // Appends a copy of s (null is stored as null).
  void add(const char* s);
  // Appends a copy of s unless an equal string is present.
  void addUnique(const char* s);
  // The index of the first string equal to s, or -1.
  int find(const char* s) const;
  void clear();

  size_t size() const { return v_.size(); }
  bool empty() const { return v_.empty(); }
  const char* operator[](size_t i) const { return v_[i]; }
  std::vector<char*>::const_iterator begin() const { return v_.begin(); }
  std::vector<char*>::const_iterator end() const { return v_.end(); }

private:
  std::vector<char*> v_;
};

}  // namespace plat
