/*
 * Turns a Mac OSStatus into readable text and carries it in an exception. osStatusText first asks
 * the system for the status's comment string, then falls back to the Core Audio name table kept
 * here, then to "Unknown error". It then adds the system's symbolic name when one exists, and
 * always the number. secErrorMessage asks the Security framework instead and converts its CFString
 * to UTF-8. OSStatusException builds its message from an optional prefix and osStatusText.
 */
#include "tqcore/base/os/OSStatusException.h"

#include <CoreServices/MacErrors.h>
#include <Security/SecBase.h>

#include "tqcore/base/os/NSUtil.h"
#include "tqcore/base/plat/DString.h"

namespace os {

namespace {

// Packs four characters into one code, the first in the highest byte: fourCharCode("stop") gives
// 0x73746f70, printed as 1937010544. Each char is first taken as unsigned, so a byte above 0x7f
// cannot sign-extend over the higher bytes.
constexpr OSStatus fourCharCode(const char (&c)[5]) {
  return static_cast<OSStatus>(static_cast<uint32_t>(static_cast<unsigned char>(c[0])) << 24 |
                               static_cast<uint32_t>(static_cast<unsigned char>(c[1])) << 16 |
                               static_cast<uint32_t>(static_cast<unsigned char>(c[2])) << 8 |
                               static_cast<uint32_t>(static_cast<unsigned char>(c[3])));
}

struct AudioName {
  OSStatus status;
  const char* name;
};

// Core Audio reports these codes, which the system's status tables do not
// describe; their constant names are the best text there is.
const AudioName kAudioNames[] = {
    {-66687, "kAudioQueueErr_InvalidBuffer"},
    {-66686, "kAudioQueueErr_BufferEmpty"},
    {-66685, "kAudioQueueErr_DisposalPending"},
    {-66684, "kAudioQueueErr_InvalidProperty"},
    {-66683, "kAudioQueueErr_InvalidPropertySize"},
    {-66682, "kAudioQueueErr_InvalidParameter"},
    {-66681, "kAudioQueueErr_CannotStart"},
    {-66680, "kAudioQueueErr_InvalidDevice"},
    {-66679, "kAudioQueueErr_BufferInQueue"},
    {-66678, "kAudioQueueErr_InvalidRunState"},
    {-66677, "kAudioQueueErr_InvalidQueueType"},
    {-66676, "kAudioQueueErr_Permissions"},
    {-66675, "kAudioQueueErr_InvalidPropertyValue"},
    {-66674, "kAudioQueueErr_PrimeTimedOut"},
    {-66673, "kAudioQueueErr_CodecNotFound"},
    {-66672, "kAudioQueueErr_InvalidCodecAccess"},
    {-66671, "kAudioQueueErr_QueueInvalidated"},
    {-66670, "kAudioQueueErr_TooManyTaps"},
    {-66669, "kAudioQueueErr_InvalidTapContext"},
    {-66668, "kAudioQueueErr_RecordUnderrun"},
    {-66667, "kAudioQueueErr_InvalidTapType"},
    {-66632, "kAudioQueueErr_EnqueueDuringReset"},
    {-66626, "kAudioQueueErr_InvalidOfflineMode"},
    {fourCharCode("stop"), "kAudioHardwareNotRunningError"},
    {fourCharCode("what"), "kAudioHardwareUnspecifiedError"},
    {fourCharCode("who?"), "kAudioHardwareUnknownPropertyError"},
    {fourCharCode("!siz"), "kAudioHardwareBadPropertySizeError"},
    {fourCharCode("nope"), "kAudioHardwareIllegalOperationError"},
    {fourCharCode("!obj"), "kAudioHardwareBadObjectError"},
    {fourCharCode("!dev"), "kAudioHardwareBadDeviceError"},
    {fourCharCode("!str"), "kAudioHardwareBadStreamError"},
    {fourCharCode("unop"), "kAudioHardwareUnsupportedOperationError"},
    {fourCharCode("!dat"), "kAudioDeviceUnsupportedFormatError"},
    {fourCharCode("!hog"), "kAudioDevicePermissionsError"},
};

// Scans the table in order and returns the first equal status; nullptr means the status is not in
// the table.
const char* audioName(OSStatus s) {
  for (const AudioName& a : kAudioNames) {
    if (a.status == s)
      return a.name;
  }
  return nullptr;
}

}  // namespace

plat::String osStatusText(OSStatus s) {
  plat::DString text;
  const char* comment = GetMacOSStatusCommentString(s);
  // An empty comment counts as none. So -66687, which gets no system comment, falls through to its
  // table name, giving "kAudioQueueErr_InvalidBuffer (-66687)".
  if (comment && *comment)
    text.append(comment);
  else if (const char* name = audioName(s))
    text.append(name);
  else
    text.append("Unknown error");
  const char* symbol = GetMacOSStatusErrorString(s);
  if (symbol && *symbol)
    text.appendf(" [%s]", symbol);
  text.appendf(" (%d)", static_cast<int>(s));
  return plat::String::adopt(text.release());
}

plat::String secErrorMessage(OSStatus s) {
  // By the Core Foundation Copy rule the returned string is owned here, so it is released after
  // conversion; a null result gives an empty String.
  CFStringRef message = SecCopyErrorMessageString(s, nullptr);
  if (!message)
    return plat::String();
  plat::String text = cfStringToUtf8(message);
  CFRelease(message);
  return text;
}

OSStatusException::OSStatusException(const char* what, OSStatus s) : status_(s) {
  setTypeName("OSStatus");
  if (what && *what) {
    appendMessage(what);
    appendMessage(": ");
  }
  appendMessage(osStatusText(s).str());
}

}  // namespace os
