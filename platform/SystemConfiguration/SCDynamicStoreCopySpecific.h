// Stand-in for the SystemConfiguration call that names the local host.
// Strings are UTF-8 std::string here; an empty result means "no name".
#pragma once

#include <string>

typedef struct __SCDynamicStore* SCDynamicStoreRef;

// The machine's local host name: gethostname() up to the first '.'.
// Empty when the system has no name. The store may be null.
std::string SCDynamicStoreCopyLocalHostName(SCDynamicStoreRef store);
