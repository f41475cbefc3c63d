// Authorization Services on this machine: consent from a back-end (the
// caller being root, the system's pkexec or sudo, or a test's script) and
// the tool started as root over a socket pair.
#include "Security/Authorization.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "Security/AuthorizationStandIn.h"

extern char** environ;

// Only a flag, set once consent is given, so later executions with the same reference skip asking.
struct AuthorizationOpaqueRef {
  bool granted = false;
};

namespace {

AuthorizationStandInConsent consentMode = kAuthorizationStandInSystem;
int promptCount = 0;
std::string lastPrompt;

const char kSudo[] = "/usr/bin/sudo";
const char kPkexec[] = "/usr/bin/pkexec";
// Replaces any inherited PATH, so the root tool looks up programs only in the system directories.
const char kToolPath[] = "PATH=/usr/bin:/bin:/usr/sbin:/sbin";

bool executable(const char* path) { return access(path, X_OK) == 0; }

// Runs argv and waits; its exit status, or -1.
int runAndWait(const char* const* argv) {
  pid_t pid = fork();
  if (pid < 0) return -1;
  if (pid == 0) {
    execv(argv[0], const_cast<char* const*>(argv));
    _exit(127);
  }
  int ws = 0;
  // A wait interrupted by a signal is retried. A child killed by a signal gives -1, like a failed
  // fork.
  while (waitpid(pid, &ws, 0) < 0)
    if (errno != EINTR) return -1;
  return WIFEXITED(ws) ? WEXITSTATUS(ws) : -1;
}

// The system's means: sudo asks at a terminal now; pkexec asks itself when
// the tool starts.
OSStatus systemConsent(const char* prompt) {
  // sudo reads the password at a terminal, so it is used only when standard input is one. "-v"
  // caches credentials for the later "sudo -n", and sudo expands "%u" to the user name.
  if (isatty(0) && executable(kSudo)) {
    std::string sudoPrompt = std::string(*prompt ? prompt : "Administrator rights needed") +
                             " Password for %u: ";
    const char* argv[] = {kSudo, "-v", "-p", sudoPrompt.c_str(), nullptr};
    return runAndWait(argv) == 0 ? errAuthorizationSuccess : errAuthorizationDenied;
  }
  if (executable(kPkexec)) return errAuthorizationSuccess;
  return errAuthorizationInteractionNotAllowed;
}

OSStatus askConsent(const char* prompt, AuthorizationFlags flags) {
  // Root needs no consent whatever the mode or flags, and nothing is counted.
  if (geteuid() == 0) return errAuthorizationSuccess;
  if (!(flags & kAuthorizationFlagInteractionAllowed)) return errAuthorizationInteractionNotAllowed;
  if (consentMode == kAuthorizationStandInSystem) return systemConsent(prompt);
  promptCount++;
  lastPrompt = prompt;
  switch (consentMode) {
    case kAuthorizationStandInCancel: return errAuthorizationCanceled;
    case kAuthorizationStandInDeny: return errAuthorizationDenied;
    // Every other scripted mode grants consent, including the exec-failure and
    // tool-environment-error ones, which fail only later, in AuthorizationExecuteWithPrivileges.
    default: return errAuthorizationSuccess;
  }
}

std::string findPrompt(const AuthorizationEnvironment* environment) {
  if (!environment) return "";
  for (uint32_t i = 0; i < environment->count; i++) {
    const AuthorizationItem& item = environment->items[i];
    // The value is taken as valueLength bytes, not as a NUL-terminated string. Without such an
    // item the prompt is "".
    if (item.name && strcmp(item.name, kAuthorizationEnvironmentPrompt) == 0 && item.value)
      return std::string(static_cast<const char*>(item.value), item.valueLength);
  }
  return "";
}

// The inherited environment without the dynamic-linker variables, with a
// fixed PATH.
std::vector<std::string> cleanEnvironment() {
  std::vector<std::string> env;
  for (char** e = environ; e && *e; e++) {
    if (strncmp(*e, "LD_", 3) == 0 || strncmp(*e, "DYLD_", 5) == 0 || strncmp(*e, "PATH=", 5) == 0)
      continue;
    env.push_back(*e);
  }
  env.push_back(kToolPath);
  return env;
}

// Sends errno up the close-on-exec pipe. A successful exec closes that pipe with nothing written,
// so the parent reads 0 bytes.
[[noreturn]] void childFailed(int errorPipe) {
  int err = errno;
  ssize_t ignored = write(errorPipe, &err, sizeof(err));
  (void)ignored;
  _exit(127);
}

}  // namespace

