/*
 * The CFError's description is copied, converted to UTF-8 and then released. msg_[0] tells whether
 * the format produced any text, so an empty format gets no leading ": ".
 */
#include "tqcore/base/os/CFException.h"

#include "tqcore/base/os/NSUtil.h"

namespace os {

CFException::CFException(CFErrorRef error, const char* fmt, ...) : code_(0) {
  va_list args;
  va_start(args, fmt);
  vappendMessagef(fmt, args);
  va_end(args);
  if (error) {
    CFStringRef desc = CFErrorCopyDescription(error);
    plat::String text = cfStringToUtf8(desc);
    if (desc) CFRelease(desc);
    if (msg_[0]) appendMessage(": ");
    appendMessage(text.str());
    code_ = CFErrorGetCode(error);
  }
  appendMessagef(" (%ld)", code_);
}

}  // namespace os
