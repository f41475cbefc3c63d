// Log records over IPC, the sending side: the log destination "ipc"
// queues records from any thread and sends them as "logMsg" messages from
// the event-loop thread that attached it to a channel, once the peer has
// said with "setLogLevel" which levels it wants. The privileged helper logs
// through it ("*:ipc:200"). plat::Kicker wakes that loop from any thread.
// These keep the plat namespace of log destinations but sit in the io
// library, above the channel and the wake-up pipe they use.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "tqcore/base/io/FdKicker.h"
#include "tqcore/base/io/MsgIpc.h"
#include "tqcore/base/plat/LogDest.h"
#include "tqcore/base/plat/Mutex.h"

namespace plat {

class Kicker;

// Woken on its loop's thread by a plat::Kicker.
class Kickee {
public:
  virtual void kicked(Kicker& kicker) = 0;
  virtual ~Kickee() {}
};

// A wake-up for one Kickee: kick() from any thread (or a signal handler)
// makes the creating thread's loop call kickee->kicked. Several kicks
// before the loop runs give one call.
class Kicker : public io::FdKickerCallback {
public:
  // Registers with the calling thread's fd manager (fatal assertion
  // "fdMgr" without one).
  explicit Kicker(Kickee* kickee) : kickee_(kickee), kicker_(this) {}
  void kick() { kicker_.kick(0); }
  void kicked(io::FdKicker& kicker, rdr::InStream& in) override;

private:
  Kickee* kickee_;
  io::FdKicker kicker_;
};

class LogDestIpc : public LogDest, public Kickee, public io::MsgIpc::Reader {
public:
  // Queued records beyond this are dropped after one notice.
  static const int MaxQueued = 1000;

  // The process-wide destination "ipc", made on first use.
  static LogDestIpc& instance();

  // On the loop thread that owns msgIpc: attaches the destination to it
  // (null detaches). Records wait until the peer sends "setLogLevel".
  void setIpc(io::MsgIpc* msgIpc);

  // Any thread: queues the record when level is wanted and wakes the loop.
  // With MaxQueued records waiting, the next becomes the notice "Too many
  // messages, discarding further ones" (source "LogDestIpc", level 0) and
  // later ones are dropped until the queue has been sent.
  void write(int level, const char* source, const char* text) override;
  // Sends the queue (on the loop thread).
  void kicked(Kicker& kicker) override;
  // "setLogLevel": the peer's level becomes the destination's; the queue
  // goes out.
  bool handleMessage(const char* name, rdr::InStream& body, io::MsgIpc& from) override;
  void forgetMsgIpc(io::MsgIpc* msgIpc) override;

  // Records waiting (for tests and diagnostics).
  int queued();

  LogDestIpc();
  ~LogDestIpc() override;

private:
  struct Record {
    int level;
    std::string source;
    std::string text;
  };

  void sendQueue();

  Mutex mutex_;
  std::vector<Record> queue_;
  io::MsgIpc* peer_ = nullptr;
  bool ready_ = false;
  std::unique_ptr<Kicker> kicker_;
};

}  // namespace plat
