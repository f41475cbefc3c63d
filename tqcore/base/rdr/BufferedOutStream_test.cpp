/*
 * Tests the buffered output stream through Device, whose writeData takes bytes from a no-wait
 * budget and, when that is used up and the call may wait, from a separate wait budget, keeping
 * every byte it took in order. The tests cover the default sizes that come from
 * "MaxOutBufferSize", growth of the buffer while the device stalls, order and counts under partial
 * writes, the three overrun errors, and the space reported by the non-blocking subclass.
 */
#include "tqcore/base/rdr/BufferedOutStream.h"

#include <gtest/gtest.h>

#include <string>

#include "tqcore/base/plat/ConfigParameter.h"
#include "tqcore/base/plat/Configuration.h"

namespace {

// A device that takes at most `budget` bytes without waiting and
// `waitBudget` more when asked to wait; what it took is kept.
class Device : public rdr::BufferedLazyOutStream {
public:
  Device(int size, int maximum) : rdr::BufferedLazyOutStream(size, maximum) {}
  int budget = 0;
  int waitBudget = 0;
  int waits = 0;
  std::string taken;

protected:
  int writeData(const uint8_t* data, int len, bool wait) override {
    int n = len < budget ? len : budget;
    budget -= n;
    // A call that wants to wait is counted only when the no-wait budget gave nothing; with both
    // budgets at 0 it returns 0 even while waiting.
    if (n == 0 && wait) {
      waits++;
      n = len < waitBudget ? len : waitBudget;
      waitBudget -= n;
    }
    taken.append(reinterpret_cast<const char*>(data), size_t(n));
    return n;
  }
};

std::string pattern(int n, int seed = 0) {
  std::string s;
  for (int i = 0; i < n; i++) s += char('a' + (i * 7 + seed) % 26);
  return s;
}

TEST(BufferedOutStream, DefaultSizesComeFromTheParameter) {
  Device d(-1, -1);
  EXPECT_EQ(16384, d.bufferSize());
  EXPECT_EQ(134217728, d.maxBufferSize());
  EXPECT_EQ(134217728, rdr::BufferedOutStream::maxOutBufferSize());
  // With nothing pending, the space is the whole maximum.
  EXPECT_EQ(134217728, d.spaceAvailable());
  Device small(100, 10);
  EXPECT_EQ(100, small.maxBufferSize()) << "the maximum is at least the size";
}

TEST(BufferedOutStream, NewStreamsReadTheParameterWhenBuilt) {
  plat::ConfigParameter* p = plat::Configuration::global().getParam("MaxOutBufferSize");
  Device before(-1, -1);
  // before was built with the default and keeps it, because streams read the parameter only when
  // constructed.
  ASSERT_TRUE(plat::Configuration::global().set("MaxOutBufferSize", "20000", 10));
  Device after(-1, -1);
  // 100 is below the minimum 16384 and is refused.
  EXPECT_FALSE(p->setParam("100", 30)) << "below the minimum 16384";
  // Unsetting brings back the default for later tests, as checked at the end.
  p->unset(10, false);
  EXPECT_EQ(134217728, before.maxBufferSize());
  EXPECT_EQ(20000, after.maxBufferSize());
  EXPECT_EQ(134217728, rdr::BufferedOutStream::maxOutBufferSize());
}

TEST(BufferedOutStream, StalledDeviceGrowsBufferWithoutWaiting) {
  Device d(-1, 65536);
  std::string data = pattern(20000);
  // The device takes nothing, so 20000 bytes overflow the 16384 buffer and one doubling to 32768
  // holds them without a wait.
  d.writeBytes(data.data(), int(data.size()));
  EXPECT_EQ(32768, d.bufferSize());
  EXPECT_EQ(0, d.waits);
  EXPECT_EQ(20000, d.bufferedBytes());
  EXPECT_EQ(65536 - 20000, d.spaceAvailable());
  EXPECT_EQ(20000, d.length());

  // Growth stops at the maximum; then overrun waits whatever the mode.
  d.setNonBlocking(true);
  d.writeBytes(data.data(), int(data.size()));
  // 60000 pending bytes need a second doubling, to the maximum 65536.
  d.writeBytes(data.data(), int(data.size()));
  EXPECT_EQ(65536, d.bufferSize());
  EXPECT_EQ(0, d.waits);
  d.waitBudget = 1 << 20;
  // 80000 bytes cannot fit in 65536, so overrun has to wait on the device.
  d.writeBytes(data.data(), int(data.size()));
  EXPECT_GT(d.waits, 0);
  d.budget = 1 << 20;
  EXPECT_TRUE(d.writeBuffered(false));
  EXPECT_EQ(data + data + data + data, d.taken);
  EXPECT_EQ(80000, d.length());
  EXPECT_EQ(0, d.bufferedBytes());
}

TEST(BufferedOutStream, PartialWritesKeepOrderAndCount) {
  Device d(64, 256);
  std::string all;
  for (int i = 0; i < 50; i++) {
    // A budget of 13 per round lets the device take partial pieces between writes.
    d.budget += 13;  // the device takes a little now and then
    std::string piece = pattern(i % 17 + 1, i);
    d.writeBytes(piece.data(), int(piece.size()));
    d.writeU32(uint32_t(i));
    // i stays below 50, so its U32 is three zero bytes and then i.
    all += piece + std::string{0, 0, 0, char(i)};
  }
  EXPECT_EQ(int(all.size()), d.length());
  EXPECT_EQ(int(all.size() - d.taken.size()), d.bufferedBytes());
  d.waitBudget = 1 << 20;
  // The stream is blocking by default, so flush waits and draws on the wait budget until
  // everything is out.
  d.flush();  // blocking: waits until everything is out
  EXPECT_EQ(all, d.taken);
}

TEST(BufferedOutStream, OverrunErrors) {
  {
    Device d(-1, 65536);
    try {
      // 65537 exceeds the maximum 65536 before anything is written.
      d.overrun(65537, 1);
      FAIL() << "item larger than the maximum";
    } catch (const plat::Exception& e) {
      EXPECT_STREQ("BufferedOutStream overrun: buffer size exceeded", e.str());
    }
  }
  {
    Device d(0, 0);
    // A size of 0 makes even a one-byte write fail.
    EXPECT_THROW(d.writeU8(1), rdr::OutStreamFull);
  }
  {
    Device d(16, 16);  // at the maximum and the device takes nothing
    std::string data = pattern(16);
    d.writeBytes(data.data(), 16);
    try {
      // The buffer is full at its maximum, and writeData returns 0 even when waiting.
      d.writeU8(1);
      FAIL() << "waiting write took nothing";
    } catch (const plat::Exception& e) {
      EXPECT_STREQ("BufferedOutStream overrun: unable to write", e.str());
    }
  }
}

TEST(BufferedOutStream, NBStreamNeverReportsFull) {
  struct Sink : rdr::BufferedNBOutStream {
    Sink() : rdr::BufferedNBOutStream(-1) {}
    // Takes every byte at once, so nothing is pending.
    int writeData(const uint8_t*, int len, bool) override { return len; }
  } s;
  EXPECT_EQ(16384, s.bufferSize());
  EXPECT_EQ(16384, s.maxBufferSize());
  EXPECT_EQ(2147483647, s.spaceAvailable());
}

}  // namespace
