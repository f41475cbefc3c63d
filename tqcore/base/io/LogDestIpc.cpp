/*
 * Queues log records under a mutex from any thread and sends them as "logMsg" on the attached
 * channel, only after the peer has sent "setLogLevel". write appends a record and kicks the
 * Kicker. The Kicker's wake-up on the loop thread reaches kicked and then sendQueue. handleMessage
 * stores the peer's level, marks the destination ready and sends what is waiting. setIpc and
 * forgetMsgIpc replace or clear the peer, and both reset readiness.
 */
#include "tqcore/base/io/LogDestIpc.h"

#include "tqcore/base/plat/Exception.h"
#include "tqcore/base/plat/LogSrc.h"
#include "tqcore/base/rdr/InStream.h"

namespace plat {

void Kicker::kicked(io::FdKicker& kicker, rdr::InStream&) {
  kicker.drain();
  kickee_->kicked(*this);
}

LogDestIpc& LogDestIpc::instance() {
  static LogDestIpc dest;
  return dest;
}

LogDestIpc::LogDestIpc() : LogDest("ipc") {}

LogDestIpc::~LogDestIpc() {
  detachFromSources();
  MutexLock lock(mutex_);
  if (peer_)
    peer_->removeReader(this);
  peer_ = nullptr;
  msgIpc = nullptr;
  kicker_.reset();
}

void LogDestIpc::setIpc(io::MsgIpc* msgIpc_) {
  MutexLock lock(mutex_);
  if (peer_)
    peer_->removeReader(this);
  peer_ = msgIpc_;
  // A new peer starts unready, so write only queues until that peer's "setLogLevel" arrives.
  ready_ = false;
  std::unique_ptr<Kicker> previous = std::move(kicker_);
  if (msgIpc_) {
    msgIpc_->addReader("setLogLevel", this);
    kicker_.reset(new Kicker(this));
  }
  previous.reset();
}

void LogDestIpc::write(int level, const char* source, const char* text) {
  MutexLock lock(mutex_);
  if (level > getLevel())
    return;
  size_t n = queue_.size();
  // With MaxQueued 1000: at sizes 0 to 999 the record is kept, at size 1000 the notice makes 1001,
  // and from 1001 on records are dropped until sendQueue swaps the queue out.
  if (n > size_t(MaxQueued))
    return;
  if (n == size_t(MaxQueued))
    queue_.push_back({0, "LogDestIpc", "Too many messages, discarding further ones"});
  else
    queue_.push_back({level, source ? source : "", text ? text : ""});
  // Before the peer is ready nothing is kicked; handleMessage sends the records queued by then.
  if (peer_ && ready_ && kicker_)
    kicker_->kick();
}

void LogDestIpc::kicked(Kicker&) {
  sendQueue();
}

void LogDestIpc::sendQueue() {
  std::vector<Record> records;
  io::MsgIpc* peer;
  int level;
  {
    MutexLock lock(mutex_);
    if (!ready_ || !peer_)
      return;
    // Swapping empties the queue at once, so writes made while sending fill a fresh queue and the
    // MaxQueued count starts again.
    records.swap(queue_);
    peer = peer_;
    level = getLevel();
  }
  // The mutex is not held while writing: the channel may log, and so come
  // back here.
  try {
    for (const Record& r : records) {
      // Records queued before a lower level arrived are filtered here by the level read under the
      // lock.
      if (r.level > level)
        continue;
      rdr::OutStreamV4& out = peer->writeMsg("logMsg");
      out.writeU32(uint32_t(r.level));
      out.writeShortString(r.source.c_str());
      // Longer texts are cut to 1024 bytes, the most the receiving source accepts.
      out.writeString(r.text.c_str(), 1024);
      // Batched; the flush after the loop sends them all together.
      out.endMsg(false);
    }
    peer->flush();
  } catch (plat::Exception&) {
    // A refused message or a broken channel: the records are lost, as they
    // would be with the channel gone.
  }
}

bool LogDestIpc::handleMessage(const char*, rdr::InStream& body, io::MsgIpc&) {
  uint32_t level = body.readU32();
  {
    MutexLock lock(mutex_);
    // 0xFFFFFFFF (-1) is a peer that wants nothing.
    setLevel(int(int32_t(level)));
    ready_ = true;
  }
  // Log sources recompute their levels so that they follow this destination's new level.
  LogSrc::recomputeAllLevels();
  sendQueue();
  return true;
}

void LogDestIpc::forgetMsgIpc(io::MsgIpc* m) {
  io::MsgIpc::Reader::forgetMsgIpc(m);
  MutexLock lock(mutex_);
  // Another channel going away leaves the current peer in place.
  if (peer_ == m) {
    peer_ = nullptr;
    ready_ = false;
  }
}

int LogDestIpc::queued() {
  MutexLock lock(mutex_);
  return int(queue_.size());
}

}  // namespace plat
