#include "tqcore/base/os/AutoreleasePool.h"

#import <Foundation/NSAutoreleasePool.h>

namespace os {

AutoreleasePool::AutoreleasePool() : pool_([[NSAutoreleasePool alloc] init]) {}

AutoreleasePool::~AutoreleasePool() {
  [pool_ release];
}

}  // namespace os
