/*
 * Exercises rdr::InStream through two local sources and the library's memory and framed streams.
 * Partial exposes a fixed prefix of a string and answers "no data" beyond it, while Dribble
 * releases one byte per refill, so multi-byte values must be assembled across refills. The tests
 * cover big-endian integers, rewinding to the checkpoint after a rdr::BlockException, refusal of
 * negative lengths, string and line limits, the redraws of readUniformU32, partial items in
 * getItems, and the fatal assertions, which are checked with death tests.
 */
#include "tqcore/base/rdr/InStream.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "tqcore/base/plat/DString.h"
#include "tqcore/base/plat/String.h"
#include "tqcore/base/rdr/InStreamV4.h"
#include "tqcore/base/rdr/MemInStream.h"
#include "tqcore/base/rdr/MemOutStream.h"

namespace {

// A rewindable source whose first `avail` bytes are there; beyond them a
// read would block.
class Partial : public rdr::InStream {
public:
  // The window starts empty, with ptr, end and the checkpoint all at the start of data, so the
  // first read always goes through overrun.
  Partial(const std::string& d, size_t avail) : data(d), available(avail) {
    ptr = end = checkpointPtr = reinterpret_cast<const uint8_t*>(data.data());
  }
  // The position is ptr's offset from the start of data; setCheckpoint and setPos in the base
  // class build on it.
  int pos() override { return int(ptr - reinterpret_cast<const uint8_t*>(data.data())); }
  std::string data;
  size_t available;

protected:
  // One refill exposes everything up to available at once; a second call with nothing new answers
  // false, which check turns into a BlockException when waiting. Tests raise available between
  // calls to let more data arrive.
  bool overrun(int) override {
    const uint8_t* lim = reinterpret_cast<const uint8_t*>(data.data()) + available;
    if (end >= lim) return false;
    end = lim;
    return true;
  }
};

// Each refill brings one more byte: values are assembled across refills.
class Dribble : public Partial {
public:
  using Partial::Partial;

protected:
  // Each call widens the window by exactly one byte; once all data is exposed it throws
  // EndOfStream instead of answering false.
  bool overrun(int) override {
    if (available == data.size()) throw rdr::EndOfStream("End of test data");
    available++;
    end++;
    return true;
  }
};

TEST(InStream, IntegersAreBigEndianAcrossRefills) {
  // With avail 0 the window never holds more than one unread byte, so readU16 and readU32 both
  // take their slow paths.
  Dribble in(std::string("\x01\x02\x03\x04\x05\x06\x07", 7), 0);
  EXPECT_EQ(0x01u, in.readU8());
  EXPECT_EQ(0x0203u, in.readU16());
  EXPECT_EQ(0x04050607u, in.readU32());
  // All 7 bytes are consumed, so the next refill throws.
  EXPECT_THROW(in.readU8(), rdr::EndOfStream);
}

TEST(InStream, BlockedReadRewindsToCheckpoint) {
  // Only the three zero bytes are there, so readU32 needs a fourth byte and blocks.
  Partial in(std::string("\x00\x00\x00\x09xyz", 7), 3);
  in.setCheckpoint();
  EXPECT_THROW(in.readU32(), rdr::BlockException);
  EXPECT_EQ(0, in.pos());
  EXPECT_EQ(3, in.nUnread());
  EXPECT_FALSE(in.check(false, 4)) << "no wait: false, no exception";
  try {
    // -1 lies before the checkpoint at 0.
    in.setPos(-1);
    FAIL() << "setPos before the checkpoint";
  } catch (const plat::Exception& e) {
    EXPECT_STREQ("Can't reposition before checkpoint", e.str());
  }
  // setPos rewinds to the checkpoint at 0 and then skips 1 byte, undoing the skip of 2.
  in.skip(2);
  in.setPos(1);
  EXPECT_EQ(1, in.pos());
  // With rewinding turned off, rewind refuses even though a checkpoint is set.
  in.setRewindable(false);
  try {
    in.rewind();
    FAIL() << "rewound a non-rewindable stream";
  } catch (const plat::Exception& e) {
    EXPECT_STREQ("Attempt to rewind a non-rewindable stream", e.str());
  }
}

// A length field from a peer that reads as negative must neither move the
// position back nor copy anything.
TEST(InStream, NegativeLengthIsRefusedWithoutMoving) {
  const uint8_t block[] = {'a', 'b', 'c', 'd'};
  // Header 0x80 0x04: bit 15 marks the last frame and (0x80 & 0x7f) << 8 | 4 gives a payload
  // length of 4.
  const uint8_t framed[] = {0x80, 4, 'a', 'b', 'c', 'd'};
  rdr::MemInStream mem(block, sizeof block);
  rdr::MemInStream under(framed, sizeof framed);
  rdr::InStreamV4 msg(&under);
  ASSERT_TRUE(msg.startMsg());
  rdr::InStream* streams[] = {&mem, &msg};
  for (rdr::InStream* in : streams) {
    EXPECT_EQ('a', in->readU8());
    // As size_t, each of these is larger than the 3 bytes left, so the fast path is skipped and
    // the slow path refuses the length.
    for (int len : {-1, -3, INT_MIN}) {
      char buf[4] = {'-', '-', '-', '-'};
      try {
        in->readBytes(buf, len);
        FAIL() << "negative length " << len;
      } catch (const plat::Exception& e) {
        EXPECT_STREQ("InStream: negative length", e.str());
      }
      EXPECT_EQ(1, in->pos()) << len;
      EXPECT_EQ(std::string(4, '-'), std::string(buf, 4)) << len;
    }
    EXPECT_EQ('b', in->readU8());
  }
  // 'c' and 'd' remain of the 4-byte frame.
  msg.skip(2);
  msg.endMsg();  // the frame count was not disturbed either
}

TEST(InStream, Strings) {
  rdr::MemOutStream out;
  std::string longText(300, 'L');
  // The test expects a length byte of 255 followed by 255 bytes, so the 300-character text is cut
  // to 255.
  out.writeShortString(longText.c_str());
  out.writeString(nullptr);
  out.writeString("0123456789A");
  out.writeString("abcdef", 3);
  // 256 for the short string, 4 for the null string's zero length, 4 + 11, and 4 + 3 for the 3
  // bytes taken of "abcdef".
  EXPECT_EQ(1 + 255 + 4 + 4 + 11 + 4 + 3, out.length());
  EXPECT_EQ(255, out.data()[0]);

  rdr::MemInStream in(out.data(), out.length());
  plat::String s;
  in.readShortString(s);
  EXPECT_EQ(std::string(255, 'L'), s.str());
  in.readString(s);
  EXPECT_STREQ("", s.str());
  try {
    in.readString(s, 10);
    FAIL() << "string over the limit";
  } catch (const rdr::StringTooLongException& e) {
    EXPECT_STREQ("String exceeds maximum length", e.str());
  }
  // 264 is past the length prefix of the 11-byte string but before its text.
  EXPECT_EQ(1 + 255 + 4 + 4, in.pos()) << "refused before its bytes";
  in.skip(11);
  in.readString(s, 3);
  EXPECT_STREQ("abc", s.str());

  // Length 2; 0xc3 is a UTF-8 lead byte, and 'x' cannot continue it, so repair replaces it with
  // U+FFFD (EF BF BD).
  const char bad[] = {0, 0, 0, 2, char(0xc3), 'x'};
  rdr::MemInStream badIn(bad, 6);
  EXPECT_FALSE(badIn.readString(s, 10, true)) << "repaired";
  EXPECT_STREQ("\xef\xbf\xbdx", s.str());
}

TEST(InStream, ReadLine) {
  struct Case {
    std::string input;
    std::vector<std::string> lines;
    bool nul;
  };
  // In the third case the CRs are dropped ("bc"), the second LF gives an empty line, and "d" is
  // ended by the end of the stream.
  const Case cases[] = {
      {"abc\r\n", {"abc"}, false},
      {"abc", {"abc"}, false},
      {"a\nb\r\rc\n\nd", {"a", "bc", "", "d"}, false},
      {std::string("x\0y\n", 4), {"x"}, true},
  };
  for (const Case& c : cases) {
    rdr::MemInStream in(c.input.data(), int(c.input.size()));
    plat::DString line;
    bool sawNul = false;
    for (const std::string& want : c.lines) {
      in.readLine(line, 0, &sawNul);
      EXPECT_EQ(want, line.str()) << c.input;
    }
    EXPECT_EQ(c.nul, sawNul) << c.input;
    // At the end of the stream, with no byte stored yet, EndOfStream passes on.
    EXPECT_THROW(in.readLine(line), rdr::EndOfStream) << c.input;
  }
  rdr::MemInStream longLine("abcdefgh\n", 9);
  plat::DString line;
  try {
    // "abcdefgh" is 8 bytes, more than the limit of 5.
    longLine.readLine(line, 5);
    FAIL() << "line over the limit";
  } catch (const rdr::StringTooLongException& e) {
    EXPECT_STREQ("String exceeds maximum length", e.str());
  }
  EXPECT_STREQ("", line.str());
}

TEST(InStream, ReadUniformU32) {
  const uint8_t data[] = {0x80, 0, 0, 5, 0xff, 0xff, 0xff, 0xff, 0, 0, 0, 1, 0, 0, 0, 9};
  rdr::MemInStream in(data, sizeof data);
  // Bound 0 returns the first U32, 0x80000005, as it is.
  EXPECT_EQ(0x80000005u, in.readUniformU32(0)) << "bound 0: the value unchanged";
  EXPECT_EQ(0u, in.readUniformU32(1));
  // Bound 3: threshold (2^32 - 3) mod 3 = 1, so the 0 drawn next would be
  // refused; 1 passes, giving 1 mod 3.
  rdr::MemInStream again(data + 8, 8);
  EXPECT_EQ(1u, again.readUniformU32(3));
  const uint8_t low[] = {0, 0, 0, 0, 0, 0, 0, 4};
  rdr::MemInStream redraw(low, sizeof low);
  // The first draw of 0 is refused; 4 is then drawn, and 4 mod 3 = 1.
  EXPECT_EQ(1u, redraw.readUniformU32(3)) << "0 is below the threshold: drawn again";
}

TEST(InStream, GetItemsWithoutWaitingAnswersNullForAPartialItem) {
  Partial in(std::string("abcdef", 6), 3);
  in.setCheckpoint();
  // The window is still empty, so the refill exposes 5 bytes, one short of the 6-byte item.
  in.available = 5;  // the refill brings part of the item only
  char item[6];
  int n = 1;
  EXPECT_EQ(nullptr, in.getItems(6, &n, false, item));
  EXPECT_EQ(0, in.pos()) << "back at the checkpoint";
  // The same shortfall with wait set throws instead of answering null.
  EXPECT_THROW(in.getItems(6, &n, true, item), rdr::BlockException);
  in.available = 6;
  const uint8_t* p = in.getItems(6, &n, false, item);
  ASSERT_NE(nullptr, p);
  EXPECT_EQ(1, n);
  EXPECT_EQ("abcdef", std::string(reinterpret_cast<const char*>(p), 6));
}

TEST(InStream, GetItemsAndAssertions) {
  const uint8_t data[] = {1, 2, 3, 4, 5, 6, 7};
  rdr::MemInStream in(data, sizeof data);
  int n = 5;
  // 7 bytes hold 3 whole items of 2 bytes, so the request for 5 is cut to 3 and the window itself
  // is returned, with nothing copied.
  const uint8_t* p = in.getItems(2, &n, true);
  EXPECT_EQ(3, n);
  EXPECT_EQ(data, p);
  // One byte is still unread; after it is skipped, atEndOfMsg turns true.
  EXPECT_FALSE(in.atEndOfMsg());
  n = 1;
  try {
    in.getItems(2, &n, true);
    FAIL() << "item past the end of the block";
  } catch (const rdr::EndOfStream& e) {
    EXPECT_STREQ("End of in-memory input stream", e.str());
  }
  in.skip(1);
  EXPECT_TRUE(in.atEndOfMsg());
  // Nothing is left in the window, so consume(5) fails its assertion.
  EXPECT_DEATH(in.consume(5), "nUnread\\(\\) >= n");
  EXPECT_DEATH(
      {
        int zero = 0;
        in.getItems(1, &zero, true);
      },
      "\\*nItems > 0");
}

}  // namespace
