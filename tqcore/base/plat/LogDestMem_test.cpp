/*
 * Each test builds a store of its own instead of using instance(), writes records, and reads them
 * back by replaying into a CaptureDest, since replay is the only way the store shows what it
 * holds. CaptureDest can also write back into the store it is replayed from, which shows how the
 * store treats writes made during a replay.
 */
#include "tqcore/base/plat/LogDestMem.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>
#include "testsupport/LogRecord.h"

namespace {

using Rec = testsupport::LogRecord;

// An unnamed destination that records what it is given and may write back
// into the store it is replayed from.
class CaptureDest : public plat::LogDest {
public:
  CaptureDest() : LogDest(nullptr) {}
  void write(int level, const char* source, const char* text) override {
    recs.push_back(Rec{level, source, text});
    // This runs while replay holds the store and has set its replaying flag, so the write back
    // into the same store is dropped and does not join the records being walked.
    if (echoInto) echoInto->write(level, "Echo", text);
  }
  std::vector<Rec> recs;
  plat::LogDestMem* echoInto = nullptr;
};

TEST(LogDestMem, ReplayIsFramedAndKeepsTheRecords) {
  plat::LogDestMem mem;
  mem.write(0, "A", "zero");
  mem.write(100, "B", "hundred");
  mem.write(30, "C", "thirty");

  CaptureDest d;
  // Level 30 takes the records at 0 and 30 and skips the one at 100; the frame lines carry the
  // replay level 30, not a record's level.
  mem.replay(d, 30);
  std::vector<Rec> expect = {
      {30, "LogDestMem", "Start replaying stored messages"},
      {0, "A", "zero"},
      {30, "C", "thirty"},
      {30, "LogDestMem", "Finished replaying stored messages"},
  };
  EXPECT_EQ(d.recs, expect);

  CaptureDest again;
  // The first replay removed nothing, so level 200 gets all three records again.
  mem.replay(again, 200);
  EXPECT_EQ(again.recs.size(), 5u);  // all three, framed
}

TEST(LogDestMem, ReplayOfNothingWritesNoFrame) {
  plat::LogDestMem mem;
  mem.write(100, "B", "hundred");
  CaptureDest d;
  // No record is at or below 30, so no frame line is written either.
  mem.replay(d, 30);
  EXPECT_TRUE(d.recs.empty());
}

TEST(LogDestMem, The501stRecordIsTheNoticeAndLaterOnesAreDropped) {
  plat::LogDestMem mem;
  for (int i = 0; i < 500; ++i) mem.write(30, "S", std::to_string(i).c_str());
  // The store already holds 500, so this message is stored as the level-0 notice; the next one
  // finds 501 held and is dropped.
  mem.write(0, "S", "the 501st");
  mem.write(0, "S", "the 502nd");

  CaptureDest all;
  mem.replay(all, 200);
  ASSERT_EQ(all.recs.size(), 503u);  // 501 records and two frame lines
  // Index 0 is the start line, so index 500 is the last of the 500 numbered records.
  EXPECT_EQ(all.recs[500], (Rec{30, "S", "499"}));
  EXPECT_EQ(all.recs[501], (Rec{0, "LogDestMem", "Too many messages, discarding further ones"}));

  CaptureDest errors;
  // At level 0 only the notice qualifies: the 500 records are at 30 and the 501st text was never
  // stored.
  mem.replay(errors, 0);
  std::vector<Rec> expect = {
      {0, "LogDestMem", "Start replaying stored messages"},
      {0, "LogDestMem", "Too many messages, discarding further ones"},
      {0, "LogDestMem", "Finished replaying stored messages"},
  };
  EXPECT_EQ(errors.recs, expect);
}

TEST(LogDestMem, DiscardUpToKeepsTheRestInOrder) {
  plat::LogDestMem mem;
  mem.write(110, "S", "a");
  mem.write(0, "S", "b");
  mem.write(120, "S", "c");
  mem.write(100, "S", "d");
  // Removes b (0) and d (100); a (110) and c (120) stay, in their order.
  mem.discardUpTo(100);

  CaptureDest d;
  mem.replay(d, 1000);
  ASSERT_EQ(d.recs.size(), 4u);
  EXPECT_EQ(d.recs[1].text, "a");
  EXPECT_EQ(d.recs[2].text, "c");

  mem.clear();
  CaptureDest none;
  mem.replay(none, 1000);
  EXPECT_TRUE(none.recs.empty());
}

TEST(LogDestMem, MessagesWrittenDuringAReplayAreNotStored) {
  plat::LogDestMem mem;
  mem.write(30, "S", "one");
  CaptureDest d;
  d.echoInto = &mem;
  // d gets the start line, "one" and the finish line; each echo is dropped.
  mem.replay(d, 30);
  EXPECT_EQ(d.recs.size(), 3u);

  CaptureDest check;
  mem.replay(check, 30);
  EXPECT_EQ(check.recs.size(), 3u);  // still only "one", framed
}

}  // namespace