void AuthorizationStandInSetConsent(AuthorizationStandInConsent consent) {
  consentMode = consent;
  promptCount = 0;
  lastPrompt.clear();
}

int AuthorizationStandInPromptCount(void) { return promptCount; }

const char* AuthorizationStandInLastPrompt(void) { return lastPrompt.c_str(); }

OSStatus AuthorizationCreate(const AuthorizationRights* rights,
                             const AuthorizationEnvironment* environment, AuthorizationFlags flags,
                             AuthorizationRef* authorization) {
  if (!authorization) return errAuthorizationInvalidRef;
  AuthorizationOpaqueRef* ref = new AuthorizationOpaqueRef;
  // Null or empty rights create an ungranted reference without asking, and consent is then asked
  // at execution. On refusal nothing is stored in *authorization.
  if (rights && rights->count > 0) {
    OSStatus status = AuthorizationCopyRights(ref, rights, environment, flags, nullptr);
    if (status != errAuthorizationSuccess) {
      delete ref;
      return status;
    }
  }
  *authorization = ref;
  return errAuthorizationSuccess;
}

OSStatus AuthorizationFree(AuthorizationRef authorization, AuthorizationFlags) {
  if (!authorization) return errAuthorizationInvalidRef;
  delete authorization;
  return errAuthorizationSuccess;
}

OSStatus AuthorizationCopyRights(AuthorizationRef authorization, const AuthorizationRights* rights,
                                 const AuthorizationEnvironment* environment,
                                 AuthorizationFlags flags, AuthorizationRights** authorizedRights) {
  if (!authorization) return errAuthorizationInvalidRef;
  if (!rights || authorizedRights) return errAuthorizationInvalidSet;
  for (uint32_t i = 0; i < rights->count; i++) {
    const char* name = rights->items[i].name;
    // Only the execute right is known; any other or null name denies the whole request before
    // anyone is asked.
    if (!name || strcmp(name, kAuthorizationRightExecute) != 0) return errAuthorizationDenied;
  }
  OSStatus status = askConsent(findPrompt(environment).c_str(), flags);
  // A refusal leaves granted as it was, so an earlier grant still holds.
  if (status == errAuthorizationSuccess)
    const_cast<AuthorizationOpaqueRef*>(authorization)->granted = true;
  return status;
}

