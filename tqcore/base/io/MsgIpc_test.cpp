// Named messages over socket pairs: the channel under test on one end, raw
// bytes (built with the framed stream) on the other.
#include "tqcore/base/io/MsgIpc.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <vector>

#include "testsupport/LogCapture.h"
#include "tqcore/base/io/FdIo.h"
#include "tqcore/base/io/FdSelectManager.h"
#include "tqcore/base/io/SocketUtil.h"
#include "tqcore/base/plat/Exception.h"
#include "tqcore/base/rdr/MemOutStream.h"

namespace {

// Messages as the peer writes them: name, then body bytes.
std::string message(const std::string& name, const std::string& body) {
  // Builds one framed message the way the peer would send it; endMsg(true) closes the frame in the
  // memory stream, and the frame's bytes are returned as a string so tests can join several and
  // feed them in pieces.
  rdr::MemOutStream mem;
  rdr::OutStreamV4 out(&mem);
  out.startMsg();
  out.writeShortString(name.c_str());
  out.writeBytes(body.data(), int(body.size()));
  out.endMsg(true);
  return std::string(reinterpret_cast<const char*>(mem.data()), size_t(mem.length()));
}

// Joins a MsgIpc to one end of a socket pair, keeps the other end as the raw peer, and optionally
// runs the channel in synchronous mode with a close and filter callback.
struct Channel {
  explicit Channel(bool sync = false, io::MsgIpc::Callback* cb = nullptr)
      : msgIpc(cb, "Test", sync) {
    int fds[2];
    os::makeSocketPair(fds);
    peer = fds[1];
    msgIpc.accept(new io::FdIo(fds[0]));
  }
  // Only the peer end is closed here; the end handed to accept is left to the channel.
  ~Channel() { close(peer); }
  void send(const std::string& bytes) {
    ASSERT_EQ(ssize_t(bytes.size()), write(peer, bytes.data(), bytes.size()));
  }
  // Blocks until n bytes arrive or read reports end of stream or an error, so the result can be
  // shorter than n.
  std::string receive(size_t n) {
    std::string got(n, 0);
    size_t have = 0;
    while (have < n) {
      ssize_t r = read(peer, &got[have], n - have);
      if (r <= 0) break;
      have += size_t(r);
    }
    got.resize(have);
    return got;
  }
  // Declared before msgIpc, so by member order it is constructed first and destroyed last.
  io::FdSelectManager manager;
  io::MsgIpc msgIpc;
  int peer;
};

// Records each message whole as "name:body"; reads the body to its end.
struct Reader : io::MsgIpc::Reader {
  // Returning true, where the Quitter below returns false to be called again, ends this reader's
  // part in the message; after runs only once the message is recorded, so a throwing hook still
  // leaves it in got.
  bool handleMessage(const char* name, rdr::InStream& body, io::MsgIpc& from) override {
    std::string text;
    while (!body.atEndOfMsg()) text += char(body.readU8());
    got.push_back(std::string(name) + ":" + text);
    if (after) after(from);
    return true;
  }
  std::vector<std::string> got;
  std::function<void(io::MsgIpc&)> after;
};

TEST(MsgIpc, AnEmptyMessageIsOneFrameWithItsName) {
  Channel channel;
  // The test reads straight after endMsg(true) with no processEvents call, so the whole five-byte
  // frame is expected on the socket by then.
  channel.msgIpc.writeMsg("fg").endMsg(true);
  EXPECT_EQ(std::string("\x80\x03\x02" "fg", 5), channel.receive(5));
}

TEST(MsgIpc, MessagesFedOneByteAtATimeReachTheirReadersOnceAndWhole) {
  Channel channel;
  Reader reader;
  channel.msgIpc.addReader("a", &reader);
  channel.msgIpc.addReader("bb", &reader);
  const std::string stream =
      message("a", "one") + message("bb", std::string(300, 'x')) + message("a", "");
  // One byte per event round forces the channel to keep partial frames between rounds; each
  // message must still arrive exactly once, and the empty body must give "a:".
  for (char c : stream) {
    channel.send(std::string(1, c));
    channel.manager.processEvents(1000);
  }
  EXPECT_EQ((std::vector<std::string>{"a:one", "bb:" + std::string(300, 'x'), "a:"}), reader.got);
}

TEST(MsgIpc, UnknownNamesAreLoggedAndSkipped) {
  testsupport::LogCapture log("ipctest", "Ipc", 100);
  Channel channel;
  Reader reader;
  channel.msgIpc.addReader("a", &reader);
  // The unknown message and a known one arrive in one write, so skipping zz must consume its whole
  // body and still leave the next frame intact; the log line carries the channel name given in
  // Channel's constructor.
  channel.send(message("zz", "ignored body") + message("a", "next"));
  channel.manager.processEvents(1000);
  EXPECT_EQ(std::vector<std::string>{"a:next"}, reader.got);
  EXPECT_EQ(std::vector<std::string>{"Test: Bad msg name 'zz'"}, log.texts());
  EXPECT_TRUE(channel.msgIpc.isConnected());
}

TEST(MsgIpc, AReaderRemovedDuringItsMessageGetsNoMoreOfIt) {
  Channel channel;
  Reader later;
  struct Quitter : io::MsgIpc::Reader {
    bool handleMessage(const char*, rdr::InStream& body, io::MsgIpc& from) override {
      first = body.readU8();
      from.removeReader(this);
      return false;  // would be called again, but is gone
    }
    int first = 0;
  } quitter;
  // The unread "yz" of the q body must be skipped once its reader is gone, so the next message
  // reaches later unchanged.
  channel.msgIpc.addReader("q", &quitter);
  channel.msgIpc.addReader("a", &later);
  channel.send(message("q", "xyz") + message("a", "after"));
  channel.manager.processEvents(1000);
  EXPECT_EQ('x', quitter.first);
  EXPECT_EQ(std::vector<std::string>{"a:after"}, later.got);
}

TEST(MsgIpc, AReaderThatThrowsEndsTheConnection) {
  struct Closed : io::MsgIpc::Callback {
    void closed(io::MsgIpc&) override { ++count; }
    int count = 0;
  } closed;
  Channel channel(false, &closed);
  Reader reader;
  // Throws after the message is recorded, so the failure comes from the reader and not from
  // parsing.
  reader.after = [](io::MsgIpc&) { throw plat::Exception("reader failed"); };
  channel.msgIpc.addReader("a", &reader);
  channel.send(message("a", "1"));
  channel.manager.processEvents(1000);
  EXPECT_EQ(1, closed.count);
  EXPECT_FALSE(channel.msgIpc.isConnected());
  // Written now, the message goes nowhere.
  channel.msgIpc.writeMsg("a").endMsg(true);
  // Zero-timeout rounds give the channel a chance to send anything queued; read returning 0 means
  // the peer sees end of stream and no message bytes.
  for (int i = 0; i < 5; ++i) channel.manager.processEvents(0);
  char c;
  EXPECT_EQ(0, read(channel.peer, &c, 1));  // the connection was closed
}

TEST(MsgIpc, ACallbackMayDeleteTheChannelWhenClosed) {
  io::FdSelectManager manager;
  struct Owner : io::MsgIpc::Callback {
    // Deletes the MsgIpc from inside its own closed callback; the loop stops as soon as the
    // pointer is empty, at most five rounds.
    void closed(io::MsgIpc&) override { msgIpc.reset(); }
    std::unique_ptr<io::MsgIpc> msgIpc;
  } owner;
  owner.msgIpc.reset(new io::MsgIpc(&owner, "Owned"));
  int fds[2];
  os::makeSocketPair(fds);
  owner.msgIpc->accept(new io::FdIo(fds[0]));
  // Closing the peer end gives the channel end of stream, which triggers closed.
  close(fds[1]);
  for (int i = 0; i < 5 && owner.msgIpc; ++i) manager.processEvents(1000);
  EXPECT_FALSE(owner.msgIpc);
}

TEST(MsgIpc, SynchronousReadOfTheWrongNameThrowsAndTheNextReadWorks) {
  Channel channel(true);
  Reader reader;
  channel.msgIpc.addReader("a", &reader);
  channel.msgIpc.addReader("b", &reader);
  channel.send(message("b", "unexpected") + message("a", "fine"));
  try {
    // The b message is consumed by the failed read and reaches no reader, which is why the next
    // readMessage("a") finds "fine".
    channel.msgIpc.readMessage("a");
    ADD_FAILURE() << "no exception";
  } catch (const plat::Exception& e) {
    EXPECT_STREQ("MsgIpc: expected message a, got b", e.str());
  }
  channel.msgIpc.readMessage("a");
  EXPECT_EQ(std::vector<std::string>{"a:fine"}, reader.got);

  // A message named badMsg is read as the peer's report of a rejected name; its body supplies the
  // name quoted in the exception.
  channel.send(message("badMsg", std::string("\x01z", 2)));
  try {
    channel.msgIpc.readMessage("a");
    ADD_FAILURE() << "no exception";
  } catch (const plat::Exception& e) {
    EXPECT_STREQ("MsgIpc: expected message a, peer reports bad msg name 'z'", e.str());
  }
  close(channel.peer);
  // The peer number is already closed, so a duplicate of stderr is put there for the destructor to
  // close instead.
  channel.peer = dup(2);  // keeps the destructor's close harmless
  channel.msgIpc.readAll();  // ends quietly at end of stream
}

TEST(MsgIpc, WritingUnconnectedIsLoggedAndDiscarded) {
  testsupport::LogCapture log("ipctest", "Ipc", 100);
  io::MsgIpc msgIpc(nullptr, "Alone");
  // With no connection the message is built as usual and only dropped at endMsg, which logs its
  // name under the channel name.
  rdr::OutStreamV4& out = msgIpc.writeMsg("hello");
  out.writeU32(7);
  out.endMsg(true);
  EXPECT_EQ(std::vector<std::string>{"Alone: Discarding message 'hello'"}, log.texts());
}

TEST(MsgIpc, RefusedMessagesThrowWhenSentAndAreSkippedWhenReceived) {
  struct OnlyA : io::MsgIpc::Callback {
    void closed(io::MsgIpc&) override {}
    bool isMsgAllowed(io::MsgIpc&, const char* name, bool) override { return name[0] == 'a'; }
  } onlyA;
  Channel channel(false, &onlyA);
  Reader reader;
  channel.msgIpc.addReader("a", &reader);
  channel.msgIpc.addReader("b", &reader);
  // isMsgAllowed refuses b already when writing starts, before any body is written.
  EXPECT_THROW(channel.msgIpc.writeMsg("b"), plat::Exception);
  channel.send(message("b", "no") + message("a", "yes"));
  channel.manager.processEvents(1000);
  EXPECT_EQ(std::vector<std::string>{"a:yes"}, reader.got);
}

TEST(MsgIpc, ReadersForgetAChannelThatGoesFirst) {
  Reader reader;
  {
    io::MsgIpc msgIpc(nullptr, "Short");
    msgIpc.addReader("a", &reader);
    // addReader records the channel in the reader, and the channel's destructor clears it so the
    // longer-lived reader holds no dangling pointer.
    EXPECT_EQ(&msgIpc, reader.msgIpc);
  }
  EXPECT_EQ(nullptr, reader.msgIpc);
}

}  // namespace
