// plat::CircularVector: a first-in-first-out ring of values whose capacity
// is a power of two (at least 8); the timer manager queues the timers of
// one pass in it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>

#include "tqcore/base/plat/AssertionFail.h"

namespace plat {

template <typename T>
class CircularVector {
public:
  CircularVector() = default;
  CircularVector(const CircularVector&) = delete;
  CircularVector& operator=(const CircularVector&) = delete;

  size_t size() const { return count_; }
  bool empty() const { return count_ == 0; }
  size_t capacity() const { return capacity_; }

  // The entry at position i from the front (i < size()).
  T& operator[](size_t i) { return data_[(front_ + i) & (capacity_ - 1)]; }
  T& front() { return data_[front_]; }

  // Appends at the back; a full ring grows to the smallest power of two
  // above its count (fatal beyond 0x3fffffff entries).
  void pushBack(T value) {
    if (count_ == capacity_)
      grow();
    data_[(front_ + count_) & (capacity_ - 1)] = std::move(value);
    count_++;
  }

  // Removes the front entry (the ring must not be empty).
  void popFront() {
    front_ = (front_ + 1) & (capacity_ - 1);
    count_--;
  }

  // Removes the entry at position i, moving the later entries one place
  // forward; position 0 just advances the front.
  void erase(size_t i) {
    if (i == 0) {
      popFront();
      return;
    }
    for (size_t j = i; j + 1 < count_; j++)
      (*this)[j] = std::move((*this)[j + 1]);
    count_--;
  }

  // The position of the first entry equal to value, or -1.
  ptrdiff_t find(const T& value) {
    for (size_t i = 0; i < count_; i++)
      if ((*this)[i] == value)
        return ptrdiff_t(i);
    return -1;
  }

  void clear() {
    front_ = 0;
    count_ = 0;
  }

private:
  void grow() {
    uint64_t newCapacity = 8;
    while (newCapacity <= count_)
      newCapacity *= 2;
    PLAT_ASSERT(0 < newCapacity && newCapacity <= 0x3fffffffu);
    std::unique_ptr<T[]> data(new T[newCapacity]);
    for (size_t i = 0; i < count_; i++)
      data[i] = std::move((*this)[i]);
    data_ = std::move(data);
    capacity_ = size_t(newCapacity);
    front_ = 0;
  }

  std::unique_ptr<T[]> data_;
  size_t capacity_ = 0;
  size_t front_ = 0;
  size_t count_ = 0;
};

}  // namespace plat
