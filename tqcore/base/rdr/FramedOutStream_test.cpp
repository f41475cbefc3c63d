/*
 * Tests the framed writer through OutStreamV4 over MemOutStream. The cases cover the exact header
 * bytes up to the frame-size limit, a flush in mid-message, frames cut short by a small underlying
 * buffer and then reassembled, and the exceptions and fatal assertion raised by misuse.
 */
#include "tqcore/base/rdr/FramedOutStream.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tqcore/base/rdr/MemOutStream.h"
#include "tqcore/base/rdr/OutStreamV4.h"

namespace {

using Bytes = std::vector<uint8_t>;

Bytes bytesOf(rdr::MemOutStream& mem) { return Bytes(mem.data(), mem.data() + mem.length()); }

// hdr0 hdr1 + n copies of fill
Bytes frame(uint8_t hdr0, uint8_t hdr1, int n, uint8_t fill) {
  Bytes b{hdr0, hdr1};
  b.insert(b.end(), size_t(n), fill);
  return b;
}

TEST(FramedOutStream, GoldenFrames) {
  struct Case {
    const char* name;
    int payload;
    Bytes expected;
  };
  // 32767 bytes exceed the 32766-byte maximum payload. The result is a full non-last frame
  // (0x7ffe) followed by a last frame of one byte (0x8001).
  Bytes big = frame(0x7f, 0xfe, 32766, 'x');
  Bytes tail = frame(0x80, 0x01, 1, 'x');
  big.insert(big.end(), tail.begin(), tail.end());
  // An empty message is still written as one last frame of length 0.
  const Case cases[] = {
      {"empty", 0, {0x80, 0x00}},
      {"one byte", 1, {0x80, 0x01, 'x'}},
      {"one full frame", 32766, frame(0xff, 0xfe, 32766, 'x')},
      {"one byte over", 32767, big},
  };
  for (const Case& c : cases) {
    // With 70000 bytes of underlying room, a frame can reach its maximum size instead of being cut
    // short by the buffer.
    rdr::MemOutStream mem(70000);
    rdr::OutStreamV4 out(&mem);
    out.startMsg();
    std::string payload(size_t(c.payload), 'x');
    out.writeBytes(payload.data(), c.payload);
    out.endMsg();
    EXPECT_EQ(c.expected, bytesOf(mem)) << c.name;
    EXPECT_EQ(c.payload, out.length()) << c.name;
  }
}

TEST(FramedOutStream, FlushMidMessageSendsNonLastFrame) {
  rdr::MemOutStream mem;
  rdr::OutStreamV4 out(&mem);
  out.startMsg();
  out.writeBytes("0123456789", 10);
  out.flush();
  // flush has sent a non-last frame with header 0x000a, and no last frame has been written yet.
  EXPECT_EQ(Bytes({0x00, 0x0a, '0', '1', '2', '3', '4', '5', '6', '7', '8', '9'}), bytesOf(mem));
  out.endMsg();
  // endMsg adds only an empty last frame, because the frame opened by flush holds nothing.
  Bytes expected({0x00, 0x0a, '0', '1', '2', '3', '4', '5', '6', '7', '8', '9', 0x80, 0x00});
  EXPECT_EQ(expected, bytesOf(mem));
}

TEST(FramedOutStream, SmallUnderlyingBufferCutsMoreFrames) {
  // Frames follow the underlying buffer's growth; integers may cross frames.
  rdr::MemOutStream mem(16);
  rdr::OutStreamV4 out(&mem);
  out.startMsg();
  for (uint32_t i = 0; i < 100; i++) out.writeU32(i);
  out.endMsg();
  // Reassemble the payload from the frames and check the flags.
  Bytes payload;
  const uint8_t* p = mem.data();
  const uint8_t* e = p + mem.length();
  int frames = 0;
  bool sawLast = false;
  while (p < e) {
    ASSERT_FALSE(sawLast) << "data after the last frame";
    // The low 15 bits of the header are the length, and the top bit is the last-frame flag.
    int len = (p[0] & 0x7f) << 8 | p[1];
    sawLast = p[0] & 0x80;
    payload.insert(payload.end(), p + 2, p + 2 + len);
    p += 2 + len;
    frames++;
  }
  EXPECT_TRUE(sawLast);
  EXPECT_GT(frames, 2);
  ASSERT_EQ(400u, payload.size());
  for (uint32_t i = 0; i < 100; i++) {
    // The values are reassembled high byte first, which shows the four bytes of a U32 may fall in
    // different frames.
    uint32_t v = uint32_t(payload[4 * i]) << 24 | payload[4 * i + 1] << 16 |
                 payload[4 * i + 2] << 8 | payload[4 * i + 3];
    EXPECT_EQ(i, v);
  }
}

TEST(FramedOutStream, MisuseThrowsFrameException) {
  rdr::MemOutStream mem;
  rdr::OutStreamV4 out(&mem);
  EXPECT_THROW(
      {
        try {
          out.endMsg();
        } catch (const rdr::FrameException& e) {
          EXPECT_STREQ("FramedOutStream::endMsg: not in frame", e.str());
          EXPECT_STREQ("FrameException", e.typeName());
          throw;
        }
      },
      rdr::FrameException);
  try {
    // A write outside a message reaches overrun, and its endFrame throws.
    out.writeU8(1);
    FAIL() << "write outside a message";
  } catch (const rdr::FrameException& e) {
    EXPECT_STREQ("FramedOutStream::endFrame: not in frame", e.str());
  }
  out.startMsg();
  try {
    out.startMsg();
    FAIL() << "second startMsg";
  } catch (const rdr::FrameException& e) {
    EXPECT_STREQ("FramedOutStream::startMsg: already in msg", e.str());
  }
  out.endMsg();
  // The rejected second startMsg left the first message intact, and ending it writes one empty
  // last frame.
  EXPECT_EQ(Bytes({0x80, 0x00}), bytesOf(mem));

  rdr::OutStreamV4 unattached;
  EXPECT_DEATH(unattached.startMsg(), "Assertion 'underlying' failed");
}

}  // namespace
