// NSExceptions into C++: Foundation reports some errors (an index out of
// range, a bad argument) by raising an NSException, which Objective-C++
// code built by g++ must never catch itself (an @catch there crashes). A
// call that may raise one goes through catchingNSException, whose small
// Objective-C shim catches it and hands it on as os::NSExceptionError.
#pragma once

#include <utility>

#include "tqcore/base/plat/Exception.h"

namespace os {

// A caught NSException: message its reason, type name its name
// ("NSRangeException"), both cut at the usual sizes.
class NSExceptionError : public plat::Exception {
public:
  NSExceptionError(const char* name, const char* reason);
};

// Calls fn(context). An NSException raised inside becomes NSExceptionError;
// C++ exceptions pass unchanged.
void callCatchingNSException(void (*fn)(void*), void* context);

// The same for any callable:
//   os::catchingNSException([&] { item = [array objectAtIndex:i]; });
template <class F>
void catchingNSException(F&& f) {
  callCatchingNSException([](void* c) { (*static_cast<F*>(c))(); },
                          const_cast<void*>(static_cast<const void*>(&f)));
}

}  // namespace os
