#include "tqcore/base/os/ReplaceMethod.h"

#include <objc/runtime.h>

// The GCC runtime's own refresh of a class's dispatch table and those of
// all its subclasses. Its method_setImplementation updates only the table
// of the class that defines the method; a subclass that has been sent a
// message already keeps the old implementation in its table. (Apple's
// runtime flushes its caches itself.)
extern "C" void __objc_update_dispatch_table_for_class(Class cls);

namespace os {

namespace {

// The class among cls and its superclasses whose own method list holds
// method: the highest one that still finds it.
Class definingClass(Class cls, SEL selector, Method method) {
  for (Class up = class_getSuperclass(cls); up && class_getInstanceMethod(up, selector) == method;
       up = class_getSuperclass(up))
    cls = up;
  return cls;
}

}  // namespace

IMP replaceMethod(Class cls, SEL selector, IMP imp) {
  Method method = class_getInstanceMethod(cls, selector);
  if (!method)
    return nullptr;
  IMP previous = method_setImplementation(method, imp);
  __objc_update_dispatch_table_for_class(definingClass(cls, selector, method));
  return previous;
}

}  // namespace os
