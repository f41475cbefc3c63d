// os::SignalHandler turns POSIX signals into calls on a loop thread: the
// signal handler only writes the signal number into an io::FdKicker, and the
// loop then calls the os::SignalHandler::Callbacks registered for it.
// os::SignalHandlerApp is the callback main registers for SIGINT and
// SIGTERM: it logs the signal and ends the application loop.
#pragma once

#include <signal.h>

#include <memory>
#include <utility>
#include <vector>

#include "tqcore/base/io/FdKicker.h"

namespace plat {
class LogSrc;
}

namespace os {

// The name of signal sig ("SIGTERM"), or null for a number without one.
const char* signalName(int sig);

class SignalHandler : public io::FdKickerCallback {
public:
  class Callback {
  public:
    // Runs on the loop thread that first registered a callback.
    virtual void handleSignal(int sig) = 0;
    virtual ~Callback() {}
  };

  // The registered signals blocked around fork, so that neither parent nor
  // child runs the handler half-way through.
  struct BlockState {
    BlockState();
    // Restores the saved mask when active.
    void restore();

    bool active;
    int maxSig;
    sigset_t set;
    sigset_t saved;
  };

  // The process-wide instance, built on first use and destroyed at exit.
  static SignalHandler& instance();

  // add: registers cb for sig (the same pair may be added again; one
  // callback may serve several signals) and installs the handler; the first
  // registration makes the kicker on the calling thread's loop, and so does
  // a registration after that loop's fd manager has gone. Otherwise
  // removes every (sig, cb) pair, also from a dispatch in progress; the
  // signal's default action comes back with its last callback. Registering
  // on a disabled handler is a fatal assertion "!disabled".
  void setCallback(int sig, Callback* cb, bool add);

  // Blocks every registered signal and records what to undo in st.
  void blockSignals(BlockState& st);
  // In a new child before exec: the signals of st get their default action
  // back, then the mask saved in st is restored. Async-signal-safe.
  static void resetInChild(const BlockState& st);

  // One call per waiting signal byte, in order of arrival, most recently
  // registered callback first.
  void kicked(io::FdKicker& kicker, rdr::InStream& in) override;

  ~SignalHandler() override;

private:
  SignalHandler();
  static void onSignal(int sig);

  typedef std::vector<std::pair<int, Callback*>> CallbackList;
  CallbackList callbacks_;
  CallbackList dispatching_;
  std::unique_ptr<io::FdKicker> kicker_;
  // Kickers whose loop went away, kept until exit: a signal handler on
  // another thread may still be writing into one.
  std::vector<std::unique_ptr<io::FdKicker>> retired_;
  bool disabled_ = false;
};

class SignalHandlerApp : public SignalHandler::Callback {
public:
  // log may be null (nothing is logged).
  explicit SignalHandlerApp(plat::LogSrc* log) : log_(log) {}
  // Logs "Got signal %s" at the information level, then
  // os::AppLoop::quit(0).
  void handleSignal(int sig) override;

private:
  plat::LogSrc* log_;
};

}  // namespace os
