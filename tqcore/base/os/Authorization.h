// os::Authorization obtains the administrator right through Authorization
// Services and runs a tool as root with a channel to it; launchViaAewp is
// the elevated pipe launch built on it, by which the wizard starts its
// privileged helper when it is not root itself.
#pragma once

#include "Security/Authorization.h"
#include "tqcore/base/io/IoPtr.h"
#include "tqcore/base/os/LaunchProcess.h"
#include "tqcore/base/os/OSStatusException.h"
#include "tqcore/base/plat/NonCopyable.h"
#include "tqcore/base/plat/String.h"

namespace os {

// A failed authorization call: "<call>: <status text>", type name
// "MacAuthorization".
class MacAuthorizationException : public OSStatusException {
public:
  MacAuthorizationException(OSStatus status, const char* call);
};

class Authorization : public plat::NonCopyable {
public:
  // Copies both texts (either may be null); no reference yet.
  Authorization(const char* prompt, const char* icon);
  // Releases the reference; never throws.
  virtual ~Authorization();

  // Obtains "system.privilege.admin", showing the prompt. Throws
  // MacAuthorizationException ("AuthorizationCreate",
  // "AuthorizationCopyRights"); a user who cancels gives status -60006.
  void authorize();
  // Runs path as root with args (null-terminated, without the program).
  // With pipeFd, stores there a new close-on-exec descriptor of the tool's
  // channel. Returns 0, or -60032 (the tool environment error, which the
  // system counts as a started tool). Without authorize first: plat::
  // Exception "Cannot perform command without authorization reference";
  // other statuses throw MacAuthorizationException
  // ("AuthorizationExecuteWithPrivileges").
  int execute(const char* path, char* const* args, int* pipeFd);
  // Releases the reference if there is one.
  void free();

private:
  AuthorizationRef ref_ = nullptr;
  AuthorizationFlags flags_ = kAuthorizationFlagInteractionAllowed | kAuthorizationFlagExtendRights |
                              kAuthorizationFlagPreAuthorize;
  plat::String prompt_;
  plat::String icon_;
};

// The elevated pipe launch: cfg.args (program first), then "-nozombie" "0"
// unless cfg.noPipeArg, then the trailing arguments, run as root after the
// user's consent with cfg.prompt. Unless noPipeArg, the child's two ids are
// read within 5 seconds and a direct child goes to the reaper. Throws
// ElevateCancelled when the user cancels, LaunchFailed "Elevation failed:
// <program>: <error>" for other refusals and failures; errors of the id
// exchange are thrown unchanged.
io::IoPtr launchViaAewp(const LaunchProcess::Config& cfg);

}  // namespace os
