// Stand-in for the SystemConfiguration call that names the local host.
#pragma once

#include "CoreFoundation/CFString.h"

typedef struct __SCDynamicStore* SCDynamicStoreRef;

// A new string (the caller releases it) with the machine's local host name:
// gethostname() up to the first '.'. Null when the system has no name. The
// store may be null.
CFStringRef SCDynamicStoreCopyLocalHostName(SCDynamicStoreRef store);
