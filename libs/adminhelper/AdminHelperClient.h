// The wizard's side of its privileged helper: starts the helper (this
// executable with "-helper", elevated through the authorization service
// unless the wizard is root already) with a private pipe, sends it
// requests and delivers its replies. Everything runs on the wizard's main
// thread; replies arrive as loop events on the pipe. The helper's log
// records arrive on the same pipe and go into this process's log under the
// source "Admin".
//
// One request of each kind may be outstanding. A callback is cleared
// before it is called, so it may send the next request of its kind. When
// the helper goes away, outstanding requests are forgotten without a call
// (but for the running command's last line); elevationFailed is the one
// signal.
#pragma once

#include <cstddef>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "libs/adminhelper/OutputLines.h"
#include "tqcore/base/io/MsgIpc.h"
#include "tqcore/base/os/LaunchWithPipe.h"
#include "tqcore/base/plat/Exception.h"

namespace tqSetup {

class AdminHelperClient : public os::LaunchWithPipeCallback,
                          public io::MsgIpc::Callback,
                          public io::MsgIpc::Reader {
public:
  class Callback {
  public:
    // The helper is running and connected.
    virtual void helperReady() = 0;
    // The helper could not be started or has gone; error is empty (no
    // message, no type name) when there is nothing more to say.
    virtual void elevationFailed(const plat::Exception& error) = 0;
    virtual ~Callback() {}
  };
  // A command's output comes twice: as the helper relays it, in pieces of
  // any size (runCmdOutput, for a caller that shows it as it comes), and
  // joined into lines (runCmdLine, for the log) by OutputLines: "\n" and
  // "\r" end a line, empty lines are left out, a line beyond 64 KiB
  // comes as its head and a count of the rest. The last line, without its
  // end, comes when the command ends or fails (before runCmdDone), when
  // it is cancelled, and when the helper dies (before elevationFailed);
  // not after forget. The output calls only take the bytes: they call
  // nothing of the client and delete neither it nor themselves.
  class RunCmdCallback {
  public:
    // The command ended with status (exit code, minus the signal number,
    // or -1), or could not be started (status 0 and the error). The last
    // call for the command: the callee may delete the client or itself, or
    // send the next command.
    virtual void runCmdDone(int status, const plat::Exception& error) = 0;
    // Output of the running command as it came, standard output and error
    // mixed.
    virtual void runCmdOutput(size_t, const char*) {}
    // One line of the output: length bytes, not NUL-terminated, any byte
    // but "\n" and "\r" among them (a NUL too).
    virtual void runCmdLine(const char* bytes, size_t length) = 0;
    virtual ~RunCmdCallback() {}
  };
  class GetCapsFeaturesCallback {
  public:
    virtual void capsFeaturesResult(const plat::Exception& error,
                                    const std::set<std::string>& features) = 0;
    virtual ~GetCapsFeaturesCallback() {}
  };
  class SvrSettingsCallback {
  public:
    virtual void svrSettingsDone(const plat::Exception& error) = 0;
    virtual ~SvrSettingsCallback() {}
  };
  class CopyAppCallback {
  public:
    // The helper's answer: empty when the copy succeeded, else why not.
    virtual void copyAppDone(const std::string& error) = 0;
    virtual ~CopyAppCallback() {}
  };

  // owner is not owned and must outlive this object.
  explicit AdminHelperClient(Callback* owner);
  ~AdminHelperClient() override;

  // Starts the helper; when it is starting already only logs; when it is
  // connected calls helperReady at once. A failure to start is reported
  // through elevationFailed, never thrown.
  void launchHelper();

  // Runs args (the program's path first) as root. At most 255 arguments
  // of at most 1024 bytes each; otherwise plat::Exception is thrown and
  // nothing is written. A second call while one is outstanding is a fatal
  // assertion "!runCmdCb".
  void runCmd(const std::vector<std::string>& args, RunCmdCallback* cb);
  // Fatal assertion "!getCapsFeaturesCb" while one is outstanding.
  void getCapsFeatures(GetCapsFeaturesCallback* cb);
  // Fewer than 65536 pairs, names and values of at most 8192 bytes each;
  // otherwise plat::Exception is thrown and nothing is written. Fatal
  // assertion "!svrSettingsCb" while one is outstanding.
  void svrSettings(const std::map<std::string, std::string>& settings, SvrSettingsCallback* cb);
  // Copies the bundle appName of sourceDir into the applications folder
  // as root. Each name at most 1024 bytes; otherwise plat::Exception is
  // thrown and nothing is written. Fatal assertion "!copyAppCb" while one
  // is outstanding.
  void copyApp(const std::string& sourceDir, const std::string& appName, CopyAppCallback* cb);
  // For a requester that goes before its reply: cb's outstanding request
  // (if any) stays outstanding, but its output and reply are discarded,
  // the line under way too (the requester is on its way out: nothing of it
  // is called).
  void forget(RunCmdCallback* cb);
  void forget(GetCapsFeaturesCallback* cb);
  void forget(CopyAppCallback* cb);
  // Abandons a launch in progress, forgets every outstanding request and
  // stops a running command: its last line, if any, is the one callback
  // that follows, before cancel returns.
  void cancel();

  // The last value the helper reported; false until it does.
  bool haveCloudCredsSvr() const { return haveCloudCredsSvr_; }
  // True while the helper is connected.
  bool connected() const { return ipc_.isConnected(); }

  // The helper's command line: this executable, "-helper", the words of
  // "_AdminArgs" (only with the test features on) and "-Locale=<locale>".
  std::vector<std::string> helperArgs();

  void launched(io::IoPtr& io) override;
  void closed(io::MsgIpc& msgIpc) override;
  bool isMsgAllowed(io::MsgIpc& msgIpc, const char* name, bool sending) override;
  bool handleMessage(const char* name, rdr::InStream& body, io::MsgIpc& from) override;

protected:
  // The channel itself, for tests that speak to a helper byte by byte.
  io::MsgIpc& ipc() { return ipc_; }

private:
  Callback* owner_;
  io::MsgIpc ipc_;
  std::unique_ptr<os::LaunchWithPipe> launch_;
  RunCmdCallback* runCmdCb_ = nullptr;
  // The running command's output, joined into lines for runCmdCb_.
  OutputLines output_;
  GetCapsFeaturesCallback* getCapsFeaturesCb_ = nullptr;
  SvrSettingsCallback* svrSettingsCb_ = nullptr;
  CopyAppCallback* copyAppCb_ = nullptr;
  bool haveCloudCredsSvr_ = false;
};

}  // namespace tqSetup
