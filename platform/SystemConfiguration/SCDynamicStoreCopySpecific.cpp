/*
 * Wraps gethostname(): the short host name as a new CFString, or null on failure or an empty name.
 */
#include "SystemConfiguration/SCDynamicStoreCopySpecific.h"

#include <cstring>
#include <unistd.h>

CFStringRef SCDynamicStoreCopyLocalHostName(SCDynamicStoreRef) {
  char buf[256];
  if (gethostname(buf, sizeof(buf)) != 0)
    return nullptr;
  // A truncated name may lack a terminator.
  buf[sizeof(buf) - 1] = '\0';
  if (char* dot = strchr(buf, '.'))
    *dot = '\0';
  if (!buf[0])
    return nullptr;
  return CFStringCreateWithCString(kCFAllocatorDefault, buf, kCFStringEncodingUTF8);
}
