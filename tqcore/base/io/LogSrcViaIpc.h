// Log records over IPC, the receiving side: a log source (the program's is
// "Admin") that takes "logMsg" records from its peers and writes them into
// this process's own destinations, and tells each peer with "setLogLevel"
// the highest level it wants, again whenever its own level changes.
#pragma once

#include <cstdint>
#include <map>

#include "tqcore/base/io/MsgIpc.h"
#include "tqcore/base/plat/LogSrc.h"

namespace plat {

class LogSrcViaIpc : public LogSrc, public io::MsgIpc::Reader {
public:
  // The level that means "this source's own current level".
  static const uint32_t OwnLevel = 0xFFFFFFFFu;

  explicit LogSrcViaIpc(const char* name) : LogSrc(name) {}
  ~LogSrcViaIpc() override;

  // add: takes "logMsg" from msgIpc, records level for it and sends it
  // "setLogLevel"; otherwise stops listening to it.
  void setIpc(io::MsgIpc* msgIpc, bool add, uint32_t level = OwnLevel);

  // Recomputes the level, then tells every peer whose wanted level changed.
  void recomputeLevel() override;
  // "logMsg": level, source and text (at most 1024 bytes; a longer length
  // throws rdr::StringTooLongException) written as "%s: %s".
  bool handleMessage(const char* name, rdr::InStream& body, io::MsgIpc& from) override;
  void forgetMsgIpc(io::MsgIpc* msgIpc) override;

private:
  struct Peer {
    uint32_t requested;  // OwnLevel: follow this source's level
    uint32_t sent;       // the level last sent
  };
  // Sends the wanted level to peer unless it was sent already (force
  // sends anyway).
  void pushLevel(io::MsgIpc* peer, Peer& state, bool force);

  std::map<io::MsgIpc*, Peer> peers_;
};

}  // namespace plat
