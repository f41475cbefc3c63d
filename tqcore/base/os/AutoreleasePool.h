// An autorelease pool as a scope object: objects autoreleased while it lives
// are released when it goes. Any thread may use one.
#pragma once

#include "tqcore/base/plat/NonCopyable.h"

#ifdef __OBJC__
@class NSAutoreleasePool;
#else
class NSAutoreleasePool;
#endif

namespace os {

class AutoreleasePool : plat::NonCopyable {
public:
  // Opens a pool on the calling thread.
  AutoreleasePool();
  // Releases what was autoreleased into the pool.
  ~AutoreleasePool();

private:
  NSAutoreleasePool* pool_;
};

}  // namespace os
