#include "tqcore/base/io/FdIo.h"

#include <sys/socket.h>

#include <cerrno>
#include <climits>

#include "tqcore/base/io/FdManager.h"
#include "tqcore/base/io/SocketUtil.h"
#include "tqcore/base/plat/AssertionFail.h"
#include "tqcore/base/plat/ConfigParameter.h"
#include "tqcore/base/plat/LogSrc.h"

namespace io {

namespace {

plat::LogSrc& logSrc() {
  static plat::LogSrc src("FdIo");
  return src;
}
plat::LogSrc& registeredSrc = logSrc();

plat::IntParameter& registeredParam = FdIo::lazyFlushTimeout();

void logException(int level, const char* what, const plat::Exception& e) {
  logSrc().log(level, "%s: %s", what, e.displayText().str());
}

}  // namespace

plat::IntParameter& FdIo::lazyFlushTimeout() {
  static plat::IntParameter param(
      "LazyFlushTimeout",
      "Maximum number of seconds for which attempts should be made to flush data to an "
      "unresponsive client (maximum 49 days)",
      60, false, nullptr, 0, INT_MAX);
  return param;
}

FdIo::FdIo(int fd_, bool ownsFd_, bool connecting_, int inBufferSize, int maxOutBufferSize,
           bool nonBlocking)
    : flushTimer_(this), shutdownTimer_(this) {
  ownsFd = ownsFd_;
  connecting = connecting_;
  os::initSockets();
  if (fd_ >= 0) {
    attach(fd_, inBufferSize, maxOutBufferSize);
    if (nonBlocking)
      os::setBlocking(fd_, false);
  }
}

FdIo::~FdIo() {
  // The out-stream's last try at pending output reports to nobody: a
  // blocked write must not give the dying connection write interest or a
  // flush timer again.
  if (out_)
    out_->setCallback(nullptr);
  FdManager* manager = fdManager_;
  fdManager_ = nullptr;
  handler_ = nullptr;
  if (manager)
    manager->registerHandler(this, false);
  flushTimer_.cancel();
  shutdownTimer_.cancel();
  inStream = nullptr;
  outStream = nullptr;
  in_.reset();
  out_.reset();
  // FdHandler closes the descriptor when owned.
}

void FdIo::attach(int newFd, int inBufferSize, int maxOutBufferSize) {
  PLAT_ASSERT(fd < 0);
  fd = newFd;
  in_.reset(new rdr::FdInStream(fd, inBufferSize));
  out_.reset(new rdr::FdOutStream(fd, maxOutBufferSize));
  out_->setCallback(this);
  inStream = in_.get();
  outStream = out_.get();
}

void FdIo::updateInterest(bool read, bool write) {
  if (read == wantRead_ && write == wantWrite_)
    return;
  wantRead_ = read;
  wantWrite_ = write;
  if (fdManager_)
    fdManager_->setInterest(this, read, write, false, false, false);
}

void FdIo::setHandler(IoHandler* handler, bool wantRead) {
  if (!handler_ && !handler)
    return;
  try {
    handler_ = handler;
    if (!fdManager_) {
      FdManager* fdMgr = FdManager::current();
      PLAT_ASSERT(fdMgr);
      fdManager_ = fdMgr;
    }
    if (handler) {
      fdManager_->registerHandler(this, true);
      if (state_ != ShuttingDown)
        updateInterest(wantRead, connecting);
      if (wantRead && (in_->nUnread() > 0 || in_->isTimedOut()))
        fdManager_->queueRead(this);
      // A new handler is told once that it may write.
      if (!connecting)
        fdManager_->queueWrite(this);
      fdManager_->wake();
    } else {
      updateInterest(false, false);
      fdManager_->registerHandler(this, false);
      flushTimer_.cancel();
      fdManager_ = nullptr;
    }
    in_->setNonBlocking(handler != nullptr);
    out_->setNonBlocking(handler != nullptr);
  } catch (plat::Exception& e) {
    logException(plat::LogLevelError, "setHandler", e);
  }
}

void FdIo::fdReadable() {
  IoHandler* handler = handler_;
  PLAT_ASSERT(handler);
  try {
    handler->ioReadable(*this);
  } catch (rdr::BlockException&) {
    // Input exhausted: the handler is called again when more arrives.
  } catch (plat::Exception& e) {
    logException(plat::LogLevelInfo, "Read error", e);
    shutdown(false, true);
  }
}

void FdIo::fdWritable() {
  connecting = false;
  if (wantWrite_)
    updateInterest(wantRead_, false);
  try {
    if (out_->bufferedBytes() > 0) {
      // outputBlocked decides what comes next.
      out_->writeBuffered(false);
      return;
    }
    switch (state_) {
      case WriteClosing:
        out_->shutdown();
        fdManager_->unqueueWrite(this);
        break;
      case Open: {
        IoHandler* handler = handler_;
        PLAT_ASSERT(handler);
        handler->ioWritable(*this);
        break;
      }
      case ShuttingDown:
        shutdownTimer_.start(0);
        break;
    }
  } catch (plat::Exception& e) {
    logException(plat::LogLevelInfo, "Write error", e);
    shutdown(false, true);
  }
}

void FdIo::outputBlocked(rdr::FdOutStream*, bool blocked) {
  if (!fdManager_)
    return;
  if (blocked) {
    updateInterest(wantRead_, true);
    int seconds = lazyFlushTimeout().getInt();
    flushTimer_.start(seconds >= 2147484 ? INT_MAX : seconds * 1000);
  } else {
    flushTimer_.cancel();
    fdManager_->queueWrite(this);
    fdManager_->wake();
  }
}

void FdIo::shutdownWrite(rdr::FdOutStream*) {
  if (state_ == Open)
    state_ = WriteClosing;
}

bool FdIo::handleTimeout(plat::Timer* timer) {
  if (timer == &flushTimer_) {
    logSrc().debug("flush timer");
    if (state_ == ShuttingDown) {
      // Nobody waits for the rest of the output any more.
      shutdownTimer_.start(0);
      return false;
    }
    IoHandler* handler = handler_;
    PLAT_ASSERT(handler);
    // The peer counts as gone: the handler meets the error on its next read.
    in_->setTimedOut(true);
    if (wantRead_) {
      fdManager_->queueRead(this);
      fdManager_->wake();
    }
    return false;
  }
  completeShutdown();
  return false;
}

void FdIo::tellShutdown() {
  IoHandler* handler = handler_;
  if (!handler)
    return;
  try {
    handler->ioShutdown(*this);
  } catch (plat::Exception& e) {
    logException(plat::LogLevelInfo, "Shutdown error", e);
  }
}

void FdIo::completeShutdown() {
  logSrc().debug("shutdown complete %p (fd=%d)", static_cast<void*>(this), fd);
  tellShutdown();
  delete this;
}

void FdIo::shutdown(bool flush, bool tellHandler) {
  logSrc().debug("shutdown %p (fd=%d), flush %s (tellHandler %s)", static_cast<void*>(this), fd,
                 flush ? "true" : "false", tellHandler ? "true" : "false");
  if (!fdManager_) {
    PLAT_ASSERT(!tellHandler);
    logSrc().debug("immediate shutdown %p (fd=%d)", static_cast<void*>(this), fd);
    delete this;
    return;
  }
  state_ = ShuttingDown;
  updateInterest(false, false);
  if (!tellHandler)
    handler_ = nullptr;
  if (flush) {
    fdManager_->queueWrite(this);
    fdManager_->wake();
  } else {
    shutdownTimer_.start(0);
  }
}

void FdIo::markReadable() {
  if (state_ == ShuttingDown || !fdManager_)
    return;
  fdManager_->queueRead(this);
  fdManager_->wake();
}

plat::String FdIo::displayName() {
  return plat::String::format("<fd%d>", fd);
}

plat::String FdIo::peerEndpoint() {
  return plat::String("");
}

plat::String FdIo::peerAddress() {
  return plat::String("");
}

plat::String FdIo::myEndpoint() {
  return plat::String("");
}

void FdIo::setTimeout(int ms) {
  in_->setTimeout(ms);
  out_->setTimeout(ms);
}

int FdIo::getSocketError() {
  if (socketError_ == 0) {
    int error = 0;
    socklen_t len = sizeof error;
    if (getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &len) < 0)
      throw plat::SystemException("getsockopt", errno);
    socketError_ = error;
  }
  return socketError_;
}

void FdIo::fdConnectError(int error) {
  socketError_ = error;
}

void FdIo::fdManagerGone() {
  if (state_ == ShuttingDown) {
    fdManager_ = nullptr;
    tellShutdown();
    logSrc().debug("shutdown completed by FdManager dtor %p (fd=%d)", static_cast<void*>(this), fd);
    delete this;
    return;
  }
  handler_ = nullptr;
  fdManager_ = nullptr;
  flushTimer_.cancel();
}

void FdIo::saveState(rdr::OutStream& out) {
  writeProperties(out);
  in_->saveUnread(out);
}

void FdIo::restoreState(rdr::InStream& in) {
  readProperties(in);
  in_->restoreUnread(in);
}

}  // namespace io
