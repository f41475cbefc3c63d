#include "tqcore/base/io/LogSrcViaIpc.h"

#include "tqcore/base/plat/Exception.h"
#include "tqcore/base/plat/String.h"
#include "tqcore/base/rdr/InStream.h"

namespace plat {

LogSrcViaIpc::~LogSrcViaIpc() {
  for (auto& peer : peers_)
    peer.first->removeReader(this);
  msgIpc = nullptr;
}

void LogSrcViaIpc::setIpc(io::MsgIpc* peer, bool add, uint32_t level) {
  if (!add) {
    peers_.erase(peer);
    peer->removeReader(this);
    return;
  }
  Peer& state = peers_[peer];
  state.requested = level;
  peer->addReader("logMsg", this);
  pushLevel(peer, state, true);
}

void LogSrcViaIpc::pushLevel(io::MsgIpc* peer, Peer& state, bool force) {
  uint32_t wanted = state.requested == OwnLevel ? uint32_t(getLevel()) : state.requested;
  // Unchanged levels are not sent again: a peer in this same process would
  // otherwise answer every level change with another.
  if (!force && wanted == state.sent)
    return;
  state.sent = wanted;
  try {
    rdr::OutStreamV4& out = peer->writeMsg("setLogLevel");
    out.writeU32(wanted);
    out.endMsg(true);
  } catch (plat::Exception&) {
    // The channel refuses or is broken: its own handling reports that.
  }
}

void LogSrcViaIpc::recomputeLevel() {
  LogSrc::recomputeLevel();
  for (auto& peer : peers_)
    pushLevel(peer.first, peer.second, false);
}

bool LogSrcViaIpc::handleMessage(const char*, rdr::InStream& body, io::MsgIpc&) {
  uint32_t level = body.readU32();
  String source, text;
  body.readShortString(source, true);
  body.readString(text, 1024, true);
  log(int(int32_t(level)), "%s: %s", source.str(), text.str());
  return true;
}

void LogSrcViaIpc::forgetMsgIpc(io::MsgIpc* m) {
  io::MsgIpc::Reader::forgetMsgIpc(m);
  peers_.erase(m);
}

}  // namespace plat
