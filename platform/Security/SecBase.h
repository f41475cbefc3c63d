// Stand-in for the Security framework's status texts: the message of the
// status codes this system meets (authorization and a few keychain codes).
#pragma once

#include <cstdint>

#include "CoreFoundation/CFString.h"

typedef int32_t OSStatus;

// A new string (the caller releases it) describing status; codes without a
// text of their own give "OSStatus <n>", as the system does. reserved must
// be null.
CFStringRef SecCopyErrorMessageString(OSStatus status, void* reserved);
