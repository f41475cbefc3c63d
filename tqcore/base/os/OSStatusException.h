// The text of a Mac OSStatus code and the exception that carries one.
#pragma once

#include <cstdint>

#include "tqcore/base/plat/Exception.h"
#include "tqcore/base/plat/String.h"

typedef int32_t OSStatus;

namespace os {

// The status's comment text, else the name of its Core Audio constant, else
// "Unknown error"; then " [<symbolic name>]" when the status has one, then
// " (<number>)". osStatusText(-60006) gives
// "The authorization was canceled by the user. [errAuthorizationCanceled] (-60006)".
plat::String osStatusText(OSStatus s);

// The Security framework's message for a status; null when it has none.
plat::String secErrorMessage(OSStatus s);

// A failed Mac call: message what, then ": " (when what is not empty) and
// osStatusText(s), cut at the message size; type name "OSStatus".
class OSStatusException : public plat::Exception {
public:
  OSStatusException(const char* what, OSStatus s);
  OSStatus status() const { return status_; }

private:
  OSStatus status_;
};

}  // namespace os
