/*
 * Ties an NSAutoreleasePool's life to this object: it is made in the constructor and deleted in
 * the destructor.
 */
#include "tqcore/base/os/AutoreleasePool.h"

#include <Foundation/NSObject.h>

namespace os {

AutoreleasePool::AutoreleasePool() : pool_(new NSAutoreleasePool) {}

AutoreleasePool::~AutoreleasePool() {
  delete pool_;
}

}  // namespace os
