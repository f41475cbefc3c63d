// Owned strings: String, SecureString and CStrVector.

#include "tqcore/base/plat/String.h"

#include <cctype>
#include <cstdarg>
#include <cstring>
#include <memory>

#include "tqcore/base/plat/DString.h"
#include "tqcore/base/plat/StrUtil.h"

namespace plat {

String::String(const char* text, int maxLen) : buf_(strDup(text, maxLen)) {}

String::String(const String& other) : buf_(strDup(other.buf_)) {}

String& String::operator=(const String& other) {
  // The copy is made before reset frees the old buffer; the self check only skips a needless copy.
  if (this != &other) reset(strDup(other.buf_));
  return *this;
}

String& String::operator=(String&& other) noexcept {
  if (this != &other) {
    // The other object's pointer is nulled below so that its destructor does not free the buffer
    // this one now owns.
    delete[] buf_;
    buf_ = other.buf_;
    other.buf_ = nullptr;
  }
  return *this;
}

String String::format(const char* fmt, ...) {
  DString text;
  va_list args;
  va_start(args, fmt);
  text.vappendf(fmt, args);
  va_end(args);
  // adopt only stores the pointer, so the DString's released buffer becomes the String's without
  // another copy.
  return adopt(text.release());
}

void String::reset(char* p) {
  // Without this guard, resetting to the held pointer would delete the very buffer it then keeps.
  if (p == buf_) return;
  delete[] buf_;
  buf_ = p;
}

void String::assign(const char* text, int maxLen) { reset(strDup(text, maxLen)); }

size_t String::length() const { return strLen(buf_); }

void String::toLower() {
  // tolower needs a value representable as unsigned char, so negative chars are cast first; a null
  // buffer is skipped by the p check.
  for (char* p = buf_; p && *p; ++p) *p = char(tolower(static_cast<unsigned char>(*p)));
}

SecureString& SecureString::operator=(SecureString&& other) noexcept {
  if (this != &other) {
    // adopt wipes and frees this object's secret before taking over the other's pointer.
    adopt(other.buf_);
    other.buf_ = nullptr;
  }
  return *this;
}

void SecureString::adopt(char* p) {
  if (p == buf_) return;
  if (buf_) {
    // Wipes up to the terminator only; the terminator is already zero.
    secureZero(buf_, strlen(buf_));
    delete[] buf_;
  }
  buf_ = p;
}

void SecureString::assign(const char* text, int maxLen) { adopt(strDup(text, maxLen)); }

CStrVector::CStrVector(const CStrVector& other) {
  v_.reserve(other.v_.size());
  // add copies each string, so the two vectors never share a buffer.
  for (const char* s : other.v_) add(s);
}

CStrVector& CStrVector::operator=(const CStrVector& other) {
  if (this != &other) {
    // The copy is built first, so a failed copy leaves this vector unchanged; the copy's
    // destructor then frees this vector's old, already emptied, contents.
    CStrVector copy(other);
    clear();
    v_.swap(copy.v_);
  }
  return *this;
}

CStrVector& CStrVector::operator=(CStrVector&& other) noexcept {
  if (this != &other) {
    // After clear this vector is empty, so the swap leaves the source empty too.
    clear();
    v_.swap(other.v_);
  }
  return *this;
}

void CStrVector::add(const char* s) {
  // The unique_ptr frees the copy if push_back throws; ownership passes to the vector only after
  // push_back succeeds.
  std::unique_ptr<char[]> copy(strDup(s));
  v_.push_back(copy.get());
  copy.release();
}

void CStrVector::addUnique(const char* s) {
  // A linear search each time, so adding n unique strings costs n squared comparisons.
  if (find(s) < 0) add(s);
}

int CStrVector::find(const char* s) const {
  for (size_t i = 0; i < v_.size(); ++i) {
    if (strCmp(v_[i], s) == 0) return int(i);
  }
  return -1;
}

void CStrVector::clear() {
  for (char* s : v_) delete[] s;
  v_.clear();
}

}  // namespace plat