OSStatus AuthorizationExecuteWithPrivileges(AuthorizationRef authorization, const char* pathToTool,
                                            AuthorizationFlags, char* const* arguments,
                                            FILE** communicationsPipe) {
  if (!authorization) return errAuthorizationInvalidRef;
  if (!pathToTool) return errAuthorizationInvalidSet;
  if (!authorization->granted) {
    OSStatus status = askConsent("", kAuthorizationFlagInteractionAllowed);
    if (status != errAuthorizationSuccess) return status;
    const_cast<AuthorizationOpaqueRef*>(authorization)->granted = true;
  }
  // Checked after consent, so this scripted failure still counts a prompt.
  if (consentMode == kAuthorizationStandInExecFailure) return errAuthorizationToolExecuteFailure;

  // Root comes from what the process already holds, else from the system.
  uid_t ruid, euid, suid;
  getresuid(&ruid, &euid, &suid);
  // With root in any of the three ids, the child becomes root itself through setresuid. Otherwise
  // sudo or pkexec must run the tool.
  bool direct = euid == 0 || ruid == 0 || suid == 0;
  std::vector<std::string> args;
  if (!direct) {
    if (consentMode != kAuthorizationStandInSystem) return errAuthorizationToolExecuteFailure;
    // "-n" makes sudo fail rather than ask, so it relies on the credentials cached during consent.
    // "--" keeps the tool path from being read as an option.
    if (executable(kSudo) && isatty(0))
      args = {kSudo, "-n", "--"};
    else if (executable(kPkexec))
      args = {kPkexec};
    else
      return errAuthorizationToolExecuteFailure;
  }
  args.push_back(pathToTool);
  for (char* const* a = arguments; a && *a; a++) args.push_back(*a);
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(&a[0]);
  argv.push_back(nullptr);
  std::vector<std::string> envStrings = cleanEnvironment();
  std::vector<char*> envp;
  for (std::string& e : envStrings) envp.push_back(&e[0]);
  envp.push_back(nullptr);

  int channel[2] = {-1, -1};
  if (communicationsPipe) {
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, channel) < 0)
      return errAuthorizationInternal;
  } else {
    channel[1] = open("/dev/null", O_RDWR | O_CLOEXEC);
  }
  int errorPipe[2];
  // The pipe is close-on-exec, so end-of-file with nothing read means the exec succeeded.
  if (pipe2(errorPipe, O_CLOEXEC) < 0) {
    if (channel[0] >= 0) close(channel[0]);
    close(channel[1]);
    return errAuthorizationInternal;
  }

  // Through the system's means the tool is not our child: a first child
  // starts it and ends at once, and is reaped here. So is a tool without a
  // channel: its caller learns no pid to reap it by.
  bool viaFirstChild = !direct || !communicationsPipe;
  pid_t pid = fork();
  if (pid == 0) {
    if (viaFirstChild) {
      if (!direct) setsid();
      pid_t tool = fork();
      if (tool < 0) childFailed(errorPipe[1]);
      // The first child exits at once and is reaped below. The tool keeps the error pipe's write
      // end, so its own exec result still reaches the parent.
      if (tool > 0) _exit(0);
    }
    if (dup2(channel[1], 0) < 0 || dup2(channel[1], 1) < 0) childFailed(errorPipe[1]);
    // The real id becomes the caller's effective id, while the effective and saved ids become 0.
    if (direct && euid != 0 && setresuid(euid, 0, 0) < 0) childFailed(errorPipe[1]);
    execve(argv[0], argv.data(), envp.data());
    childFailed(errorPipe[1]);
  }
  // The write ends must be closed here, or the read below would never see end-of-file.
  close(errorPipe[1]);
  close(channel[1]);
  int err = 0;
  ssize_t n = -1;
  if (pid > 0) {
    do {
      n = read(errorPipe[0], &err, sizeof(err));
    } while (n < 0 && errno == EINTR);
  }
  close(errorPipe[0]);
  // Only a direct tool started with a channel is left unreaped; its caller owns it.
  if (pid > 0 && (n != 0 || viaFirstChild)) {
    // A failed start or the first child: reap it now.
    int ws;
    while (waitpid(pid, &ws, 0) < 0 && errno == EINTR) {
    }
  }
  // A failed fork leaves n at -1, so it also ends here.
  if (pid < 0 || n != 0) {
    if (channel[0] >= 0) close(channel[0]);
    return errAuthorizationToolExecuteFailure;
  }
  if (communicationsPipe) {
    *communicationsPipe = fdopen(channel[0], "r+");
    if (!*communicationsPipe) {
      close(channel[0]);
      return errAuthorizationInternal;
    }
  }
  // The tool runs in either case; the scripted environment error changes only the status returned.
  return consentMode == kAuthorizationStandInToolEnvironmentError
             ? errAuthorizationToolEnvironmentError
             : errAuthorizationSuccess;
}
