// Opening a URL with the user's default application, and making this
// application the default handler of a URL scheme for a while (a browser
// sign-in calls back through the application's own scheme).
#pragma once

#include "tqcore/base/plat/NonCopyable.h"
#include "tqcore/base/plat/String.h"

namespace os {

// Opens url (UTF-8) with its default application. True when the URL could
// be made and was opened; a null or malformed URL gives false and opens
// nothing.
bool openUrl(const char* url);

// While it lives, this application (its bundle identifier) is the default
// handler of a URL scheme.
class UrlSchemeHandlerGuard : plat::NonCopyable {
public:
  // Registers the application for scheme. A refusal throws
  // os::OSStatusException "LSSetDefaultHandlerForURLScheme: ...".
  UrlSchemeHandlerGuard(const char* scheme, bool resetOnExit);
  // With resetOnExit, withdraws the application as the scheme's handler (the
  // handler before it takes over again); errors are swallowed.
  ~UrlSchemeHandlerGuard();

private:
  bool resetOnExit_;
  plat::String scheme_;
};

}  // namespace os
