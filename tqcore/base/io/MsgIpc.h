// Named messages between two processes or threads over one io::Io: each
// message is its name as a short string followed by a body, in one V4-framed
// message. io::Ipc holds the connection and turns its events into calls;
// io::MsgIpc reads messages and hands each to the io::MsgIpc::Reader
// registered for its name, and writes messages whose body the caller puts
// into the stream writeMsg returns. Every process-to-process conversation
// of the system (the privileged helper, "SetupComms", the server's control
// channel, the resolver threads, log records) rides on it.
//
// Both log to the source "Ipc", each line beginning with the instance name.
// A reader or callback may close the channel or delete its owner from
// inside a call: nothing of the object is touched after that.
#pragma once

#include <map>
#include <memory>
#include <string>

#include "tqcore/base/io/Io.h"
#include "tqcore/base/plat/String.h"
#include "tqcore/base/rdr/InStreamV4.h"
#include "tqcore/base/rdr/NullOutStream.h"
#include "tqcore/base/rdr/OutStreamV4.h"

namespace io {

class Ipc : public IoAcceptor, public IoHandler {
public:
  class Callback {
  public:
    // Data arrived; an rdr::BlockException from here means "wait for more".
    virtual void ipcReadable(Ipc& ipc) = 0;
    // The connection is gone (peer closed, read error, shutdown).
    virtual void ipcClosed(Ipc& ipc) = 0;
    virtual ~Callback() {}
  };

  // sync: nobody handles the connection's events; the owner reads.
  Ipc(const char* name, Callback* callback, bool sync);
  // Closes a held connection.
  ~Ipc() override;

  // Takes a connected io (holding one already is the internal assertion
  // "!io"); becomes its handler unless sync, and makes its input
  // rewindable exactly when not sync.
  void accept(Io* io) override;
  void setSync(bool sync);
  // Drops a held connection at once: no flush, no handler notification.
  void close();
  // Gives the connection back without shutting it down (handler cleared);
  // null when none is held.
  Io* takeIo();

  bool isConnected() const { return io_ != nullptr; }
  const char* getName() const { return name_.str(); }
  // The connection's streams; without one, no input and a null output
  // stream that counts what is written and throws it away.
  rdr::InStream* inStream() const { return in_; }
  rdr::OutStream* outStream() { return out_; }

  void ioReadable(Io& io) override;
  void ioWritable(Io& io) override;
  void ioShutdown(Io& io) override;

private:
  // Forgets the connection and its streams; returns it.
  Io* detach();

  plat::String name_;
  Callback* callback_;
  Io* io_ = nullptr;
  rdr::InStream* in_ = nullptr;
  rdr::OutStream* out_;
  rdr::NullOutStream null_;
  bool sync_;
};

class MsgIpc : public IoAcceptor, public Ipc::Callback {
public:
  class Reader {
  public:
    // A reader still attached removes itself from its channel.
    virtual ~Reader();
    // One message for a name the reader was registered for. body ends at
    // the end of the message. True when done; false to be called again
    // later (in asynchronous mode a read that runs out of data also just
    // ends the call: it is repeated with the whole body once more data is
    // there). An exception ends the connection (asynchronous mode) or
    // reaches the caller of readMessage.
    virtual bool handleMessage(const char* name, rdr::InStream& body, MsgIpc& from) = 0;
    // The channel is going away: forget it if it is the attached one.
    virtual void forgetMsgIpc(MsgIpc* msgIpc);

    MsgIpc* msgIpc = nullptr;
  };

  class Callback {
  public:
    // The connection went away.
    virtual void closed(MsgIpc& msgIpc) = 0;
    // Whether a message may be sent (sending) or was allowed in (!sending)
    // now; true in the base.
    virtual bool isMsgAllowed(MsgIpc& msgIpc, const char* name, bool sending);
    virtual ~Callback() {}
  };

  // callback may be null. sync: the owner reads with readMessage;
  // otherwise messages are read as data arrives. logDiscards logs every
  // message written while unconnected.
  MsgIpc(Callback* callback, const char* name, bool sync = false, bool logDiscards = true);
  // Tells every attached reader forgetMsgIpc, then closes the connection.
  ~MsgIpc() override;

  // Takes a connected io; messages start with the next byte.
  void accept(Io* io) override;

  // Registers reader for name (replacing an earlier one).
  void addReader(const char* name, Reader* reader);
  // Removes every name of reader, or the one name. A reader removed while
  // its message is dispatched gets no more of it: the rest is skipped.
  void removeReader(Reader* reader);
  void removeReader(const char* name);

  // Begins the message name and returns the stream for its body; end it
  // with endMsg(true) on that stream (false to batch). A message the
  // callback does not allow throws plat::Exception
  // "MsgIpc::writeMsg: Message not currently allowed". Unconnected, the
  // message goes nowhere (logged when logDiscards).
  // writeMsg("fg").endMsg(true) sends 80 03 02 66 67.
  rdr::OutStreamV4& writeMsg(const char* name);
  // Flushes the connection's output.
  void flush();

  // Synchronous mode: reads exactly one message and dispatches or skips
  // it. With expected, another name throws plat::Exception
  // "MsgIpc: expected message %s, got %s"; the rest of that message is
  // skipped, so the next read starts clean. Outside the message boundary
  // throws "MsgIpc::readMessage: not in state startMsg".
  void readMessage(const char* expected = nullptr);
  // readMessage until a message named name has been read.
  void readUntil(const char* name);
  // readMessage until the peer closes (rdr::EndOfStream ends it quietly).
  void readAll();

  // Drops the connection; with notify and a connection held, the
  // callback's closed follows.
  void close(bool notify);
  // Ends a partly read message and gives the connection back (handler
  // cleared, not shut down).
  Io* takeIo();

  bool isConnected() const { return ipc_.isConnected(); }
  const char* getName() const { return ipc_.getName(); }
  // The name of the message being (or last) read.
  const char* currentMsgName() const { return msgName_.str(); }

  void ipcReadable(Ipc& ipc) override;
  void ipcClosed(Ipc& ipc) override;

private:
  typedef bool (MsgIpc::*StateFn)();

  bool step();
  bool stateStartMsg();
  bool stateReadName();
  bool stateDispatch();
  bool stateSkipBody();
  void attachStreams();
  void eraseEntry(std::map<std::string, Reader*>::iterator it);

  Ipc ipc_;
  Callback* callback_;
  rdr::InStreamV4 in_;
  rdr::OutStreamV4 out_;
  StateFn state_;
  std::map<std::string, Reader*> readers_;
  // The entry whose body is being dispatched.
  Reader* dispatchReader_ = nullptr;
  std::string dispatchName_;
  plat::String expected_;
  bool hasExpected_ = false;
  plat::String msgName_;
  bool logDiscards_;
  // Cleared by the destructor, so that a loop that called out can tell
  // that the object went away meanwhile.
  std::shared_ptr<bool> alive_;
};

}  // namespace io
