// The named-pipe launch: listener, secret, peer check and hand-over.
#include "tqcore/base/os/LaunchWithNamedPipe.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

#include "tqcore/base/crypto/RandomStream.h"
#include "tqcore/base/crypto/Sha.h"
#include "tqcore/base/io/FdIo.h"
#include "tqcore/base/os/Authorization.h"
#include "tqcore/base/os/LaunchErrors.h"
#include "tqcore/base/os/NamedPipe.h"
#include "tqcore/base/os/NamedPipeListener.h"
#include "tqcore/base/plat/AssertionFail.h"
#include "tqcore/base/plat/ConfigParameter.h"
#include "tqcore/base/plat/Hex.h"
#include "tqcore/base/plat/LogSrc.h"
#include "tqcore/base/plat/StrUtil.h"
#include "tqcore/base/plat/Time.h"
#include "tqcore/base/rdr/OutStream.h"

namespace os {

namespace {

// The log source is a function-local static, so it is built on the first call and not at an
// unordered point of static initialization.
plat::LogSrc& listenerLog() {
  static plat::LogSrc src("LaunchPipeListener");
  return src;
}
plat::LogSrc& launchLog() {
  static plat::LogSrc src("LaunchWithNamedPipe");
  return src;
}
// These namespace-scope references call the accessors while this file is statically initialized,
// so both log sources and the "_lppDebug" parameter exist before any launch runs.
plat::LogSrc& forceListenerLog = listenerLog();
plat::LogSrc& forceLaunchLog = launchLog();
plat::BoolParameter& registeredParam = LaunchPipeListener::lppDebug();

// "[type] message" or the message alone.
std::string describe(const plat::Exception& e) { return e.displayText().str(); }

// The uid and pid of the process at the other end of a local socket.
bool peerCredentials(io::Io* io, uid_t& uid, pid_t& pid) {
  // Only descriptor-based connections can be asked for peer credentials. Any other Io kind gives
  // false, and peerAllowed treats that as an unknown peer and refuses it.
  io::FdIo* fdIo = dynamic_cast<io::FdIo*>(io);
  if (!fdIo) return false;
  struct ucred cred = {};
  socklen_t len = sizeof(cred);
  // SO_PEERCRED gives the uid and pid that the connecting process had when it called connect, not
  // the values of whoever uses the socket later.
  if (getsockopt(fdIo->fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) < 0) return false;
  uid = cred.uid;
  pid = cred.pid;
  return true;
}

}  // namespace

plat::BoolParameter& LaunchPipeListener::lppDebug() {
  static plat::BoolParameter param("_lppDebug", "", false);
  return param;
}

LaunchPipeListener::LaunchPipeListener(LaunchProcess::Config& cfg, LaunchWithPipeCallback* cb)
    : callback_(cb), program_(cfg.args.empty() ? "" : cfg.args[0].c_str()) {
  // The socket number and the 32 secret bytes come from one random stream, which exists only
  // inside this block.
  uint32_t number;
  {
    crypto::RandomStream random;
    number = random.readU32();
    for (unsigned char& b : secret_) b = random.readU8();
  }
  // For cfg.uid 0 the path is built with a null user rather than a user string.
  std::string user = cfg.uid != 0 ? std::to_string(cfg.uid) : "";
  path_ = getNamedPipePath("launchpipe", cfg.uid != 0 ? user.c_str() : nullptr, nullptr,
                           (long long)number, -1);
  // Example: cfg.uid 1000 without elevation expects uid 1000; cfg.elevate expects root whatever
  // cfg.uid is; uid 0 without elevation expects this process's effective uid.
  expectedUid_ = cfg.elevate ? 0 : cfg.uid != 0 ? uid_t(cfg.uid) : geteuid();

  // The order is kept because the child reads options, then the pipe path, then the rest. For args
  // {prog, "report"} and trailing {"t"}, the result is {prog, "report", "-hash", <64 hex digits of
  // the 32-byte digest>, path, "t"}.
  if (lppDebug().getValue()) cfg.args.push_back("-lppDebug");
  plat::MBuf<unsigned char> hash;
  crypto::shaDigest(256, sizeof(secret_), secret_, hash);
  cfg.args.push_back("-hash");
  cfg.args.push_back(plat::binToHex(hash.data(), hash.length()).str());
  if (cfg.elevate) cfg.args.push_back("-fork");
  cfg.args.push_back(path_.str());
  cfg.args.insert(cfg.args.end(), cfg.trailingArgs.begin(), cfg.trailingArgs.end());
  // cfg is changed in place, so the trailing arguments now sit in cfg.args and are not left behind
  // to be added a second time.
  cfg.trailingArgs.clear();

  NamedPipeListener::Options options;
  options.path = path_.str();
  options.owner = cfg.uid != 0 ? int(cfg.uid) : -1;
  options.createDir = true;
  options.privateSocket = true;
  listener_.reset(new NamedPipeListener(options));
  // Without a callback no acceptor is set, and connections wait until acceptIo takes them (the
  // synchronous path).
  if (callback_) listener_->setAcceptor(this);
}

LaunchPipeListener::~LaunchPipeListener() {
  // The acceptor is cleared before the members, the listener among them, are destroyed. The secret
  // is then wiped from memory.
  if (listener_) listener_->setAcceptor(nullptr);
  plat::secureZero(secret_, sizeof(secret_));
}

int LaunchPipeListener::listenFd() const { return listener_->fd; }

bool LaunchPipeListener::peerAllowed(io::Io* io) {
  uid_t uid;
  pid_t pid;
  if (!peerCredentials(io, uid, pid)) {
    listenerLog().error("Refusing a connection whose peer is unknown");
    return false;
  }
  // expectedPid_ stays -1 until setExpectedPid is called, so before that only the uid is compared.
  if (uid != expectedUid_ || (expectedPid_ > 0 && pid != expectedPid_)) {
    listenerLog().error("Refusing a connection from uid %u pid %ld (expected uid %u)", unsigned(uid),
                        long(pid), unsigned(expectedUid_));
    return false;
  }
  return true;
}

bool LaunchPipeListener::sendSecret(io::Io* io) {
  try {
    rdr::OutStream* out = io->getOutStream();
    out->writeBytes(secret_, sizeof(secret_));
    out->flush();
    return true;
  } catch (const plat::Exception& e) {
    listenerLog().error("ioAccept error: %s", describe(e).c_str());
    // On a failed write the connection is shut down and false is returned, so accept hands the
    // callback an empty holder instead of a half-served channel.
    io->shutdown(false, false);
    return false;
  }
}

void LaunchPipeListener::accept(io::Io* io) {
  if (!peerAllowed(io)) {
    io->shutdown(false, false);  // the listener goes on
    return;
  }
  io::IoPtr holder;
  // A refused peer never reaches the callback. An allowed peer always does, with an empty holder
  // when sending the secret failed.
  if (sendSecret(io)) holder.reset(io);
  // Nothing may touch members after this call, because the callback may destroy this listener.
  callback_->launched(holder);  // may delete this object
}

io::IoPtr LaunchPipeListener::acceptIo() {
  io::Io* io = listener_->acceptIo();
  if (!io) throw LaunchFailed("Launch failed: acceptIo() failed for %s", program_.str());
  if (!peerAllowed(io)) {
    io->shutdown(false, false);
    return io::IoPtr();
  }
  // The holder owns io before the secret is written, so an exception from writeBytes or flush
  // releases the connection as it propagates.
  io::IoPtr holder(io);
  // A blocking hand-over: the connection has no handler yet.
  rdr::OutStream* out = io->getOutStream();
  out->writeBytes(secret_, sizeof(secret_));
  out->flush();
  return holder;
}

LaunchWithNamedPipe::LaunchWithNamedPipe(const LaunchProcess::Config& cfg) : cfg_(cfg), timer_(this) {
  // The process object goes once the child has connected: the reaper takes
  // the child then.
  if (cfg_.dl == 0) cfg_.dl = 1;
}

// The timer is cancelled so that handleTimeout cannot run on a destroyed launcher.
LaunchWithNamedPipe::~LaunchWithNamedPipe() { timer_.cancel(); }

bool LaunchWithNamedPipe::launch(bool async) {
  // Each object launches once: a second call while a listener or connection is held is a fatal
  // assertion.
  PLAT_ASSERT(!lpl_ && !io_);
  // Only the copy is extended by the listener, so cfg_ keeps the original arguments for error
  // messages and later calls.
  LaunchProcess::Config cfg = cfg_;
  try {
    lpl_.reset(new LaunchPipeListener(cfg, async ? this : nullptr));
    if (cfg.elevate && geteuid() != 0) {
      // Started through the authorization service; the child detaches
      // ("-fork") and only its connection tells that it runs.
      Authorization auth(cfg.prompt.get(), nullptr);
      auth.authorize();
      std::vector<char*> argv;
      // The program path goes separately as args[0], and argv holds the remaining words as
      // writable char pointers, null-terminated.
      for (size_t i = 1; i < cfg.args.size(); i++) argv.push_back(&cfg.args[i][0]);
      argv.push_back(nullptr);
      auth.execute(cfg.args[0].c_str(), argv.data(), nullptr);
    } else {
      process_.reset(new LaunchProcess(cfg));
      process_->start();
      // An elevated child is not pinned to its pid, because with "-fork" the connection can come
      // from a detached process rather than the one started.
      if (!cfg.elevate) lpl_->setExpectedPid(process_->pid());
    }
    return true;
  } catch (const plat::Exception& e) {
    launchLog().error("Launch of %s failed: %s", cfg_.args.empty() ? "" : cfg_.args[0].c_str(),
                      describe(e).c_str());
    process_.reset();
    // On failure neither the process object nor the listener survives, so a later launch passes
    // the assertion above.
    lpl_.reset();
    return false;
  }
}

void LaunchWithNamedPipe::start(LaunchWithPipeCallback* cb) {
  callback_ = cb;
  // A successful start polls the child every 100 ms. A failed one fires at once, so report hands
  // over an empty holder from the loop.
  timer_.start(launch(true) ? 100 : 0);
}

void LaunchWithNamedPipe::launched(io::IoPtr& holder) {
  io_ = std::move(holder);
  // The listener called us: it is destroyed from the timer, not here.
  process_.reset();
  timer_.start(0);
}

bool LaunchWithNamedPipe::handleTimeout(plat::Timer*) {
  // The watch applies only while nothing has connected and a child started here is still known.
  // With no such process, or once io_ is set, the timeout goes straight to report.
  if (!io_ && process_ && process_->pid() >= 0) {
    try {
      int status = -1;
      // wait with 0 does not block. True is returned while the child still runs, so it is checked
      // again.
      if (!process_->wait(0, &status)) return true;
      process_.reset();
      if (status == 0) {
        // A child that ended with 0 gets a 5000 ms grace period. If it connects meanwhile,
        // launched restarts the timer at 0 and report runs sooner.
        timer_.start(5000);  // it may still connect
        return false;
      }
    } catch (const plat::Exception& e) {
      launchLog().error("handleTimeout error: %s", describe(e).c_str());
      process_.reset();
    }
  }
  report();
  return false;
}

void LaunchWithNamedPipe::report() {
  // The listener goes first, which closes the socket before the callback sees the result.
  lpl_.reset();
  process_.reset();
  io::IoPtr holder(std::move(io_));
  callback_->launched(holder);  // may delete this object; holder is local
}

io::IoPtr LaunchWithNamedPipe::launchSync() {
  PLAT_ASSERT(cfg_.elevate);
  // Any launch failure, not only a cancelled prompt, is reported as ElevateCancelled.
  if (!launch(false)) throw ElevateCancelled();
  const int64_t ticksPerMs = 10000;
  int64_t deadline = -1;
  // Without a process to watch (started by the service) only the grace
  // time counts.
  if (!process_) deadline = plat::monotonicNow() + 5000 * ticksPerMs;
  for (;;) {
    pollfd p = {lpl_->listenFd(), POLLIN, 0};
    // Polling every 100 ms interleaves waiting for a connection with checks on the child and the
    // deadline. EINTR only repeats the loop.
    int n = poll(&p, 1, 100);
    if (n < 0 && errno != EINTR) throw plat::SystemException("poll", errno);
    if (n > 0) {
      io::IoPtr io = lpl_->acceptIo();
      if (io) {
        lpl_.reset();
        process_.reset();
        return io;
      }
      continue;  // a refused peer: keep listening
    }
    if (deadline < 0 && process_) {
      int status = -1;
      if (process_->wait(0, &status)) {
        process_.reset();
        // A nonzero exit status ends the wait at once, without the grace period.
        if (status != 0)
          throw LaunchFailed("Launch failed: elevate prog failed with status %d for %s", status,
                             cfg_.args[0].c_str());
        deadline = plat::monotonicNow() + 5000 * ticksPerMs;
      }
    }
    // The listener is dropped before throwing, so its socket does not outlive the failed launch.
    if (deadline >= 0 && plat::monotonicNow() > deadline) {
      lpl_.reset();
      throw LaunchFailed("Launch failed: timed out waiting for %s", cfg_.args[0].c_str());
    }
  }
}

}  // namespace os
