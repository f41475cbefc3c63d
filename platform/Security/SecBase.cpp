/*
 * Maps an OSStatus to a newly created CFString message by a linear search of a fixed table of code
 * and text pairs. Codes the table lacks get a formatted "OSStatus <n>" string instead. The second
 * argument is never read.
 */
#include "Security/SecBase.h"

#include <cstdio>

namespace {

// One table row: a status code and its message, a static UTF-8 literal.
struct StatusText {
  OSStatus status;
  const char* text;
};

// Every code appears once, so the first match is the only match and the row order does not affect
// the result.
const StatusText kTexts[] = {
    {0, "No error."},
    {-4, "Function or operation not implemented."},
    {-50, "One or more parameters passed to a function were not valid."},
    {-108, "Failed to allocate memory."},
    {-25291, "No keychain is available."},
    {-25293, "The user name or passphrase you entered is not correct."},
    {-25299, "The specified item already exists in the keychain."},
    {-25300, "The specified item could not be found in the keychain."},
    {-25308, "User interaction is not allowed."},
    {-26275, "Unable to decode the provided data."},
    {-60001, "The authorization rights are invalid."},
    {-60002, "The authorization reference is invalid."},
    {-60003, "The authorization tag is invalid."},
    {-60004, "The returned authorization is invalid."},
    {-60005, "The authorization was denied."},
    {-60006, "The authorization was canceled by the user."},
    {-60007, "The authorization was denied since no user interaction was possible."},
    {-60008, "Unable to obtain authorization for this operation."},
    {-60009, "The authorization is not allowed to be converted to an external format."},
    {-60010, "The authorization is not allowed to be created from an external format."},
    {-60011, "The provided option flag(s) are invalid for this authorization operation."},
    {-60031, "The specified program could not be executed."},
    {-60032, "An invalid status was returned during execution of a privileged tool."},
    {-60033, "The requested socket address is invalid."},
};

}  // namespace

CFStringRef SecCopyErrorMessageString(OSStatus status, void*) {
  // Linear scan over a small table, done on every call.
  for (const StatusText& t : kTexts) {
    if (t.status == status)
      return CFStringCreateWithCString(kCFAllocatorDefault, t.text, kCFStringEncodingUTF8);
  }
  // 32 bytes fit "OSStatus " (9 chars), the longest int "-2147483648" (11 chars) and the
  // terminator, 21 in all, so snprintf never truncates; for example, -25301 gives "OSStatus
  // -25301".
  char text[32];
  snprintf(text, sizeof(text), "OSStatus %d", static_cast<int>(status));
  return CFStringCreateWithCString(kCFAllocatorDefault, text, kCFStringEncodingUTF8);
}
