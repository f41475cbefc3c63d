// ui::RetainPtr: the one owner of a reference to an Objective-C object, for
// C++ objects that hold Cocoa objects under manual retain/release. It
// releases its reference when it goes; it moves but does not copy.
//   ui::RetainPtr<NSImage> image = ui::RetainPtr<NSImage>::adopt([[NSImage alloc] init]);
// Objective-C++ only.
#pragma once

#import <Foundation/NSObject.h>

namespace ui {

template <class T>
class RetainPtr {
public:
  RetainPtr() : p_(nil) {}
  // Retains p (which may be nil).
  explicit RetainPtr(T* p) : p_(p) { [p_ retain]; }
  // Takes over a reference the caller owns (from alloc/init, copy, new).
  static RetainPtr adopt(T* p) {
    RetainPtr r;
    r.p_ = p;
    return r;
  }
  RetainPtr(RetainPtr&& other) noexcept : p_(other.p_) { other.p_ = nil; }
  RetainPtr& operator=(RetainPtr&& other) noexcept {
    if (this != &other) {
      T* old = p_;
      p_ = other.p_;
      other.p_ = nil;
      [old release];
    }
    return *this;
  }
  RetainPtr(const RetainPtr&) = delete;
  RetainPtr& operator=(const RetainPtr&) = delete;
  ~RetainPtr() { [p_ release]; }

  // Retains p first, then releases the old reference (p may be the held one).
  void reset(T* p = nil) {
    [p retain];
    T* old = p_;
    p_ = p;
    [old release];
  }
  // Takes over a reference the caller owns, releasing the old one.
  void resetAdopting(T* p) {
    T* old = p_;
    p_ = p;
    [old release];
  }

  T* get() const { return p_; }
  explicit operator bool() const { return p_ != nil; }

private:
  T* p_;
};

}  // namespace ui
