/*
 * Counts references per object and keeps a per-thread stack of autorelease pools, linked through
 * outer_, with the innermost pool in a thread_local pointer.
 */
#include <Foundation/NSObject.h>

#include <vector>

namespace {
// Per thread, so a pool never collects objects autoreleased on another thread.
thread_local NSAutoreleasePool* innermostPool = nullptr;
}

struct NSAutoreleasePool::Impl {
  std::vector<NSObject*> objects;
};

NSObject::~NSObject() = default;

NSObject* NSObject::retain() {
  ++refs_;
  return this;
}

void NSObject::release() {
  // Deletion goes through the virtual destructor, so subclasses are destroyed whole.
  if (--refs_ == 0)
    delete this;
}

NSObject* NSObject::autorelease() {
  if (innermostPool)
    innermostPool->impl_->objects.push_back(this);
  return this;
}

NSAutoreleasePool::NSAutoreleasePool() : impl_(new Impl), outer_(innermostPool) {
  innermostPool = this;
}

NSAutoreleasePool::~NSAutoreleasePool() {
  innermostPool = outer_;
  // Releasing may autorelease further objects; they go to the outer pool.
  for (NSObject* o : impl_->objects)
    o->release();
  delete impl_;
}

int NSAutoreleasePool::count() const {
  return static_cast<int>(impl_->objects.size());
}

NSAutoreleasePool* NSAutoreleasePool::current() {
  return innermostPool;
}
