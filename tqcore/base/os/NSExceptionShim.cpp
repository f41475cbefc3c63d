/*
 * Runs fn through the C shim and rethrows a caught NSException as NSExceptionError. The name and
 * reason are copied into stack buffers, with the name cut to 63 bytes and the reason to the
 * exception's message size. The name is passed as a "%s" argument, never as the format itself.
 */
#include "tqcore/base/os/NSExceptionShim.h"

#include "tqcore/base/os/NSExceptionShimC.h"

namespace os {

NSExceptionError::NSExceptionError(const char* name, const char* reason) {
  appendMessage(reason);
  setTypeName("%s", name);
}

void callCatchingNSException(void (*fn)(void*), void* context) {
  char name[64];
  char reason[plat::Exception::MessageSize];
  if (tqCallCatchingNSException(fn, context, name, sizeof(name), reason, sizeof(reason)))
    throw NSExceptionError(name, reason);
}

}  // namespace os
