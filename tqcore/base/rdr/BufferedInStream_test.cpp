#include "tqcore/base/rdr/BufferedInStream.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "tqcore/base/rdr/MemInStream.h"
#include "tqcore/base/rdr/MemOutStream.h"

namespace {

// Serves `data` in chunks of at most `chunk` bytes, and only up to
// `available`; beyond that a read would block.
class Source : public rdr::BufferedNonBlockableInStream {
public:
  Source(std::string d, int size, int chunk_)
      : rdr::BufferedNonBlockableInStream(size), data(std::move(d)), chunk(chunk_) {}
  std::string data;
  size_t available = 0;
  size_t served = 0;
  int chunk;

protected:
  int readData(uint8_t* buffer, int maxLen) override {
    if (served == data.size()) throw rdr::EndOfStream("End of IO stream");
    size_t n = std::min({size_t(maxLen), size_t(chunk), available - served});
    memcpy(buffer, data.data() + served, n);
    served += n;
    return int(n);
  }
};

TEST(BufferedInStream, ItemsLargerThanTheBufferArriveInPieces) {
  std::string data;
  for (int i = 0; i < 1000; i++) data += char(i * 13);
  Source s(data, 16, 5);
  s.setRewindable(false);
  s.available = data.size();
  std::string buf(1000, '\0');
  EXPECT_EQ(data, std::string(reinterpret_cast<const char*>(s.readBytes(&buf[0], 1000)), 1000));
  EXPECT_EQ(1000, s.pos());
  EXPECT_THROW(s.readU8(), rdr::EndOfStream);
}

TEST(BufferedInStream, NonBlockingReadsRewindToTheCheckpoint) {
  Source s(std::string("\0\0\0\5hello", 9), 64, 3);
  s.setNonBlocking(true);
  EXPECT_TRUE(s.isRewindable());
  for (size_t avail = 0; avail < 9; avail++) {
    s.available = avail;
    s.setCheckpoint();
    try {
      s.readU32();
      s.skip(5);
      FAIL() << "read with only " << avail << " bytes";
    } catch (rdr::BlockException&) {
      EXPECT_EQ(0, s.pos());
    }
  }
  s.available = 9;
  plat::String text;
  s.readString(text);
  EXPECT_STREQ("hello", text.str());
}

TEST(BufferedInStream, SaveAndRestoreUnread) {
  std::string data = "0123456789abcdefghij";
  Source s(data, 64, 64);
  s.available = data.size();
  s.skip(10);
  ASSERT_EQ(10, s.nUnread());
  rdr::MemOutStream saved;
  s.saveUnread(saved);
  EXPECT_EQ(14, saved.length());

  Source fresh("", 64, 64);
  rdr::MemInStream in(saved.data(), saved.length());
  fresh.restoreUnread(in);
  char buf[10];
  EXPECT_EQ("abcdefghij", std::string(reinterpret_cast<const char*>(fresh.readBytes(buf, 10)), 10));

  Source tiny("", 8, 8);
  rdr::MemInStream again(saved.data(), saved.length());
  try {
    tiny.restoreUnread(again);
    FAIL() << "10 bytes restored into an 8-byte buffer";
  } catch (const plat::Exception& e) {
    EXPECT_STREQ("Too much data for InStream buffer", e.str());
  }
}

// readSome hands out the window first; a request of at least the buffer's
// size with nothing buffered and nothing kept for a rewind is one read from
// the device straight into the caller's memory, and the checkpoint follows
// it; anything else goes through the buffer.
TEST(BufferedInStream, ReadSomeReadsLargeRequestsStraightFromTheDevice) {
  std::string data;
  for (int i = 0; i < 600; i++) data += char('a' + i % 26);
  Source s(data, 16, 1000);
  s.setNonBlocking(true);
  s.available = 10;
  char dst[600];
  EXPECT_EQ(data[0], char(s.readU8()));
  EXPECT_EQ(10u, s.served) << "a small read fills the buffer";
  EXPECT_EQ(9, s.readSome(dst, 100, false)) << "the window comes first";
  EXPECT_EQ(data.substr(1, 9), std::string(dst, 9));
  s.setCheckpoint();
  EXPECT_EQ(0, s.readSome(dst, 100, false)) << "nothing to be had without waiting";
  EXPECT_THROW(s.readSome(dst, 100, true), rdr::BlockException);
  EXPECT_EQ(10, s.pos());

  s.available = 400;
  EXPECT_EQ(100, s.readSome(dst, 100, false));
  EXPECT_EQ(110u, s.served) << "one read of exactly the request, past the buffer";
  EXPECT_EQ(data.substr(10, 100), std::string(dst, 100));
  EXPECT_EQ(110, s.pos());
  EXPECT_EQ(0, s.nUnread());
  s.rewind();
  EXPECT_EQ(110, s.pos()) << "the checkpoint moved past the bytes read directly";

  EXPECT_EQ(5, s.readSome(dst, 5, false)) << "a small request goes through the buffer";
  EXPECT_EQ(126u, s.served);
  EXPECT_EQ(11, s.nUnread());

  // Bytes after the checkpoint must stay in the buffer for a rewind.
  s.setCheckpoint();
  s.skip(11);
  int n = s.readSome(dst, 200, false);
  EXPECT_GT(n, 0);
  EXPECT_LE(n, 16);
  EXPECT_EQ(data.substr(126, size_t(n)), std::string(dst, size_t(n)));
  s.rewind();
  EXPECT_EQ(115, s.pos());
  EXPECT_EQ(data[115], char(s.readU8()));

  // A stream that cannot rewind keeps nothing: it reads directly at once.
  Source plain(data, 16, 1000);
  plain.setRewindable(false);
  plain.available = data.size();
  plain.skip(3);
  plain.skip(plain.nUnread());
  EXPECT_EQ(300, plain.readSome(dst, 300, true));
  EXPECT_EQ(data.substr(16, 300), std::string(dst, 300));
  EXPECT_EQ(316, plain.pos());
}

// Serves zero bytes without end, counting them.
class Endless : public rdr::BufferedInStream {
public:
  explicit Endless(int size) : rdr::BufferedInStream(size) {}
  uint64_t served = 0;

protected:
  int readData(uint8_t* buffer, int maxLen) override {
    memset(buffer, 0, size_t(maxLen));
    served += uint64_t(maxLen);
    return maxLen;
  }
};

TEST(BufferedInStream, PositionsStayConsistentPastTwoGibibytes) {
  // Positions are handed out as int and wrap; the arithmetic behind them
  // must not overflow (the sanitizer stops the test if it does).
  Endless in(1 << 16);
  const int step = 1 << 15;  // the checkpoint keeps what follows it buffered
  const uint64_t total = (uint64_t(1) << 31) + (uint64_t(3) << 20);
  for (uint64_t done = 0; done < total; done += uint64_t(step)) {
    in.skip(step);
    in.setCheckpoint();
  }
  EXPECT_LE(total, in.served);
  EXPECT_EQ(int32_t(uint32_t(total)), in.pos());
  in.readU32();
  in.setPos(in.pos() + 100);
  EXPECT_EQ(int32_t(uint32_t(total + 104)), in.pos());
  EXPECT_THROW(in.setPos(in.pos() - 200), plat::Exception);
}

}  // namespace
