/*
 * Drives a listening descriptor through the thread's FdManager. setAcceptor registers or
 * unregisters it and switches its blocking mode. setEnabled and applyInterest turn read interest
 * on or off. fdReadable reaches acceptAndDeliver, which hands each accepted Io to the acceptor. A
 * failed accept disables interest and starts pauseTimer_, whose timeout re-enables the listener
 * while an acceptor remains.
 */
#include "tqcore/base/io/FdListener.h"

#include <cerrno>

#include "tqcore/base/io/FdManager.h"
#include "tqcore/base/io/Io.h"
#include "tqcore/base/io/SocketUtil.h"
#include "tqcore/base/plat/AssertionFail.h"
#include "tqcore/base/plat/LogSrc.h"

namespace io {

namespace {

plat::LogSrc& logSrc() {
  static plat::LogSrc src("FdListener");
  return src;
}
// Binding this reference at namespace scope builds the function-local log source when the program
// starts, not at the first log call.
plat::LogSrc& registeredSrc = logSrc();

}  // namespace

FdListener::FdListener(int fd_) : FdHandler(fd_), pauseTimer_(this) {
  os::initSockets();
}

FdListener::~FdListener() {
  // setAcceptor(nullptr) returns at once when no acceptor is set, so the explicit cancel still
  // stops a pending pause.
  setAcceptor(nullptr);
  pauseTimer_.cancel();
}

void FdListener::setAcceptor(IoAcceptor* acceptor) {
  // Returns before looking up the manager, so a listener whose manager has gone, or a thread that
  // has none, never reaches the assertion.
  if (!acceptor_ && !acceptor)
    return;
  if (!fdManager_) {
    FdManager* fdMgr = FdManager::current();
    PLAT_ASSERT(fdMgr);
    fdManager_ = fdMgr;
  }
  acceptor_ = acceptor;
  if (acceptor) {
    fdManager_->registerHandler(this, true);
    applyInterest();
  } else {
    fdManager_->registerHandler(this, false);
    fdManager_ = nullptr;
    pauseTimer_.cancel();
  }
  try {
    // Non-blocking while an acceptor is set, blocking again without one; a failure to change the
    // mode is ignored.
    os::setBlocking(fd, acceptor == nullptr);
  } catch (plat::Exception&) {
  }
}

void FdListener::applyInterest() {
  if (!fdManager_ || !acceptor_)
    return;
  fdManager_->setInterest(this, false, false, false, enabled_, false);
  if (enabled_) {
    // Queues a read without any descriptor event and wakes the loop, so connections that arrived
    // while disabled are accepted in the next pass.
    fdManager_->queueRead(this);
    fdManager_->wake();
  }
}

void FdListener::setEnabled(bool enabled) {
  enabled_ = enabled;
  applyInterest();
}

void FdListener::pause() {
  setEnabled(false);
  pauseTimer_.start(100);
}

bool FdListener::handleTimeout(plat::Timer*) {
  if (acceptor_)
    setEnabled(true);
  return false;
}

void FdListener::acceptAndDeliver() {
  if (!acceptor_ || !enabled_)
    return;
  Io* io;
  try {
    io = acceptConnection();
  } catch (const plat::SystemException& e) {
    if (e.errorNumber() == EMFILE || e.errorNumber() == ENFILE)
      logSrc().info("Out of descriptors, pausing: %s", e.str());
    else
      logSrc().error("%s", e.displayText().str());
    pause();
    return;
  } catch (const plat::Exception& e) {
    logSrc().error("%s", e.displayText().str());
    pause();
    return;
  }
  // Null means no connection was pending: nothing to deliver.
  if (!io)
    return;
  io->setProperty(Io::Incoming);
  acceptor_->accept(io);
}

void FdListener::fdManagerGone() {
  acceptor_ = nullptr;
  fdManager_ = nullptr;
  pauseTimer_.cancel();
}

}  // namespace io
