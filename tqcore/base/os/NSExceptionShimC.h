// The Objective-C side of NSExceptionShim.h, callable from C and C++.
#pragma once

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

// Calls fn(context) inside @try. Returns 0 when it returned; 1 when it
// raised an NSException, whose name and reason are copied into the buffers
// as UTF-8, cut to fit and NUL-terminated. Other exceptions pass through.
int tqCallCatchingNSException(void (*fn)(void*), void* context, char* name, size_t nameSize,
                              char* reason, size_t reasonSize);

#ifdef __cplusplus
}
#endif
