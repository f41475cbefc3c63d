// The helper protocol byte for byte: what the wizard's client writes on a
// socket pair, what the helper's writers produce, and how the client
// decodes the replies.
#include "libs/adminhelper/HelperProtocol.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <vector>

#include "libs/adminhelper/AdminHelperClient.h"
#include "testsupport/LoopTest.h"
#include "tqcore/base/io/FdIo.h"
#include "tqcore/base/io/FdSelectManager.h"
#include "tqcore/base/io/SocketUtil.h"
#include "tqcore/base/rdr/MemInStream.h"
#include "tqcore/base/rdr/MemOutStream.h"
#include "tqcore/base/rdr/OutStreamV4.h"

namespace {

namespace proto = tqSetup::helperProtocol;
using tqSetup::AdminHelperClient;

// A String: U32 count, then the bytes.
std::string str(const std::string& text) {
  // The count is sent big-endian, highest byte first. Example: "A.app" becomes 00 00 00 05
  // "A.app".
  uint32_t n = uint32_t(text.size());
  std::string out{char(n >> 24), char(n >> 16), char(n >> 8), char(n)};
  return out + text;
}

// One whole framed message as a peer sees it.
std::string message(const std::string& name, const std::string& body) {
  // The message is framed with OutStreamV4 the same way the client's channel frames it, so the
  // result can be compared with what the client writes and fed to its reader. The name goes first
  // as a short string, then the raw body.
  rdr::MemOutStream mem;
  rdr::OutStreamV4 out(&mem);
  out.startMsg();
  out.writeShortString(name.c_str());
  out.writeBytes(body.data(), int(body.size()));
  out.endMsg(true);
  return std::string(reinterpret_cast<const char*>(mem.data()), size_t(mem.length()));
}

// What a writer of the helper puts into a body.
std::string body(const std::function<void(rdr::OutStream&)>& write) {
  // No framing is added here, so the bytes are exactly what a helper writer put into a message
  // body.
  rdr::MemOutStream mem;
  write(mem);
  return std::string(reinterpret_cast<const char*>(mem.data()), size_t(mem.length()));
}

// failures holds each elevationFailed display text. ready counts helperReady calls.
struct Owner : AdminHelperClient::Callback {
  void helperReady() override { ready++; }
  void elevationFailed(const plat::Exception& e) override {
    failures.push_back(e.displayText().str());
    if (events) events->push_back("failed");
  }
  int ready = 0;
  std::vector<std::string> failures;
  // Where the failure goes in order with a recorder's calls.
  std::vector<std::string>* events = nullptr;
};

// Each callback appends one readable line to events, so a test can compare both the content and
// the order of every reply.
struct Recorder : AdminHelperClient::RunCmdCallback,
                  AdminHelperClient::GetCapsFeaturesCallback,
                  AdminHelperClient::SvrSettingsCallback,
                  AdminHelperClient::CopyAppCallback {
  void runCmdDone(int status, const plat::Exception& e) override {
    events.push_back("done " + std::to_string(status) + " " + e.displayText().str());
  }
  void runCmdOutput(size_t length, const char* bytes) override {
    events.push_back("output " + std::string(bytes, length));
  }
  void runCmdLine(const char* bytes, size_t length) override {
    events.push_back("line " + std::string(bytes, length));
  }
  void capsFeaturesResult(const plat::Exception& e, const std::set<std::string>& features) override {
    std::string text = "features " + std::string(e.displayText().str()) + ":";
    for (const std::string& f : features) text += " " + f;
    events.push_back(text);
  }
  void svrSettingsDone(const plat::Exception& e) override {
    events.push_back("settings " + std::string(e.displayText().str()));
  }
  void copyAppDone(const std::string& error) override { events.push_back("copy " + error); }
  std::vector<std::string> events;
};

// The client with its channel in reach.
struct RawClient : AdminHelperClient {
  using AdminHelperClient::AdminHelperClient;
  using AdminHelperClient::ipc;
};

// The client with its channel on one end of a socket pair; the test is the
// helper on the other.
struct ClientOnPair {
  // The client's channel takes one end of the socket pair. The test keeps the other end as peer
  // and reads and writes it directly in the helper's place.
  ClientOnPair() : client(&owner) {
    int fds[2];
    os::makeSocketPair(fds);
    peer = fds[1];
    client.ipc().accept(new io::FdIo(fds[0]));
  }
  // A case that closes peer itself sets it to -1 first, so this close fails instead of closing a
  // reused descriptor.
  ~ClientOnPair() { close(peer); }
  // Everything written so far (the client flushes each message at once).
  std::string written() {
    std::string got;
    // Switching to non-blocking makes the loop end once nothing is left, instead of waiting. The
    // original flags are restored afterwards, so later blocking writes still behave normally.
    int flags = fcntl(peer, F_GETFL);
    fcntl(peer, F_SETFL, flags | O_NONBLOCK);
    char buf[4096];
    for (ssize_t n; (n = read(peer, buf, sizeof(buf))) > 0;) got.append(buf, size_t(n));
    fcntl(peer, F_SETFL, flags);
    return got;
  }
  void send(const std::string& bytes) {
    // The write must go through whole. Several event rounds follow so the client has read and
    // dispatched every message before the test checks.
    ASSERT_EQ(ssize_t(bytes.size()), write(peer, bytes.data(), bytes.size()));
    for (int i = 0; i < 5; i++) manager.processEvents(10);
  }
  io::FdSelectManager manager;
  Owner owner;
  RawClient client;
  int peer;
};

TEST(HelperProtocol, WhatTheWizardWritesByteForByte) {
  ClientOnPair pair;
  Recorder rec;
  struct Case {
    const char* what;
    std::function<void()> send;
    std::string want;
  };
  const Case cases[] = {
      {"RunCmd installer",
       [&] {
         // Expected bytes: the U8 count 05, then five Strings. The first count is 0x13, which is
         // 19, the length of "/usr/sbin/installer".
         pair.client.runCmd({"/usr/sbin/installer", "-pkg", "/tmp/a b.pkg", "-target", "/"}, &rec);
       },
       message("RunCmd", std::string("\x05", 1) + std::string("\x00\x00\x00\x13", 4) +
                             "/usr/sbin/installer" + str("-pkg") + str("/tmp/a b.pkg") +
                             str("-target") + str("/"))},
      {"SvrSettings in order of name",
       [&] { pair.client.svrSettings({{"Password", "pw"}, {"Authentication", "a"}}, &rec); },
       message("SvrSettings", std::string("\x00\x02", 2) + str("Authentication") + str("a") +
                                  str("Password") + str("pw"))},
      {"GetCapsFeatures", [&] { pair.client.getCapsFeatures(&rec); }, message("GetCapsFeatures", "")},
      {"CopyApp", [&] { pair.client.copyApp("/Volumes/x", "A.app", &rec); },
       message("CopyApp", str("/Volumes/x") + str("A.app"))},
      {"cancel", [&] { pair.client.cancel(); }, message("RunCmdCancel", "")},
  };
  // written() drains the socket after each case, so each comparison sees only that case's message.
  for (const Case& c : cases) {
    c.send();
    EXPECT_EQ(pair.written(), c.want) << c.what;
  }
  // Limits are checked before a byte is written: 255 arguments go, 256 do
  // not; an argument of 1025 bytes, a value of 8193 bytes do not.
  std::vector<std::string> many(256, "x");
  // Each call below breaks exactly one limit: 256 arguments, a 1025-byte argument, no arguments, a
  // 8193-byte value, a 8193-byte name, and 1025-byte copy fields. The empty written() afterwards
  // shows that none of them reached the socket.
  EXPECT_THROW(pair.client.runCmd(many, &rec), plat::Exception);
  EXPECT_THROW(pair.client.runCmd({"/bin/x", std::string(1025, 'a')}, &rec), plat::Exception);
  EXPECT_THROW(pair.client.runCmd({}, &rec), plat::Exception);
  EXPECT_THROW(pair.client.svrSettings({{"n", std::string(8193, 'v')}}, &rec), plat::Exception);
  EXPECT_THROW(pair.client.svrSettings({{std::string(8193, 'n'), "v"}}, &rec), plat::Exception);
  EXPECT_THROW(pair.client.copyApp(std::string(1025, 's'), "A.app", &rec), plat::Exception);
  EXPECT_THROW(pair.client.copyApp("/Volumes/x", std::string(1025, 'a'), &rec), plat::Exception);
  EXPECT_EQ(pair.written(), "");
  many.pop_back();
  // With the last element popped, the list holds 255 arguments, the largest count the U8 can
  // carry.
  pair.client.runCmd(many, &rec);
  // Long enough to be framed in pieces: the name, the count and 255 Strings.
  std::string got = pair.written();
  // Expected bytes: name length 6, "RunCmd", then count 0xff (255).
  EXPECT_NE(got.find(std::string("\x06RunCmd\xff", 8)), std::string::npos);
  size_t strings = 0;
  // Each str("x") is 5 bytes (a 4-byte count plus 'x'), so the search steps by 5. Finding 255 of
  // them shows every argument arrived across the pieces.
  for (size_t at = 0; (at = got.find(str("x"), at)) != std::string::npos; at += 5) strings++;
  EXPECT_EQ(strings, 255u);
}

TEST(HelperProtocol, WhatTheHelperWritesByteForByte) {
  // Its type name travels as "TimedOut", as the expected bytes below show.
  plat::TimedOut timedOut("took too long");
  struct Case {
    const char* what;
    std::string got, want;
  };
  // Worked bytes: no error and no features give two empty short strings plus U16 0, which is four
  // zero bytes. In "\x0dtook too long\x08TimedOut", 0x0d is 13 and 0x08 is 8. The set sends "a"
  // before "b" although "b" was given first. A start failure is U8 0 followed by the same error
  // pair (1 + 14 + 9 = 24 bytes).
  const Case cases[] = {
      {"empty features", body([](rdr::OutStream& o) { proto::writeGetCapsFeaturesResult(o, nullptr, {}); }),
       std::string(4, '\0')},
      {"features with error",
       body([&](rdr::OutStream& o) { proto::writeGetCapsFeaturesResult(o, &timedOut, {"b", "a"}); }),
       "\x0dtook too long\x08TimedOut" + std::string("\x00\x02\x01" "a\x01" "b", 6)},
      {"exit status", body([](rdr::OutStream& o) { proto::writeRunCmdResult(o, 3); }),
       std::string("\x01\x00\x00\x00\x03", 5)},
      {"killed", body([](rdr::OutStream& o) { proto::writeRunCmdResult(o, -9); }), "\x01\xff\xff\xff\xf7"},
      {"start failed", body([&](rdr::OutStream& o) { proto::writeRunCmdFailed(o, timedOut); }),
       std::string("\x00\x0dtook too long\x08TimedOut", 24)},
      {"settings ok", body([](rdr::OutStream& o) { proto::writeSvrSettingsResult(o, nullptr); }),
       std::string(2, '\0')},
      {"creds", body([](rdr::OutStream& o) { proto::writeHaveCloudCredsSvr(o, true); }), "\x01"},
      {"output", body([](rdr::OutStream& o) { proto::writeRunCmdOutput(o, "abc", 3); }),
       std::string("\x00\x03" "abc", 5)},
      {"copy app", body([](rdr::OutStream& o) { proto::writeCopyApp(o, "/Volumes/x", "A.app"); }),
       str("/Volumes/x") + str("A.app")},
      {"copy app response", body([](rdr::OutStream& o) { proto::writeCopyAppResponse(o, ""); }),
       std::string(4, '\0')},
  };
  for (const Case& c : cases) EXPECT_EQ(c.got, c.want) << c.what;

  // A message longer than 255 bytes is cut in the error pair.
  plat::Exception longError(std::string(300, 'e').c_str());
  std::string cut = body([&](rdr::OutStream& o) { proto::writeSvrSettingsResult(o, &longError); });
  // Expected: length byte 0xff, the first 255 'e', then the empty type name as one zero byte.
  EXPECT_EQ(cut, "\xff" + std::string(255, 'e') + std::string(1, '\0'));

  rdr::MemOutStream sink;
  EXPECT_THROW(proto::writeRunCmdOutput(sink, "", 0), plat::Exception);
  EXPECT_THROW(proto::writeRunCmdOutput(sink, std::string(4097, 'x').data(), 4097), plat::Exception);
  // Both refusals happen before writing, so the sink stays empty.
  EXPECT_EQ(sink.length(), 0);
}

TEST(HelperProtocol, TheHelperReadsWhatTheWizardWritesWithinItsLimits) {
  std::vector<std::string> args = {"/usr/sbin/installer", "-pkg", "p", "-target", "/"};
  std::string bytes = body([&](rdr::OutStream& o) { proto::writeRunCmd(o, args); });
  rdr::MemInStream in(bytes.data(), int(bytes.size()));
  // Round trips: the helper's readers must return exactly what the wizard's writers produced.
  EXPECT_EQ(proto::readRunCmd(in), args);

  std::map<std::string, std::string> settings = {{"Password", "pw"}, {"Authentication", "a"}};
  bytes = body([&](rdr::OutStream& o) { proto::writeSvrSettings(o, settings); });
  rdr::MemInStream in2(bytes.data(), int(bytes.size()));
  EXPECT_EQ(proto::readSvrSettings(in2), settings);

  struct Case {
    const char* what;
    std::string bytes;
    std::function<void(rdr::InStream&)> read;
  };
  // Each body is one byte over its limit. All of them fail inside readString with the same
  // message.
  const Case tooLong[] = {
      {"argument", "\x01" + str(std::string(1025, 'a')), [](rdr::InStream& i) { proto::readRunCmd(i); }},
      {"setting", std::string("\x00\x01", 2) + str(std::string(8193, 'n')) + str("v"),
       [](rdr::InStream& i) { proto::readSvrSettings(i); }},
      {"copy app", str("/x") + str(std::string(1025, 'a')),
       [](rdr::InStream& i) {
         std::string a, b;
         proto::readCopyApp(i, a, b);
       }},
      {"copy app response", str(std::string(1025, 'e')), [](rdr::InStream& i) { proto::readCopyAppResponse(i); }},
  };
  for (const Case& c : tooLong) {
    rdr::MemInStream i(c.bytes.data(), int(c.bytes.size()));
    try {
      c.read(i);
      ADD_FAILURE() << c.what;
    } catch (const plat::Exception& e) {
      EXPECT_STREQ(e.str(), "String exceeds maximum length") << c.what;
    }
  }
}

TEST(HelperProtocol, TheClientDecodesEveryReply) {
  ClientOnPair pair;
  Recorder rec;
  pair.client.runCmd({"/bin/true"}, &rec);
  // ff ff ff ff is status -1. The unfinished "abc" becomes a line before "done". The chunk "after"
  // comes once the command has ended, so it produces no event.
  pair.send(message("RunCmdOutput", std::string("\x00\x03" "abc", 5)) +
            message("RunCmdResult", "\x01\xff\xff\xff\xff") +
            message("RunCmdOutput", std::string("\x00\x05" "after", 7)));
  pair.client.runCmd({"/bin/true"}, &rec);
  // Not started: 0x07 is the 7-byte "no exec" and 0x0c is the 12-byte "LaunchFailed". The client
  // shows them as "[LaunchFailed] no exec".
  pair.send(message("RunCmdResult", std::string("\x00\x07no exec\x0cLaunchFailed", 22)));
  pair.client.getCapsFeatures(&rec);
  pair.send(message("GetCapsFeaturesResult", std::string(4, '\0')));
  pair.client.getCapsFeatures(&rec);
  // An empty error pair and two features, z then y. The set reports them as "y z".
  pair.send(message("GetCapsFeaturesResult", std::string("\x00\x00\x00\x02\x01z\x01y", 8)));
  pair.client.svrSettings({{"a", "b"}}, &rec);
  // The message "bad!" comes with an empty type name, so the display text is just "bad!".
  pair.send(message("SvrSettingsResult", std::string("\x04" "bad!\x00", 6)));
  pair.client.copyApp("/Volumes/x", "A.app", &rec);
  pair.send(message("CopyAppResponse", str("")));
  pair.client.copyApp("/Volumes/x", "A.app", &rec);
  pair.send(message("CopyAppResponse", str("no room")));
  // The flag reflects the last HaveCloudCredsSvr received; a zero byte clears it again.
  EXPECT_FALSE(pair.client.haveCloudCredsSvr());
  pair.send(message("HaveCloudCredsSvr", "\x01"));
  EXPECT_TRUE(pair.client.haveCloudCredsSvr());
  pair.send(message("HaveCloudCredsSvr", std::string(1, '\0')));
  EXPECT_FALSE(pair.client.haveCloudCredsSvr());
  // A reply nobody asked for is read and dropped.
  pair.send(message("SvrSettingsResult", std::string(2, '\0')));

  EXPECT_EQ(rec.events, (std::vector<std::string>{"output abc", "line abc", "done -1 ", "done 0 [LaunchFailed] no exec",
                                                  "features :", "features : y z", "settings bad!", "copy ",
                                                  "copy no room"}));
  // The unrequested SvrSettingsResult was read without ending the channel, so no failure was
  // reported.
  EXPECT_TRUE(pair.owner.failures.empty());
}

// The running command's output comes as it came and in lines; its last
// line, without an end, comes before whatever ends the command: its
// result, a cancel, the helper's death. After forget nothing comes.
TEST(HelperProtocol, TheCommandsLastLineComesBeforeItsEnd) {
  struct Case {
    const char* what;
    std::function<void(ClientOnPair&, Recorder&)> end;
    std::vector<std::string> last;
  };
  const Case cases[] = {
      {"result", [](ClientOnPair& p, Recorder&) { p.send(message("RunCmdResult", std::string("\x01\0\0\0\x02", 5))); },
       {"line three", "done 2 "}},
      {"cancel", [](ClientOnPair& p, Recorder&) { p.client.cancel(); }, {"line three"}},
      {"helper dies",
       [](ClientOnPair& p, Recorder&) {
         // When the peer closes, the client reports elevationFailed. Through owner.events that
         // failure lands after "line three" in the same list. Setting peer to -1 stops the
         // destructor from closing it again.
         close(p.peer);
         p.peer = -1;
         ASSERT_TRUE(testsupport::runUntil(p.manager, [&] { return !p.owner.failures.empty(); }, 30));
       },
       {"line three", "failed"}},
      {"forget", [](ClientOnPair& p, Recorder& r) {
         // The cast selects the RunCmdCallback base of a Recorder that inherits several callbacks.
         // After forget, neither the held line nor the later messages produce an event.
         p.client.forget(static_cast<AdminHelperClient::RunCmdCallback*>(&r));
         p.send(message("RunCmdOutput", std::string("\x00\x02" "x\n", 4)) +
                message("RunCmdResult", std::string("\x01\0\0\0\0", 5)));
       }, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ClientOnPair pair;
    Recorder rec;
    pair.owner.events = &rec.events;
    pair.client.runCmd({"/bin/true"}, &rec);
    // Lines break at "\r\n" and at a lone "\r". "tw" and "o" are joined across the two chunks into
    // "two", and "three" stays held until the command ends.
    pair.send(message("RunCmdOutput", std::string("\x00\x07" "one\r\ntw", 9)) +
              message("RunCmdOutput", std::string("\x00\x07" "o\rthree", 9)));
    c.end(pair, rec);
    std::vector<std::string> want = {"output one\r\ntw", "line one", "output o\rthree", "line two"};
    want.insert(want.end(), c.last.begin(), c.last.end());
    EXPECT_EQ(want, rec.events);
  }
}

TEST(HelperProtocol, ABrokenReplyEndsTheChannel) {
  ClientOnPair pair;
  Recorder rec;
  pair.client.runCmd({"/bin/true"}, &rec);
  // The count 0x1001 (4097) exceeds 4096, so reading throws. The channel closes and the owner gets
  // one failure with empty display text. The recorder gets nothing, not even a line.
  pair.send(message("RunCmdOutput", std::string("\x10\x01", 2) + std::string(4097, 'x')));
  EXPECT_FALSE(pair.client.ipc().isConnected());
  EXPECT_EQ(pair.owner.failures, std::vector<std::string>{""});
  EXPECT_TRUE(rec.events.empty());
}

}  // namespace

namespace {

TEST(HelperProtocol, OneRequestOfEachKindAtATime) {
  struct Case {
    const char* assertion;
    std::function<void(AdminHelperClient&, Recorder&)> send;
  };
  const Case cases[] = {
      {"Assertion '!runCmdCb'", [](AdminHelperClient& c, Recorder& r) { c.runCmd({"/bin/true"}, &r); }},
      {"Assertion '!getCapsFeaturesCb'", [](AdminHelperClient& c, Recorder& r) { c.getCapsFeatures(&r); }},
      {"Assertion '!svrSettingsCb'", [](AdminHelperClient& c, Recorder& r) { c.svrSettings({}, &r); }},
      {"Assertion '!copyAppCb'", [](AdminHelperClient& c, Recorder& r) { c.copyApp("/V", "A.app", &r); }},
  };
  for (const Case& c : cases) {
    ClientOnPair pair;
    Recorder rec;
    c.send(pair.client, rec);
    // While a request of a kind is still pending, a second one of that kind aborts on the client's
    // assertion; EXPECT_DEATH matches its text.
    EXPECT_DEATH(c.send(pair.client, rec), c.assertion);
  }
}

}  // namespace
