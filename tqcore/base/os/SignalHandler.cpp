/*
 * Turns asynchronous signals into callbacks on a loop thread. onSignal, the installed handler,
 * only writes the signal number through the FdKicker that liveKicker points to. That kicker wakes
 * the loop, and kicked reads the bytes and calls each callback registered for that signal.
 * setCallback keeps callbacks_ in step with the installed actions, and blockSignals with
 * resetInChild bracket a fork.
 */
#include "tqcore/base/os/SignalHandler.h"

#include <algorithm>
#include <cerrno>

#include "tqcore/base/os/AppLoop.h"
#include "tqcore/base/plat/AssertionFail.h"
#include "tqcore/base/plat/LogSrc.h"
#include "tqcore/base/rdr/InStream.h"

namespace os {

namespace {

// Read by the signal handler; set while the instance has a kicker.
io::FdKicker* volatile liveKicker = nullptr;
// Set by the constructor, whose assertion stops a second instance from being built.
SignalHandler* inst = nullptr;

struct SignalNameEntry {
  int sig;
  const char* name;
};

const SignalNameEntry kSignalNames[] = {
    {SIGHUP, "SIGHUP"},   {SIGINT, "SIGINT"},       {SIGQUIT, "SIGQUIT"},   {SIGILL, "SIGILL"},
    {SIGTRAP, "SIGTRAP"}, {SIGABRT, "SIGABRT"},     {SIGBUS, "SIGBUS"},     {SIGFPE, "SIGFPE"},
    {SIGKILL, "SIGKILL"}, {SIGUSR1, "SIGUSR1"},     {SIGSEGV, "SIGSEGV"},   {SIGUSR2, "SIGUSR2"},
    {SIGPIPE, "SIGPIPE"}, {SIGALRM, "SIGALRM"},     {SIGTERM, "SIGTERM"},
#ifdef SIGSTKFLT
    {SIGSTKFLT, "SIGSTKFLT"},
#endif
    {SIGCHLD, "SIGCHLD"}, {SIGCONT, "SIGCONT"},     {SIGSTOP, "SIGSTOP"},   {SIGTSTP, "SIGTSTP"},
    {SIGTTIN, "SIGTTIN"}, {SIGTTOU, "SIGTTOU"},     {SIGURG, "SIGURG"},     {SIGXCPU, "SIGXCPU"},
    {SIGXFSZ, "SIGXFSZ"}, {SIGVTALRM, "SIGVTALRM"}, {SIGPROF, "SIGPROF"},   {SIGWINCH, "SIGWINCH"},
    {SIGIO, "SIGIO"},
#ifdef SIGPWR
    {SIGPWR, "SIGPWR"},
#endif
    {SIGSYS, "SIGSYS"},
};

void setAction(int sig, void (*handler)(int)) {
  struct sigaction sa = {};
  sa.sa_handler = handler;
  sigemptyset(&sa.sa_mask);
  // sa_mask is empty, so other signals can arrive while the handler is running.
  sa.sa_flags = 0;  // interrupted system calls fail with EINTR
  sigaction(sig, &sa, nullptr);
}

}  // namespace

const char* signalName(int sig) {
  for (const SignalNameEntry& e : kSignalNames)
    if (e.sig == sig)
      return e.name;
  return nullptr;
}

SignalHandler::BlockState::BlockState() : active(false), maxSig(0) {
  sigemptyset(&set);
  sigemptyset(&saved);
}

void SignalHandler::BlockState::restore() {
  if (active) {
    sigprocmask(SIG_SETMASK, &saved, nullptr);
    active = false;
  }
}

SignalHandler& SignalHandler::instance() {
  static SignalHandler handler;
  return handler;
}

SignalHandler::SignalHandler() {
  PLAT_ASSERT(!inst);
  inst = this;
}

SignalHandler::~SignalHandler() {
  // After disabled_ is set, any later registration asserts. liveKicker is cleared before the
  // kicker is destroyed, so the handler stops writing into it first.
  disabled_ = true;
  for (const auto& entry : callbacks_)
    setAction(entry.first, SIG_DFL);
  liveKicker = nullptr;
  kicker_.reset();
  inst = nullptr;
}

void SignalHandler::onSignal(int sig) {
  // errno is saved and restored because kick may change it while the interrupted code still relies
  // on it.
  int savedErrno = errno;
  io::FdKicker* kicker = liveKicker;
  // Only the low 8 bits are written; kicked reads back one byte per signal.
  if (kicker)
    kicker->kick(static_cast<unsigned char>(sig & 255));
  errno = savedErrno;
}

void SignalHandler::setCallback(int sig, Callback* cb, bool add) {
  if (add) {
    PLAT_ASSERT(!disabled_);
    callbacks_.emplace_back(sig, cb);
    // A kicker whose fd manager has gone would wake no loop.
    if (!kicker_ || !kicker_->hasManager()) {
      if (kicker_)
        retired_.push_back(std::move(kicker_));
      kicker_.reset(new io::FdKicker(this));
      // The handler now writes into the new kicker; the old one stays alive in retired_.
      liveKicker = kicker_.get();
    }
    setAction(sig, onSignal);
    return;
  }
  auto matches = [&](const std::pair<int, Callback*>& e) { return e.first == sig && e.second == cb; };
  // Entries are also removed from dispatching_, so a callback removed during kicked, for example
  // by deleting itself, is not called later in the same pass.
  callbacks_.erase(std::remove_if(callbacks_.begin(), callbacks_.end(), matches), callbacks_.end());
  dispatching_.erase(std::remove_if(dispatching_.begin(), dispatching_.end(), matches),
                     dispatching_.end());
  // The handler stays installed while any other callback still wants this signal.
  for (const auto& entry : callbacks_)
    if (entry.first == sig)
      return;
  setAction(sig, SIG_DFL);
}

void SignalHandler::blockSignals(BlockState& st) {
  for (const auto& entry : callbacks_) {
    if (entry.first > st.maxSig)
      st.maxSig = entry.first;
    // Only signal numbers 1 to 32 go into the set, while maxSig records the highest registered
    // number.
    if (entry.first >= 1 && entry.first <= 32)
      sigaddset(&st.set, entry.first);
  }
  // The previous mask is stored in st.saved so that restore or resetInChild can put it back.
  sigprocmask(SIG_BLOCK, &st.set, &st.saved);
  st.active = true;
}

void SignalHandler::resetInChild(const BlockState& st) {
  // The loop stops at 32, the same range blockSignals added.
  for (int sig = 1; sig <= st.maxSig && sig <= 32; ++sig)
    if (sigismember(&st.set, sig) == 1)
      setAction(sig, SIG_DFL);
  if (st.active)
    sigprocmask(SIG_SETMASK, &st.saved, nullptr);
}

void SignalHandler::kicked(io::FdKicker&, rdr::InStream& in) {
  while (in.check(false, 1)) {
    int sig = in.readU8();
    in.setCheckpoint();
    // dispatching_ is a fresh copy and is consumed from the back, so the latest registration runs
    // first, and setCallback may remove entries from it during the pass.
    dispatching_ = callbacks_;
    while (!dispatching_.empty()) {
      std::pair<int, Callback*> entry = dispatching_.back();
      dispatching_.pop_back();
      if (entry.first == sig)
        entry.second->handleSignal(sig);
    }
  }
}

void SignalHandlerApp::handleSignal(int sig) {
  if (log_) {
    const char* name = signalName(sig);
    if (name)
      log_->info("Got signal %s", name);
    else
      log_->info("Got signal %d", sig);
  }
  // Every signal routed here ends the application loop with status 0.
  AppLoop::quit(0);
}

}  // namespace os
