// The privileged helper: this executable started with "-helper" as root by
// the wizard, serving it over the launch pipe (HelperProtocol.h). It runs
// the system's own installer and server commands with their output
// streamed back (AllowedCommand.h), reads the installed server's cloud
// credentials for its caps features, copies the viewer into
// "/Applications" and writes the server's settings, then has the running
// server reload them. Of the server's settings it writes only those the
// wizard's settings page sets ("Authentication", "EnableAnalytics",
// "EnableAutoUpdateChecks", "Password"): a request naming any other is
// answered "Setting not allowed: <name>" and nothing is written. Its log
// records travel to the wizard over the same pipe. It ends when the wizard
// closes the pipe.
//
// Every failed request is answered with its error; the helper keeps running.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "tqcore/base/io/IoPtr.h"
#include "tqcore/base/io/MsgIpc.h"
#include "tqcore/base/os/NamedPipe.h"
#include "tqcore/base/os/ProcessMonitor.h"
#include "tqcore/base/plat/Timer.h"

namespace tqSetup {

class AllowedCommand;

// The helper mode's entry, given the whole argument vector (the program,
// "-helper", the helper's own arguments, then the launcher's pipe
// arguments); returns the process's exit code. Of the helper's own
// arguments only "-Locale=<language>" is taken; other assignments only with
// the test features on, and never one of a setting that names a file or
// folder ("Log", "LogDir", "LogFile", "_CertsPem", ...). A refused argument
// ends the helper with 1.
int adminHelperMain(char** argv);

// The helper's own environment, in place of the one the elevation took
// over from the wizard: HOME of root, PATH "/usr/bin:/bin:/usr/sbin:/sbin",
// and of the caller's only the locale variables (LANG, LANGUAGE, LC_*)
// whose values are locale names (letters, digits and "_.@:-", never a
// path); "NAME=value" texts in ascending order.
std::vector<std::string> helperEnvironment();
// Unless the environment is already helperEnvironment(), starts this
// program again (argv unchanged) with it: GNUstep's Foundation takes its
// copy of the environment (its configuration file and folders among it)
// as the process loads, before any code of ours runs. Nothing else the
// caller set reaches the helper, its libraries or the commands it runs.
// Throws plat::SystemException "execve(<program>)" when that fails. The
// helper mode's entry calls it first.
void setHelperEnvironment(char** argv);

// The rule above for the helper's own arguments (each "-Name=value");
// throws plat::Exception "Argument not allowed: %s" at the first refused.
void checkHelperArgs(const std::vector<const char*>& args, bool testFeatures);

class AdminHelper : public io::MsgIpc::Callback,
                    public io::MsgIpc::Reader,
                    public os::ProcessMonitor::Callback,
                    public io::IoHandler,
                    public plat::Timer::Callback {
public:
  // How long the result of an exited command waits for the end of its
  // output (a child the command left behind may hold it open).
  static const int OutputDrainMs = 5000;

  // Takes the launch pipe's connection (io, not null); sends
  // "HaveCloudCredsSvr" at once. The user and group of the pipe's other
  // end (the wizard; root for a wizard started through sudo) are the
  // rights with which the files a command names are read; a pipe that
  // cannot tell them (no local socket) gets every such command refused.
  explicit AdminHelper(io::Io* pipe);
  // A running command is left to the process reaper, not killed.
  ~AdminHelper() override;
  AdminHelper(const AdminHelper&) = delete;
  AdminHelper& operator=(const AdminHelper&) = delete;

  // The wizard closed the pipe: the loop ends with 0.
  void closed(io::MsgIpc& msgIpc) override;
  bool isMsgAllowed(io::MsgIpc& msgIpc, const char* name, bool sending) override;
  bool handleMessage(const char* name, rdr::InStream& body, io::MsgIpc& from) override;
  void processExited(os::ProcessMonitor* monitor, int status) override;
  // The running command's output.
  void ioReadable(io::Io& io) override;
  void ioWritable(io::Io& io) override;
  void ioShutdown(io::Io& io) override;
  bool handleTimeout(plat::Timer* timer) override;

  // The log line of a setting written: "Set 'name'='value'" with the value
  // as io::loggedValue writes it, hidden whole for a credential's name
  // ("Set 'Password'='<redacted>'"), else without what its addresses carry.
  // "Authentication" names the server's authentication methods, which the
  // line shows so that support sees what was chosen.
  static std::string settingLogLine(const std::string& name, const std::string& value);

private:
  void runCmd(rdr::InStream& body);
  void runCmdCancel();
  void getCapsFeatures();
  void svrSettings(rdr::InStream& body);
  void copyApp(rdr::InStream& body);
  // Sends "RunCmdResult" once the command has exited and its output has
  // ended (or stopped waiting for the end).
  void finishCommand();
  void closeOutput();

  io::MsgIpc ipc_;
  std::unique_ptr<os::PeerCred> requester_;
  std::unique_ptr<os::ProcessMonitor> procMon_;
  io::IoPtr runCmdIo_;
  std::unique_ptr<AllowedCommand> command_;
  bool exited_ = false;
  int exitStatus_ = 0;
  plat::Timer drainTimer_;
};

}  // namespace tqSetup
