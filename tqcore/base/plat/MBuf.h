// MBuf<T>: an owned array of T with its length, used as the byte buffer of
// the system (MBuf<unsigned char>). A secure buffer wipes every block it
// gives back or shortens. SecureIntArray is the secure form for ints.
#pragma once

#include <cstdint>
#include <cstring>
#include <new>
#include <utility>

#include "tqcore/base/plat/StrUtil.h"

namespace plat {

template <typename T>
class MBuf {
  static_assert(std::is_trivially_copyable<T>::value, "MBuf holds plain values in malloc blocks");

public:
  explicit MBuf(bool secure = false) : length_(0), data_(nullptr), secure_(secure) {}
  // A copy of length elements of data.
  MBuf(const T* data, int length, bool secure = false)
      : length_(0), data_(nullptr), secure_(secure) { assign(data, length, 0); }
  MBuf(const MBuf& other) : length_(0), data_(nullptr), secure_(other.secure_) { assign(other, 0); }
  MBuf(MBuf&& other) noexcept
      : length_(other.length_), data_(other.data_), secure_(other.secure_) {
    other.length_ = 0;
    other.data_ = nullptr;
  }
  MBuf& operator=(const MBuf& other) { if (this != &other) assign(other, 0); return *this; }
  // The block keeps the care it had: taking a secure buffer's block makes
  // this buffer secure too, so that the secret is still wiped when it goes.
  MBuf& operator=(MBuf&& other) noexcept {
    if (this != &other) {
      freeBlock();
      swapContents(other);
      secure_ = secure_ || other.secure_;
    }
    return *this;
  }
  ~MBuf() { freeBlock(); }

  int length() const { return length_; }
  bool empty() const { return length_ == 0; }
  T* data() { return data_; }
  const T* data() const { return data_; }
  T& operator[](int i) { return data_[i]; }
  const T& operator[](int i) const { return data_[i]; }
  T* begin() { return data_; }
  T* end() { return data_ + length_; }
  const T* begin() const { return data_; }
  const T* end() const { return data_ + length_; }
  bool isSecure() const { return secure_; }
  void setSecure(bool secure) { secure_ = secure; }

  // Copies source in; the new length is the larger of source's length and
  // minSize. The block is kept when the new length is not above the current
  // one and the current one is below 128 or the new one at least half of it;
  // otherwise a new block replaces it. Elements past source's length are zero.
  void assign(const MBuf& source, int minSize = 0) { assign(source.data_, source.length_, minSize); }
  void assign(const T* data, int length, int minSize = 0);
  // Empties the buffer, wiping and releasing the block.
  void clear() { freeBlock(); }
  // Takes over block (from malloc, room for n >= length elements) as the
  // contents, without a copy; the old block goes as in clear.
  void adopt(T* block, int length) {
    freeBlock();
    data_ = length > 0 ? block : nullptr;
    length_ = length > 0 ? length : 0;
    if (!data_) free(block);
  }
  // Changes the length, keeping the leading elements; new elements are zero,
  // dropped ones are wiped when secure.
  void resize(int length);
  // Appends length elements of data.
  void append(const T* data, int length);
  void swap(MBuf& other) noexcept { swapContents(other); std::swap(secure_, other.secure_); }

private:
  void swapContents(MBuf& other) noexcept {
    std::swap(length_, other.length_);
    std::swap(data_, other.data_);
  }
  void wipe(T* p, int n) { if (secure_ && p && n > 0) secureZero(p, sizeof(T) * size_t(n)); }
  // A zero-filled block of n elements; throws std::bad_alloc.
  static T* newBlock(int n) {
    void* p = calloc(size_t(n), sizeof(T));
    if (!p) throw std::bad_alloc();
    return static_cast<T*>(p);
  }
  void freeBlock() {
    wipe(data_, length_);
    free(data_);
    data_ = nullptr;
    length_ = 0;
  }

  int32_t length_;
  T* data_;
  bool secure_;
};

template <typename T>
void MBuf<T>::assign(const T* data, int length, int minSize) {
  if (!data || length < 0) length = 0;
  int newLength = length > minSize ? length : minSize;
  if (newLength < 0) newLength = 0;
  bool keep = newLength <= length_ && (length_ < 128 || newLength >= length_ / 2);
  if (keep) {
    if (length > 0) memmove(data_, data, sizeof(T) * size_t(length));
    // Old contents between the source's end and the new length would leak
    // through; they read as zero like a fresh block's do.
    if (newLength > length) memset(static_cast<void*>(data_ + length), 0, sizeof(T) * size_t(newLength - length));
    wipe(data_ + newLength, length_ - newLength);
    length_ = newLength;
    if (length_ == 0) freeBlock();
    return;
  }
  if (newLength == 0) {
    freeBlock();
    return;
  }
  T* block = newBlock(newLength);
  if (length > 0) memcpy(static_cast<void*>(block), data, sizeof(T) * size_t(length));
  freeBlock();
  data_ = block;
  length_ = newLength;
}

template <typename T>
void MBuf<T>::resize(int length) {
  if (length < 0) length = 0;
  if (length == length_) return;
  if (length < length_) {
    wipe(data_ + length, length_ - length);
    length_ = length;
    if (length_ == 0) freeBlock();
    return;
  }
  T* block = newBlock(length);
  // Only the old contents move; stated as a minimum so that the optimiser
  // sees the copy cannot exceed the new block.
  int keep = length_ < length ? length_ : length;
  if (keep > 0) memcpy(static_cast<void*>(block), data_, sizeof(T) * size_t(keep));
  freeBlock();
  data_ = block;
  length_ = length;
}

template <typename T>
void MBuf<T>::append(const T* data, int length) {
  if (!data || length <= 0) return;
  int old = length_;
  // data may point into this buffer: copy from the new block's old part then.
  const T* src = data;
  bool inside = data_ && data >= data_ && data < data_ + length_;
  ptrdiff_t offset = inside ? data - data_ : 0;
  resize(old + length);
  if (inside) src = data_ + offset;
  memmove(static_cast<void*>(data_ + old), src, sizeof(T) * size_t(length));
}

// The secure form for int elements (same rules as MBuf).
class SecureIntArray : public MBuf<int> {
public:
  SecureIntArray() : MBuf<int>(true) {}
};

}  // namespace plat
