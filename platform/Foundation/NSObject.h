// Stand-in for Foundation's reference-counted object base and autorelease
// pools. Objects start with one reference; autorelease hands that reference
// to the innermost pool of the calling thread, which releases it when it goes.
#pragma once

class NSObject {
public:
  NSObject() = default;
  NSObject(const NSObject&) = delete;
  NSObject& operator=(const NSObject&) = delete;

  // Adds a reference; returns this.
  NSObject* retain();
  // Drops a reference; the object is deleted with the last one.
  void release();
  // Hands one reference to the thread's innermost autorelease pool; without a
  // pool the reference is kept forever (Foundation leaks it too).
  NSObject* autorelease();
  int retainCount() const { return refs_; }

protected:
  virtual ~NSObject();

private:
  int refs_ = 1;
};

// A pool of autoreleased objects; pools nest per thread and must be
// destroyed in the reverse order of their creation.
class NSAutoreleasePool {
public:
  NSAutoreleasePool();
  ~NSAutoreleasePool();
  NSAutoreleasePool(const NSAutoreleasePool&) = delete;
  NSAutoreleasePool& operator=(const NSAutoreleasePool&) = delete;

  // Number of objects this pool will release.
  int count() const;
  // The calling thread's innermost pool, null when there is none.
  static NSAutoreleasePool* current();

private:
  friend class NSObject;
  struct Impl;
  Impl* impl_;
  NSAutoreleasePool* outer_;
};
