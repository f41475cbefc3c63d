// plat::LinkedPtr: a shared owning pointer without a counter. All owners of
// one object form a circular doubly linked ring; the owner that leaves the
// ring last deletes the object. Nothing is atomic: an object and all its
// owners belong to one thread. The JSON trees (JsonValue.h) are held by it.
#pragma once

namespace plat {

template <typename T>
class LinkedPtr {
public:
  // An empty pointer: a ring of itself holding nothing.
  LinkedPtr() : p_(nullptr) { next_ = prev_ = this; }
  // The first owner of p (which must come from new, or be null).
  explicit LinkedPtr(T* p) : p_(p) { next_ = prev_ = this; }
  // Joins other's ring.
  LinkedPtr(const LinkedPtr& other) : p_(nullptr) { next_ = prev_ = this; join(other); }
  // Leaves the old ring (deleting the object when this was its last owner),
  // then joins other's ring.
  LinkedPtr& operator=(const LinkedPtr& other) {
    if (this != &other && other.p_ != p_) {
      leave();
      join(other);
    }
    return *this;
  }
  ~LinkedPtr() { leave(); }

  // Leaves the ring and becomes the only owner of p.
  void reset(T* p = nullptr) {
    if (p && p == p_) return;
    leave();
    p_ = p;
  }

  T* get() const { return p_; }
  T* operator->() const { return p_; }
  T& operator*() const { return *p_; }
  explicit operator bool() const { return p_ != nullptr; }
  // True when no other owner shares the object.
  bool isUnique() const { return next_ == this; }

private:
  void join(const LinkedPtr& other) {
    p_ = other.p_;
    if (!p_) return;
    prev_ = &other;
    next_ = other.next_;
    next_->prev_ = this;
    other.next_ = this;
  }
  void leave() {
    if (next_ == this) {
      T* p = p_;
      p_ = nullptr;
      delete p;
      return;
    }
    next_->prev_ = prev_;
    prev_->next_ = next_;
    next_ = prev_ = this;
    p_ = nullptr;
  }

  T* p_;
  mutable const LinkedPtr* next_;
  mutable const LinkedPtr* prev_;
};

}  // namespace plat
