#include "tqcore/base/io/FdKicker.h"

#include <poll.h>
#include <unistd.h>

#include "tqcore/base/io/FdManager.h"
#include "tqcore/base/io/SocketUtil.h"
#include "tqcore/base/plat/AssertionFail.h"
#include "tqcore/base/rdr/FdInStream.h"

namespace io {

FdKicker::FdKicker(FdKickerCallback* callback)
    : callback_(callback), fdManager_(FdManager::current()) {
  int fds[2];
  os::makePipe(fds);
  fd = fds[0];
  writeFd_.reset(fds[1]);
  os::setBlocking(fd, false);
  os::setBlocking(writeFd_.get(), false);
  in_.reset(new rdr::FdInStream(fd));
  in_->setNonBlocking(true);
  PLAT_ASSERT(fdManager_);
  fdManager_->registerHandler(this, true);
  fdManager_->setInterest(this, true, false, false, false, false);
}

FdKicker::~FdKicker() {
  if (fdManager_) {
    fdManager_->setInterest(this, false, false, false, false, false);
    fdManager_->registerHandler(this, false);
  }
  in_.reset();
  // The base closes the read end.
}

int FdKicker::kick(unsigned char code) const {
  return int(::write(writeFd_.get(), &code, 1));
}

bool FdKicker::hasData() {
  if (in_->nUnread() > 0)
    return true;
  struct pollfd p = {fd, POLLIN, 0};
  return ::poll(&p, 1, 0) > 0 && (p.revents & POLLIN);
}

void FdKicker::drain() {
  in_->skip(in_->nUnread());
  unsigned char buf[4096];
  while (::read(fd, buf, sizeof buf) == ssize_t(sizeof buf)) {
  }
}

void FdKicker::fdReadable() {
  in_->setCheckpoint();
  try {
    callback_->kicked(*this, *in_);
  } catch (rdr::BlockException&) {
    // The callback read past the waiting bytes; the stream went back to
    // the checkpoint and the next kick wakes it again.
  }
  in_->setCheckpoint();
}

void FdKicker::fdManagerGone() {
  fdManager_ = nullptr;
}

}  // namespace io
