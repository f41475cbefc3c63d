// Log records over IPC within one process: the sending destination on one
// end of a socket pair, the receiving "Admin" source on the other, both
// served by the test thread's select loop.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <thread>
#include <vector>

#include "tqcore/base/io/FdIo.h"
#include "tqcore/base/io/FdSelectManager.h"
#include "tqcore/base/io/LogDestIpc.h"
#include "tqcore/base/io/LogSrcViaIpc.h"
#include "tqcore/base/io/RedactText.h"
#include "tqcore/base/io/SocketUtil.h"
#include "tqcore/base/plat/LogDest.h"
#include "tqcore/base/plat/Mutex.h"
#include "tqcore/base/rdr/MemOutStream.h"
#include "testsupport/LogRecord.h"

namespace {

// What reaches this process's destinations through "Admin".
struct Capture : plat::LogDest {
  Capture() : plat::LogDest("captest") {}
  void write(int level, const char* source, const char* text) override {
    plat::MutexLock lock(mutex);
    if (std::string(source) == "Admin") records.push_back({level, source, text});
  }
  std::vector<testsupport::LogRecord> get() {
    plat::MutexLock lock(mutex);
    return records;
  }
  plat::Mutex mutex;
  std::vector<testsupport::LogRecord> records;
};

struct LogIpcTest : ::testing::Test {
  LogIpcTest() : helperSrc("Helper"), admin("Admin"), helper(nullptr, "AdminHelper"),
                 wizard(&closed, "AdminHelperClient") {
    plat::LogDestIpc::instance();
    plat::setLogOverride("Helper:ipc:200,Admin:captest:200");
    plat::initLogging();
    int fds[2];
    os::makeSocketPair(fds);
    plat::LogDestIpc::instance().setIpc(&helper);
    helper.accept(new io::FdIo(fds[0]));
    wizard.accept(new io::FdIo(fds[1]));
  }
  ~LogIpcTest() override {
    if (rawPeer >= 0) {
      admin.setIpc(&raw, false);
      close(rawPeer);
    }
    plat::LogDestIpc::instance().setIpc(nullptr);
    plat::setLogOverride("");
  }
  // A second channel into "Admin", whose other end (rawPeer) the test
  // writes records into itself.
  void openRawChannel() {
    int fds[2];
    os::makeSocketPair(fds);
    admin.setIpc(&raw, true, 200);
    raw.accept(new io::FdIo(fds[0]));
    rawPeer = fds[1];
  }
  // Writes a "logMsg" record (level 30, source "Helper") to fd as a helper
  // that filters nothing would.
  static void writeRawRecord(int fd, const std::string& text) {
    rdr::MemOutStream mem;
    rdr::OutStreamV4 out(&mem);
    out.startMsg();
    out.writeShortString("logMsg");
    out.writeU32(30);
    out.writeShortString("Helper");
    out.writeString(text.c_str());
    out.endMsg(true);
    ASSERT_EQ(ssize_t(mem.length()), write(fd, mem.data(), size_t(mem.length())));
  }
  // Loop passes until n records arrived (or 10 s).
  void runUntil(size_t n) {
    for (int i = 0; i < 100 && capture.get().size() < n; ++i)
      manager.processEvents(100);
  }
  struct Closed : io::MsgIpc::Callback {
    void closed(io::MsgIpc&) override { ++count; }
    int count = 0;
  } closed;
  io::FdSelectManager manager;
  Capture capture;
  plat::LogSrc helperSrc;
  plat::LogSrcViaIpc admin;
  io::MsgIpc helper, wizard;
  io::MsgIpc raw{&closed, "Raw"};
  int rawPeer = -1;
};

TEST_F(LogIpcTest, RecordsWaitForTheLevelAndArriveInOrderBelowIt) {
  helperSrc.log(30, "one");
  helperSrc.log(150, "too detailed");
  helperSrc.log(100, "two");
  for (int i = 0; i < 3; ++i) manager.processEvents(0);
  EXPECT_TRUE(capture.get().empty());  // nothing before "setLogLevel"
  admin.setIpc(&wizard, true, 100);
  runUntil(2);
  manager.processEvents(100);
  EXPECT_EQ((std::vector<testsupport::LogRecord>{{30, "Admin", "Helper: one"},
                                                  {100, "Admin", "Helper: two"}}),
            capture.get());
}

TEST_F(LogIpcTest, AFullQueueKeepsOneNoticeAndDropsTheRest) {
  for (int i = 0; i < plat::LogDestIpc::MaxQueued + 2; ++i)
    helperSrc.log(30, "record %d", i);
  EXPECT_EQ(plat::LogDestIpc::MaxQueued + 1, plat::LogDestIpc::instance().queued());
  admin.setIpc(&wizard, true, 200);
  runUntil(plat::LogDestIpc::MaxQueued + 1);
  std::vector<testsupport::LogRecord> got = capture.get();
  ASSERT_EQ(size_t(plat::LogDestIpc::MaxQueued + 1), got.size());
  EXPECT_EQ("Helper: record 999", got[999].text);
  EXPECT_EQ((testsupport::LogRecord{0, "Admin", "LogDestIpc: Too many messages, discarding further ones"}),
            got.back());
}

TEST_F(LogIpcTest, LongTextsArriveCutTo1024Bytes) {
  admin.setIpc(&wizard, true, 200);
  runUntil(0);
  for (int i = 0; i < 5; ++i) manager.processEvents(10);
  helperSrc.info("%s", std::string(2000, 'x').c_str());
  runUntil(1);
  ASSERT_EQ(1u, capture.get().size());
  EXPECT_EQ("Helper: " + std::string(1024, 'x'), capture.get()[0].text);
}

TEST_F(LogIpcTest, ALowerLevelStopsDetailedRecordsFromAnotherThread) {
  admin.setIpc(&wizard, true, 30);
  for (int i = 0; i < 5; ++i) manager.processEvents(10);
  EXPECT_EQ(30, helperSrc.getLevel());
  std::thread other([this] {
    for (int i = 0; i < 10; ++i) {
      helperSrc.log(100, "debug %d", i);
      helperSrc.log(30, "info %d", i);
    }
  });
  runUntil(10);
  other.join();
  for (int i = 0; i < 5; ++i) manager.processEvents(10);
  std::vector<testsupport::LogRecord> expected;
  for (int i = 0; i < 10; ++i)
    expected.push_back({30, "Admin", "Helper: info " + std::to_string(i)});
  EXPECT_EQ(expected, capture.get());
}

// The helper's records pass the log text filter on both sides: in the
// helper before they are queued, and in the wizard when they are written,
// so a record that came unfiltered (as this raw one does) is caught too.
TEST_F(LogIpcTest, AddressesInTheHelpersRecordsReachTheLogRedacted) {
  plat::setLogTextFilter(&io::redactAddressesIn);
  admin.setIpc(&wizard, true, 200);
  openRawChannel();
  writeRawRecord(rawPeer, "raw https://u:pw-1@h/p?ticket=tkt-1#f");
  helperSrc.info("sent ploxa://done?state=st-1");
  runUntil(2);
  plat::setLogTextFilter(nullptr);
  std::vector<std::string> texts;
  for (const testsupport::LogRecord& r : capture.get()) texts.push_back(r.text);
  std::sort(texts.begin(), texts.end());
  EXPECT_EQ((std::vector<std::string>{"Helper: raw https://<redacted>@h/p?ticket=<redacted>",
                                      "Helper: sent ploxa://done?state=<redacted>"}),
            texts);
}

TEST_F(LogIpcTest, ATextLengthAbove1024EndsTheChannel) {
  admin.setIpc(&wizard, true, 200);
  openRawChannel();
  writeRawRecord(rawPeer, std::string(1025, 'y'));
  for (int i = 0; i < 20 && closed.count == 0; ++i) manager.processEvents(100);
  EXPECT_EQ(1, closed.count);
  EXPECT_FALSE(raw.isConnected());
}

}  // namespace
