// os::CFException: a failure reported by a CoreFoundation-style call as a
// CFError. Used by the proxy settings for failed PAC executions.
#pragma once

#include "CoreFoundation/CFError.h"
#include "tqcore/base/plat/Exception.h"

namespace os {

class CFException : public plat::Exception {
public:
  // The formatted text, then (with an error) ": " when the text is not
  // empty and the error's description, then " (code)"; code 0 without an
  // error. CFException(err, "") gives "<description> (<code>)".
  CFException(CFErrorRef error, const char* fmt, ...) __attribute__((format(printf, 3, 4)));
  long code() const { return code_; }

private:
  long code_;
};

}  // namespace os
