// SmallVector: a vector of plain values with an inline buffer of N elements
// that moves to the heap only when it outgrows it, so that short runs (the
// regular-expression matcher's thread lists and slots) allocate nothing.
// Only for trivially copyable element types.
#pragma once

#include <cstddef>
#include <cstring>
#include <type_traits>
#include <utility>

#include "tqcore/base/plat/AssertionFail.h"

namespace plat {

template <typename T, size_t N>
class SmallVector {
  static_assert(std::is_trivially_copyable<T>::value, "SmallVector holds plain values");

public:
  SmallVector() : data_(inline_), size_(0), capacity_(N) {}
  SmallVector(const SmallVector&) = delete;
  SmallVector& operator=(const SmallVector&) = delete;
  ~SmallVector() {
    if (onHeap()) delete[] data_;
  }

  size_t size() const { return size_; }
  size_t capacity() const { return capacity_; }
  bool empty() const { return size_ == 0; }
  bool onHeap() const { return data_ != inline_; }
  T* data() { return data_; }
  const T* data() const { return data_; }
  T& operator[](size_t i) { return data_[i]; }
  const T& operator[](size_t i) const { return data_[i]; }

  void clear() { size_ = 0; }
  void push_back(T value) {
    if (size_ == capacity_) grow(size_ + 1);
    data_[size_++] = value;
  }
  // Appends n values from p (p must not point into this vector).
  void append(const T* p, size_t n) {
    if (size_ + n > capacity_) grow(size_ + n);
    memcpy(data_ + size_, p, n * sizeof(T));
    size_ += n;
  }
  // New elements take value.
  void resize(size_t n, T value = T()) {
    if (n > capacity_) grow(n);
    for (size_t i = size_; i < n; ++i) data_[i] = value;
    size_ = n;
  }
  // Shrinks by n elements (n <= size()).
  void popBack(size_t n) { size_ -= n; }

  // Brings both vectors to the same kind of storage, then exchanges heap
  // buffers or inline contents.
  void swap(SmallVector& other) {
    if (onHeap() != other.onHeap()) {
      if (!onHeap()) moveToHeap(capacity_);
      else other.moveToHeap(other.capacity_);
    }
    if (onHeap()) {
      std::swap(data_, other.data_);
      std::swap(capacity_, other.capacity_);
    } else {
      size_t n = size_ > other.size_ ? size_ : other.size_;
      for (size_t i = 0; i < n; ++i) std::swap(inline_[i], other.inline_[i]);
    }
    std::swap(size_, other.size_);
  }

private:
  // Capacity becomes the largest of twice the capacity, needed and 16; a
  // capacity of 2^30 or more is never grown.
  void grow(size_t needed) {
    PLAT_ASSERT(capacity_ < (size_t(1) << 30));
    size_t cap = capacity_ * 2;
    if (cap < needed) cap = needed;
    if (cap < 16) cap = 16;
    moveToHeap(cap);
  }
  void moveToHeap(size_t cap) {
    T* p = new T[cap];
    memcpy(p, data_, size_ * sizeof(T));
    if (onHeap()) delete[] data_;
    data_ = p;
    capacity_ = cap;
  }

  T inline_[N];
  T* data_;
  size_t size_;
  size_t capacity_;
};

}  // namespace plat
