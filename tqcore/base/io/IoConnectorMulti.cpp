/*
 * Tries one destination through an owned list of member connectors and acts as the callback for
 * each of them. started_ holds the index of the member started last, beginning at -1. With
 * staggering, a single timer paces the start of the next member. The first success destroys every
 * member before it is reported. A failure is reported only once no member is left to start and
 * every started member has failed.
 */
#include "tqcore/base/io/IoConnectorMulti.h"

#include "tqcore/base/plat/AssertionFail.h"
#include "tqcore/base/plat/Exception.h"

namespace io {

IoConnectorMulti::IoConnectorMulti(int staggerMs) : staggerMs_(staggerMs), timer_(this) {}

IoConnectorMulti::~IoConnectorMulti() {
  timer_.cancel();
  members_.clear();
}

void IoConnectorMulti::add(IoConnector* member) {
  members_.emplace_back(member);
}

void IoConnectorMulti::start(IoConnected* cb_) {
  std::vector<std::unique_ptr<IoConnector>>& ics = members_;
  IoConnected*& cb = callback_;
  PLAT_ASSERT(!ics.empty());
  PLAT_ASSERT(!cb);
  PLAT_ASSERT(cb_);
  cb = cb_;
  startNext();
}

void IoConnectorMulti::startNext() {
  ++started_;
  // Because started_ begins at -1, the first call starts member 0.
  IoConnector* member = members_[size_t(started_)].get();
  if (staggerMs_ >= 0 && moreToStart())
    timer_.start(staggerMs_);
  member->start(this);
}

bool IoConnectorMulti::handleTimeout(plat::Timer*) {
  if (moreToStart())
    startNext();
  return false;
}

void IoConnectorMulti::ioConnected(IoConnector&, Io* io) {
  // All members are destroyed, the winner included, before the callback runs, since the callback
  // may delete this list.
  timer_.cancel();
  members_.clear();
  callback_->ioConnected(*this, io);
}

void IoConnectorMulti::ioConnectFailed(IoConnector&, const plat::Exception& error) {
  ++failed_;
  // After a failure the next member starts at once; startNext arms the timer again if more members
  // remain.
  timer_.cancel();
  if (moreToStart()) {
    startNext();
    return;
  }
  // Example with three members staggered: a and c have failed while b is pending, so started_ is 2
  // and failed_ is 2, which is less than 3, and the list keeps waiting.
  if (staggerMs_ >= 0 && failed_ < started_ + 1)
    return;  // another started member is still trying
  callback_->ioConnectFailed(*this, error);
}

Io* IoConnectorMulti::connect() {
  std::vector<std::unique_ptr<IoConnector>>& ics = members_;
  PLAT_ASSERT(!ics.empty());
  // The loop stops one short of the end, so the last member's exception is not caught here.
  for (size_t i = 0; i + 1 < ics.size(); ++i) {
    try {
      if (Io* io = ics[i]->connect())
        return io;
    } catch (plat::Exception&) {
    }
  }
  return ics.back()->connect();
}

}  // namespace io
