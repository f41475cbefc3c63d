// Authorization Services and the elevated pipe launch.
#include "tqcore/base/os/Authorization.h"

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "tqcore/base/io/FdIo.h"
#include "tqcore/base/io/SocketUtil.h"
#include "tqcore/base/os/LaunchErrors.h"
#include "tqcore/base/os/LaunchedProcessPipe.h"
#include "tqcore/base/os/OsTranslations.h"
#include "tqcore/base/loc/Localize.h"
#include "tqcore/base/plat/UniqueFd.h"
#include "tqcore/base/rdr/InStream.h"

namespace os {

namespace {
// A namespace-scope initializer registers the os translations when this unit is loaded. The
// returned word is kept only to allow the call here.
intptr_t registered = registerTranslations(0);
}  // namespace

LaunchFailed::LaunchFailed(const char* fmt, ...) {
  va_list args;
  va_start(args, fmt);
  vappendMessagef(fmt, args);
  va_end(args);
  setTypeName("LaunchFailed");
}

ElevateCancelled::ElevateCancelled()
    : plat::Exception((registerTranslations(0), LOC_TR("os_launchwithpipe_elevate_cancelled"))) {
  setTypeName("ElevateCancelled");
}

MacAuthorizationException::MacAuthorizationException(OSStatus status, const char* call)
    : OSStatusException(call, status) {
  setTypeName("MacAuthorization");
}

Authorization::Authorization(const char* prompt, const char* icon) : prompt_(prompt), icon_(icon) {}

Authorization::~Authorization() { free(); }

void Authorization::free() {
  if (ref_) {
    // ref_ is cleared so that a second free, including the destructor's, does nothing.
    AuthorizationFree(ref_, kAuthorizationFlagDestroyRights);
    ref_ = nullptr;
  }
}

void Authorization::authorize() {
  // Any earlier reference is released first, so calling authorize again does not leak it.
  free();
  OSStatus status = AuthorizationCreate(nullptr, nullptr, flags_, &ref_);
  if (status != errAuthorizationSuccess) {
    ref_ = nullptr;
    throw MacAuthorizationException(status, "AuthorizationCreate");
  }
  AuthorizationItem envItems[2];
  uint32_t nEnv = 0;
  // At most two environment items are filled, and the environment is passed only when one exists.
  if (!prompt_.isNull())
    envItems[nEnv++] = {kAuthorizationEnvironmentPrompt, prompt_.length(), prompt_.get(), 0};
  if (!icon_.isNull())
    envItems[nEnv++] = {kAuthorizationEnvironmentIcon, icon_.length(), icon_.get(), 0};
  AuthorizationEnvironment env = {nEnv, envItems};
  AuthorizationItem right = {kAuthorizationRightExecute, 0, nullptr, 0};
  AuthorizationRights rights = {1, &right};
  status = AuthorizationCopyRights(ref_, &rights, nEnv ? &env : nullptr, flags_, nullptr);
  if (status != errAuthorizationSuccess) throw MacAuthorizationException(status, "AuthorizationCopyRights");
}

int Authorization::execute(const char* path, char* const* args, int* pipeFd) {
  if (!ref_) throw plat::Exception("Cannot perform command without authorization reference");
  FILE* pipe = nullptr;
  OSStatus status = AuthorizationExecuteWithPrivileges(ref_, path, kAuthorizationFlagDefaults, args,
                                                       pipeFd ? &pipe : nullptr);
  // A tool-environment error is returned rather than thrown, so launchViaAewp can decide on it.
  if (status != errAuthorizationSuccess && status != errAuthorizationToolEnvironmentError)
    throw MacAuthorizationException(status, "AuthorizationExecuteWithPrivileges");
  if (pipe) {
    // Closer closes the stream on scope exit, even if dupCloexec throws. The descriptor is
    // duplicated because fclose closes the original.
    struct Closer {
      FILE* f;
      ~Closer() { fclose(f); }
    } closer{pipe};
    if (pipeFd) *pipeFd = dupCloexec(fileno(pipe));
  }
  return status;
}

io::IoPtr launchViaAewp(const LaunchProcess::Config& cfg) {
  std::vector<std::string> args = cfg.args;
  if (!cfg.noPipeArg) {
    args.push_back("-nozombie");
    args.push_back("0");
  }
  args.insert(args.end(), cfg.trailingArgs.begin(), cfg.trailingArgs.end());
  std::vector<char*> argv;
  // argv starts after the program and points into args, which must stay unchanged until execute
  // returns. For args {"/tool", "-x"} with trailing {"-y"}, the program is "/tool" and argv is
  // {"-x", "-nozombie", "0", "-y", null}.
  for (size_t i = 1; i < args.size(); i++) argv.push_back(&args[i][0]);
  argv.push_back(nullptr);
  const char* program = args.empty() ? "" : args[0].c_str();

  Authorization auth(cfg.prompt.get(), nullptr);
  plat::UniqueFd fd;
  int status;
  try {
    auth.authorize();
    int raw = -1;
    status = auth.execute(program, argv.data(), &raw);
    fd.reset(raw);
  } catch (const MacAuthorizationException& e) {
    // A cancelled prompt becomes ElevateCancelled, and every other authorization failure becomes
    // LaunchFailed naming the program.
    if (e.status() == errAuthorizationCanceled) throw ElevateCancelled();
    throw LaunchFailed("Elevation failed: %s: %s", program, e.str());
  }
  // Without the id exchange nothing shows that the tool really started.
  if (status == errAuthorizationToolEnvironmentError && cfg.noPipeArg)
    throw LaunchFailed("Elevation failed: %s: %s", program,
                       MacAuthorizationException(status, "AuthorizationExecuteWithPrivileges").str());
  if (!fd) throw LaunchFailed("Elevation failed: %s: no channel to the tool", program);

  io::IoPtr holder(new io::FdIo(fd.release()));
  if (!cfg.noPipeArg) {
    try {
      // The id exchange has five seconds, and the timeout is then lifted for the caller's use.
      holder->setTimeout(5000);
      int64_t childPid, parentPid;
      LaunchedProcessPipe::readIds(*holder->getInStream(), childPid, parentPid);
      holder->setTimeout(-1);
      // The child is queued for reaping only when the tool reports this process as its parent.
      if (parentPid == getpid() && childPid > 0) addPidToReap(pid_t(childPid));
    } catch (...) {
      // The channel and the rights are released before the failure is rethrown.
      holder.reset();
      auth.free();
      throw;
    }
  }
  auth.free();
  return holder;
}

}  // namespace os
