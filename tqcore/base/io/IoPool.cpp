/*
 * Keeps open connections for re-use, keyed by endpoint name, and serves connect requests from
 * them. startConnect handles each PoolConnector in three ways: it hands over the oldest idle
 * connection to the endpoint, or waits while another connection to that endpoint is in use or
 * being made, or else asks the factory's connector for a new one. Connections handed out and
 * attempts under way are kept as active records with deadlines. Removing a record, whether it
 * expired or was given back, lets waiting requests try again. Returned connections pass through
 * storeIo, which probes them, then gives them to a waiter or keeps them idle until idleTimer_ ages
 * them out.
 */
#include "tqcore/base/io/IoPool.h"

#include <algorithm>

#include "tqcore/base/plat/AssertionFail.h"
#include "tqcore/base/plat/Exception.h"
#include "tqcore/base/plat/LogSrc.h"
#include "tqcore/base/plat/Time.h"
#include "tqcore/base/rdr/BufferedInStream.h"
#include "tqcore/base/rdr/Exceptions.h"
#include "tqcore/base/rdr/InStream.h"

namespace io {

namespace {

plat::LogSrc& logSrc() {
  static plat::LogSrc src("IoPool");
  return src;
}
plat::LogSrc& registeredSrc = logSrc();

int64_t now() {
  return plat::monotonicNow();
}

// A remaining time in ticks as a timer interval in ms, rounded up.
int ticksToMs(int64_t ticks) {
  // A time that is already past gives 0 ms, so the timer fires at the next event pass.
  if (ticks <= 0)
    return 0;
  // Rounds up, so one tick more than a whole millisecond gives 2 ms and the timer never fires
  // before the deadline.
  int64_t ms = (ticks + plat::TicksPerMs - 1) / plat::TicksPerMs;
  // Values that do not fit in an int are clamped to the largest int.
  return ms > 2147483647 ? 2147483647 : int(ms);
}

enum Probe { Clean, ExtraData, AtEnd, ReadError };

// Looks for input without waiting. A clean connection has none: anything
// the peer sent (or its end, or an error) means it cannot be re-used.
Probe probe(Io* io, plat::String& errorText) {
  rdr::InStream* in = io->getInStream();
  if (!in)
    return Clean;
  // Bytes already buffered count as extra data without any read.
  if (in->nUnread() > 0)
    return ExtraData;
  rdr::BufferedNonBlockableInStream* nb = dynamic_cast<rdr::BufferedNonBlockableInStream*>(in);
  bool wasNonBlocking = nb && nb->isNonBlocking();
  // Non-blocking mode keeps the check from waiting on a quiet connection; the previous mode is
  // restored below.
  if (nb)
    nb->setNonBlocking(true);
  Probe result = Clean;
  try {
    // Any byte available means the peer sent something the next user would otherwise read.
    if (in->check(false, 1))
      result = ExtraData;
  } catch (rdr::EndOfStream&) {
    result = AtEnd;
  } catch (plat::Exception& e) {
    errorText = e.displayText();
    result = ReadError;
  }
  // Every exception is caught above, so the mode is restored on all paths.
  if (nb)
    nb->setNonBlocking(wasNonBlocking);
  return result;
}

}  // namespace

// PoolConnector --------------------------------------------------------------

IoPool::PoolConnector::PoolConnector(IoPool* pool, const char* endpointName, int waitMs)
    : pool_(pool), endpoint_(endpointName ? endpointName : ""), waitMs_(waitMs), waitTimer_(this) {}

IoPool::PoolConnector::~PoolConnector() {
  // Cancelling removes the waiting entry and the active record, so the pool holds no pointer to
  // this connector once it is destroyed.
  cancel();
}

void IoPool::PoolConnector::startConnect() {
  pool_->startConnect(this);
}

void IoPool::PoolConnector::cancel() {
  // `timer` is the inherited 0 ms timer; cancelling it stops a pending startConnect.
  timer.cancel();
  pool_->leaveWaiting(this);
  waitTimer_.cancel();
  if (real_) {
    ActiveIter it = pool_->getActive(nullptr, real_.get());
    if (it != pool_->activeConns_.end())
      pool_->removeActive(it);
    // Destroying the real connector ends its attempt.
    real_.reset();
  }
}

bool IoPool::PoolConnector::handleTimeout(plat::Timer* t) {
  // The inherited 0 ms timer goes to the base, which calls startConnect.
  if (t != &waitTimer_)
    return IoConnectorBase::handleTimeout(t);
  logSrc().debug("Timed out waiting to re-use open Io to %s, making new Io", endpoint_.c_str());
  pool_->leaveWaiting(this);
  // The connection in use was not returned within 2 × waitMs, so a new connection is made
  // alongside it.
  pool_->makeNew(this);
  return false;
}

void IoPool::PoolConnector::ioConnected(IoConnector& connector, Io* io) {
  ActiveIter it = pool_->getActive(nullptr, &connector);
  if (it != pool_->activeConns_.end())
    pool_->removeActive(it, false);
  real_.reset();
  pool_->connectorDone(this, io);
}

void IoPool::PoolConnector::ioConnectFailed(IoConnector&, const plat::Exception& error) {
  // The records are cleared before the failure is reported, since notifyFailed may delete this
  // connector.
  cancel();
  notifyFailed(error);
}

// IoPool ----------------------------------------------------------------------

IoPool::IoPool(Factory* factory, int maxIdlePerEndpoint, int maxIdleMs)
    : factory_(factory), maxIdlePerEndpoint_(maxIdlePerEndpoint), maxIdleMs_(maxIdleMs),
      idleTimer_(this), waitTimer_(this) {}

IoPool::~IoPool() {
  if (!idleConns_.empty()) {
    logSrc().debug("Open Ios in pool at shutdown: %d", int(idleConns_.size()));
    for (const IdleRecord& r : idleConns_)
      logSrc().debug("  %s", r.endpoint.c_str());
  }
  std::list<ActiveRecord>& activeConns = activeConns_;
  std::vector<PoolConnector*>& waitingConns = waitingConns_;
  // Every request must have finished or been cancelled before the pool is destroyed.
  PLAT_ASSERT(activeConns.empty() && waitingConns.empty());
  idleTimer_.cancel();
  waitTimer_.cancel();
  while (!idleConns_.empty()) {
    Io* io = idleConns_.front().io;
    idleConns_.pop_front();
    // The pool stops being the handler of each idle connection before closing it.
    io->setHandler(nullptr);
    io->shutdown(false, false);
  }
}

IoPool::PoolConnector* IoPool::makeConnector(const char* endpointName, int waitMs) {
  return new PoolConnector(this, endpointName, waitMs);
}

int64_t IoPool::getConnectTime(IoConnector* connector) const {
  PoolConnector* pc = dynamic_cast<PoolConnector*>(connector);
  // connectTime_ is set only when makeNew creates a connection; for connectors not from this pool
  // the result is -1.
  return pc ? pc->connectTime_ : -1;
}

int IoPool::idleCount(const char* endpointName) const {
  // A null name counts idle connections for every endpoint.
  if (!endpointName)
    return int(idleConns_.size());
  return int(std::count_if(idleConns_.begin(), idleConns_.end(),
                           [&](const IdleRecord& r) { return r.endpoint == endpointName; }));
}

void IoPool::startConnect(PoolConnector* pc) {
  const std::string& ep = pc->endpoint_;
  IdleIter idle = getIdle(ep);
  if (idle != idleConns_.end()) {
    logSrc().debug("Re-using open Io to %s", ep.c_str());
    Io* io = idle->io;
    // The pool was the idle connection's handler; that is cleared before the connection is handed
    // over.
    io->setHandler(nullptr);
    // Passing false drops the record and re-arms the idle timer without closing the connection.
    removeIdle(idle, false);
    connectorDone(pc, io);
    return;
  }
  if (hasActive(ep)) {
    logSrc().debug("Waiting to re-use open Io to %s", ep.c_str());
    PLAT_ASSERT(getWaiting(pc) == waitingConns_.end());
    waitingConns_.push_back(pc);
    // The request waits up to twice its waitMs for the connection in use to come back.
    pc->waitTimer_.start(2 * pc->waitMs_);
    return;
  }
  logSrc().debug("Creating new Io to %s", ep.c_str());
  makeNew(pc);
}

void IoPool::makeNew(PoolConnector* pc) {
  try {
    IoConnector* connector = factory_->makeConnector(pc->endpoint_.c_str());
    pc->real_.reset(connector);
    connector->start(pc);
    // The time and the record are stored only after start succeeds; if factory or start throws,
    // the catch runs instead.
    pc->connectTime_ = now();
    // This record, which has a connector and no connection yet, marks the endpoint as busy, so
    // later requests wait for it.
    addActive(pc->endpoint_, nullptr, connector, now() + int64_t(pc->waitMs_) * plat::TicksPerMs);
  } catch (plat::Exception& e) {
    pc->cancel();
    pc->notifyFailed(e);
  }
}

// Records the connection as in use by pc's caller and hands it over.
void IoPool::connectorDone(PoolConnector* pc, Io* io) {
  PLAT_ASSERT(getIdle(io) == idleConns_.end());
  // Once waitMs has passed, waitTimer_ drops this record and waiters stop depending on this
  // connection.
  addActive(pc->endpoint_, io, nullptr, now() + int64_t(pc->waitMs_) * plat::TicksPerMs);
  pc->notifyConnected(io);
}

void IoPool::storeIo(const char* endpointName, Io* io) {
  std::string ep(endpointName ? endpointName : "");
  PLAT_ASSERT(getIdle(io) == idleConns_.end());

  plat::String errorText;
  Probe state = probe(io, errorText);
  if (state != Clean) {
    if (state == ExtraData)
      logSrc().debug("Not storing Io to %s in pool, extra data sent", ep.c_str());
    else if (state == AtEnd)
      logSrc().debug("Not storing Io to %s in pool, end of stream", ep.c_str());
    else
      logSrc().debug("Not storing Io to %s in pool, read error: %s", ep.c_str(), errorText.str());
    // A connection that cannot be re-used loses its record, so waiters can go on, and is then
    // closed.
    ActiveIter it = getActive(io, nullptr);
    if (it != activeConns_.end())
      removeActive(it);
    io->setHandler(nullptr);
    io->shutdown(false, false);
    return;
  }

  WaitIter w = getWaiting(ep);
  if (w != waitingConns_.end()) {
    PoolConnector* pc = *w;
    logSrc().debug("Immediately re-using open Io to %s", ep.c_str());
    leaveWaiting(pc);
    ActiveIter it = getActive(io, nullptr);
    // Passing false avoids serving waiters in the moment when the endpoint has no record, before
    // connectorDone adds one for the same connection.
    if (it != activeConns_.end())
      removeActive(it, false);
    io->setHandler(nullptr);
    connectorDone(pc, io);
    return;
  }

  ActiveIter it = getActive(io, nullptr);
  if (it != activeConns_.end())
    removeActive(it);
  PLAT_ASSERT(getActive(io, nullptr) == activeConns_.end());
  // The limit is checked only after the active record is gone; a connection over the limit is
  // closed rather than kept.
  if (idleCount(ep.c_str()) >= maxIdlePerEndpoint_) {
    logSrc().debug("Not storing Io to %s in pool, connection limit reached", ep.c_str());
    io->setHandler(nullptr);
    io->shutdown(false, false);
    return;
  }
  idleConns_.push_back(IdleRecord{ep, io, now()});
  // With the pool as handler and read interest on, incoming data or an end of stream is seen while
  // the connection is idle.
  io->setHandler(this, true);
  // A non-empty list already has the timer armed for its front record, which is the oldest because
  // records are appended in store order.
  if (idleConns_.size() == 1)
    idleTimer_.start(maxIdleMs_);
}

void IoPool::discardIo(Io* io, const char* reason) {
  ActiveIter it = getActive(io, nullptr);
  if (it == activeConns_.end())
    return;
  logSrc().debug("Discarding Io to %s from pool, %s", it->endpoint.c_str(), reason ? reason : "");
  // Only the record is dropped; the connection stays open and with the caller.
  removeActive(it);
}

void IoPool::ioReadable(Io& io) {
  IdleIter i = getIdle(&io);
  // The pool is the handler only of idle connections.
  PLAT_ASSERT(i != idleConns_.end());
  plat::String errorText;
  Probe state = probe(&io, errorText);
  // A wake-up with nothing readable leaves the connection in the pool.
  if (state == Clean)
    return;
  logSrc().debug("Removing Io to %s from pool", i->endpoint.c_str());
  if (state == ExtraData)
    logSrc().verbose("  %s", "unexpected data");
  else if (state == AtEnd)
    logSrc().verbose("  %s", "[EndOfStream] End of IO stream");
  else
    logSrc().verbose("  %s", errorText.str());
  removeIdle(i, true);
}

void IoPool::ioWritable(Io&) {}

void IoPool::ioShutdown(Io& io) {
  IdleIter i = getIdle(&io);
  if (i == idleConns_.end())
    return;
  logSrc().debug("Removing Io to %s from pool, unexpected shutdown", i->endpoint.c_str());
  // Passing false because the connection is already shutting down.
  removeIdle(i, false);
}

bool IoPool::handleTimeout(plat::Timer* t) {
  int64_t t0 = now();
  if (t == &idleTimer_) {
    int64_t limit = int64_t(maxIdleMs_) * plat::TicksPerMs;
    for (IdleIter i = idleConns_.begin(); i != idleConns_.end();) {
      IdleIter next = std::next(i);
      // stored is in ticks, so the limit is converted from milliseconds to ticks.
      if (t0 - i->stored >= limit) {
        logSrc().debug("Removing Io to %s from pool, idle time reached", i->endpoint.c_str());
        Io* io = i->io;
        idleConns_.erase(i);
        io->setHandler(nullptr);
        io->shutdown(false, false);
      }
      i = next;
    }
    rearmIdleTimer();
  } else if (t == &waitTimer_) {
    for (ActiveIter a = activeConns_.begin(); a != activeConns_.end();) {
      ActiveIter next = std::next(a);
      // An expired record is dropped even if its connection is still in use. A later storeIo finds
      // no record for it and can still keep it.
      if (a->deadline <= t0) {
        if (getWaiting(a->endpoint) != waitingConns_.end())
          logSrc().debug("Open Io to %s exceeded wait time", a->endpoint.c_str());
        activeConns_.erase(a);
      }
      a = next;
    }
    rearmWaitTimer();
    // Waiters whose endpoint has no record left start again.
    serveWaiting();
  }
  return false;
}

// Record keeping ----------------------------------------------------------------

IoPool::IdleIter IoPool::getIdle(Io* io) {
  return std::find_if(idleConns_.begin(), idleConns_.end(),
                      [&](const IdleRecord& r) { return r.io == io; });
}

IoPool::IdleIter IoPool::getIdle(const std::string& endpoint) {
  return std::find_if(idleConns_.begin(), idleConns_.end(),
                      [&](const IdleRecord& r) { return r.endpoint == endpoint; });
}

IoPool::ActiveIter IoPool::getActive(Io* io, IoConnector* connector) {
  return std::find_if(activeConns_.begin(), activeConns_.end(), [&](const ActiveRecord& r) {
    // A non-null io selects the record by connection; otherwise the connector is matched.
    return io ? r.io == io : r.connector == connector;
  });
}

bool IoPool::hasActive(const std::string& endpoint) const {
  return std::any_of(activeConns_.begin(), activeConns_.end(),
                     [&](const ActiveRecord& r) { return r.endpoint == endpoint; });
}

IoPool::WaitIter IoPool::getWaiting(PoolConnector* pc) {
  return std::find(waitingConns_.begin(), waitingConns_.end(), pc);
}

IoPool::WaitIter IoPool::getWaiting(const std::string& endpoint) {
  return std::find_if(waitingConns_.begin(), waitingConns_.end(),
                      [&](PoolConnector* pc) { return pc->endpoint_ == endpoint; });
}

void IoPool::addActive(const std::string& endpoint, Io* io, IoConnector* connector,
                       int64_t deadline) {
  // A connection has at most one active record.
  if (io)
    PLAT_ASSERT(getActive(io, nullptr) == activeConns_.end());
  activeConns_.push_back(ActiveRecord{endpoint, io, connector, deadline});
  // The wait timer follows the front record's deadline; it is armed here when the first record
  // arrives.
  if (activeConns_.size() == 1)
    rearmWaitTimer();
}

void IoPool::removeActive(ActiveIter it, bool serve) {
  // Only removing the front record changes the deadline the timer follows.
  bool oldest = it == activeConns_.begin();
  activeConns_.erase(it);
  if (oldest)
    rearmWaitTimer();
  if (serve)
    serveWaiting();
}

void IoPool::removeIdle(IdleIter it, bool shutdown) {
  // The front record is the oldest stored, and the idle timer is set from its age.
  bool oldest = it == idleConns_.begin();
  Io* io = it->io;
  idleConns_.erase(it);
  if (oldest)
    rearmIdleTimer();
  if (shutdown) {
    io->setHandler(nullptr);
    io->shutdown(false, false);
  }
}

void IoPool::leaveWaiting(PoolConnector* pc) {
  WaitIter w = getWaiting(pc);
  if (w != waitingConns_.end())
    waitingConns_.erase(w);
}

// Every request waiting for an endpoint that has no connection in use any
// more tries again on the next pass, normally re-using the connection just
// given back.
void IoPool::serveWaiting() {
  // i advances only when an entry stays, because erasing shifts the later entries down.
  for (size_t i = 0; i < waitingConns_.size();) {
    PoolConnector* pc = waitingConns_[i];
    if (hasActive(pc->endpoint_)) {
      ++i;
      continue;
    }
    waitingConns_.erase(waitingConns_.begin() + long(i));
    pc->waitTimer_.cancel();
    // The 0 ms timer runs startConnect again from the event loop, which checks idle and active
    // connections anew.
    pc->timer.start(0);
  }
}

void IoPool::rearmIdleTimer() {
  if (idleConns_.empty()) {
    idleTimer_.cancel();
    return;
  }
  int64_t due = idleConns_.front().stored + int64_t(maxIdleMs_) * plat::TicksPerMs;
  // Example: with maxIdleMs 5000, a front record stored 3 s ago makes the timer fire in about 2000
  // ms.
  idleTimer_.start(ticksToMs(due - now()));
}

void IoPool::rearmWaitTimer() {
  if (activeConns_.empty()) {
    waitTimer_.cancel();
    return;
  }
  waitTimer_.start(ticksToMs(activeConns_.front().deadline - now()));
}

}  // namespace io
