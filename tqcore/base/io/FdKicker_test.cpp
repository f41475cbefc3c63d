// The self-pipe wake-up, served by a select loop on the test's thread.
#include "tqcore/base/io/FdKicker.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>
#include <vector>

#include "tqcore/base/io/FdSelectManager.h"
#include "tqcore/base/rdr/InStream.h"

namespace {

// Reads as many bytes per call as perCall says (all waiting ones when
// negative) and records each call's bytes.
struct Reader : io::FdKickerCallback {
  void kicked(io::FdKicker&, rdr::InStream& in) override {
    std::vector<int> got;
    if (perCall < 0) {
      // A failed check rewinds to the checkpoint: consume as we go.
      while (in.check(false, 1)) {
        got.push_back(in.readU8());
        in.setCheckpoint();
      }
    } else {
      for (int i = 0; i < perCall; ++i)
        got.push_back(in.readU8());  // may throw rdr::BlockException
    }
    calls.push_back(got);
  }
  int perCall = -1;
  std::vector<std::vector<int>> calls;
};

TEST(FdKicker, KicksBeforeTheLoopRunsArriveInOneCall) {
  io::FdSelectManager manager;
  Reader reader;
  io::FdKicker kicker(&reader);
  EXPECT_FALSE(kicker.hasData());
  EXPECT_EQ(1, kicker.kick(1));
  EXPECT_EQ(1, kicker.kick(2));
  EXPECT_EQ(1, kicker.kick(255));
  EXPECT_TRUE(kicker.hasData());
  manager.processEvents(5000);
  ASSERT_EQ(1u, reader.calls.size());
  EXPECT_EQ((std::vector<int>{1, 2, 255}), reader.calls[0]);
  EXPECT_FALSE(kicker.hasData());
}

TEST(FdKicker, ReadingOneByteTooManyLosesNothing) {
  io::FdSelectManager manager;
  Reader reader;
  reader.perCall = 3;
  io::FdKicker kicker(&reader);
  kicker.kick(7);
  kicker.kick(8);
  manager.processEvents(5000);
  EXPECT_TRUE(reader.calls.empty());  // the third read blocked
  EXPECT_TRUE(kicker.hasData());      // both bytes are still there
  kicker.kick(9);
  manager.processEvents(5000);
  ASSERT_EQ(1u, reader.calls.size());
  EXPECT_EQ((std::vector<int>{7, 8, 9}), reader.calls[0]);
}

TEST(FdKicker, KickFromAnotherThreadWakesTheLoop) {
  io::FdSelectManager manager;
  Reader reader;
  io::FdKicker kicker(&reader);
  std::thread other([&kicker] {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    kicker.kick(42);
  });
  // Waits without limit: only the kick can end the wait.
  manager.processEvents(-1);
  other.join();
  ASSERT_EQ(1u, reader.calls.size());
  EXPECT_EQ(std::vector<int>{42}, reader.calls[0]);
}

TEST(FdKicker, DrainEmptiesThePipeAndReturnsAtOnceWhenEmpty) {
  io::FdSelectManager manager;
  Reader reader;
  io::FdKicker kicker(&reader);
  kicker.drain();  // empty: must not block
  for (int i = 0; i < 5000; ++i)
    kicker.kick(1);
  EXPECT_TRUE(kicker.hasData());
  kicker.drain();
  EXPECT_FALSE(kicker.hasData());
  EXPECT_FALSE(manager.processEvents(0));
  EXPECT_TRUE(reader.calls.empty());
}

TEST(FdKicker, OutlivesItsManager) {
  Reader reader;
  std::unique_ptr<io::FdKicker> kicker;
  {
    io::FdSelectManager manager;
    kicker.reset(new io::FdKicker(&reader));
  }
  EXPECT_EQ(1, kicker->kick(1));
  kicker.reset();  // must not touch the destroyed manager
}

}  // namespace
