// Replacing the implementation of an Objective-C instance method at run
// time, for the UI layer's few patches of AppKit behaviour. Callers are
// Objective-C++; the types are the runtime's own.
#pragma once

#include <objc/objc.h>

namespace os {

// Sets the implementation of cls's instance method selector to imp and
// returns the previous one; null (and nothing changes) when cls has no such
// method. An inherited method is changed where it is defined, so for the
// class that defines it and all its subclasses alike.
IMP replaceMethod(Class cls, SEL selector, IMP imp);

}  // namespace os
