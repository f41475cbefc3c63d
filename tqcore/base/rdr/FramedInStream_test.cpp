/*
 * Tests the framed reader over memory and over TrickleInStream, a rewindable source whose bytes
 * become readable only through deliver. Wires are built either by hand with frameBytes or by
 * rdr::OutStreamV4, and are read with rdr::InStreamV4. The cases cover skipping empty frames,
 * reading past the end and ending early, fatal misuse, several messages with skip and copy, and
 * resuming after BlockException when headers or bytes arrive late.
 */
#include "tqcore/base/rdr/FramedInStream.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tqcore/base/rdr/InStreamV4.h"
#include "tqcore/base/rdr/MemInStream.h"
#include "tqcore/base/rdr/MemOutStream.h"
#include "tqcore/base/rdr/OutStreamV4.h"

namespace {

using Bytes = std::vector<uint8_t>;

// A rewindable non-blocking source whose data arrives a little at a time:
// only the first `delivered` bytes can be read; beyond them it would block.
class TrickleInStream : public rdr::InStream {
public:
  explicit TrickleInStream(Bytes data) : data_(std::move(data)), delivered_(0) {
    // With end starting at ptr, the first read calls overrun, which exposes only the delivered
    // bytes.
    ptr = end = checkpointPtr = data_.data();
  }
  void deliver(size_t n) { delivered_ = std::min(data_.size(), delivered_ + n); }
  bool allDelivered() const { return delivered_ == data_.size(); }
  int pos() override { return int(ptr - data_.data()); }

protected:
  // The item count is ignored. end moves up to the delivered limit, and false means nothing new
  // arrived, which InStream::check turns into false or BlockException.
  bool overrun(int) override {
    const uint8_t* avail = data_.data() + delivered_;
    if (end >= avail) return false;
    end = avail;
    return true;
  }

private:
  Bytes data_;
  size_t delivered_;
};

Bytes frameBytes(std::initializer_list<std::pair<int, std::string>> frames) {
  Bytes b;
  for (auto& f : frames) {
    // Each pair's int becomes a two-byte header, high byte first, followed by the payload.
    b.push_back(uint8_t(f.first >> 8));
    b.push_back(uint8_t(f.first));
    b.insert(b.end(), f.second.begin(), f.second.end());
  }
  return b;
}

std::string readAll(rdr::InStream& in, int n) {
  std::string s(size_t(n), '\0');
  // readBytes returns a pointer to the bytes, and they are copied out from there.
  const uint8_t* p = in.readBytes(&s[0], n);
  return std::string(reinterpret_cast<const char*>(p), size_t(n));
}

TEST(FramedInStream, EmptyNonLastFramesAreSkipped) {
  // In 0x8002 the top bit marks the last frame and the low bits give the length 2; the empty
  // frames carry 0x0000.
  Bytes wire = frameBytes({{0x0000, ""}, {0x0003, "abc"}, {0x0000, ""}, {0x8002, "de"}});
  rdr::MemInStream mem(wire.data(), int(wire.size()));
  rdr::InStreamV4 in(&mem);
  ASSERT_TRUE(in.startMsg());
  EXPECT_EQ("abcde", readAll(in, 5));
  EXPECT_TRUE(in.atEndOfMsg());
  in.endMsg();
  // endMsg has advanced the memory stream over every header and payload byte.
  EXPECT_EQ(int(wire.size()), mem.pos());
}

TEST(FramedInStream, ReadPastEndAndDataLeftThrow) {
  Bytes wire = frameBytes({{0x8004, "wxyz"}});
  {
    rdr::MemInStream mem(wire.data(), int(wire.size()));
    rdr::InStreamV4 in(&mem);
    in.startMsg();
    char buf[5];
    try {
      in.readBytes(buf, 5);
      FAIL() << "read past the message";
    } catch (const rdr::EndOfMsg& e) {
      EXPECT_STREQ("End of message", e.str());
      EXPECT_STREQ("EndOfMsg", e.typeName());
    }
  }
  {
    rdr::MemInStream mem(wire.data(), int(wire.size()));
    rdr::InStreamV4 in(&mem);
    in.startMsg();
    // After three of the four bytes endMsg refuses. After the fourth it succeeds, so the failed
    // call left the message usable.
    in.skip(3);
    try {
      in.endMsg();
      FAIL() << "endMsg with data left";
    } catch (const rdr::FrameException& e) {
      EXPECT_STREQ("FramedInStream::endMsg: data left in msg", e.str());
    }
    in.skip(1);
    in.endMsg();
  }
}

TEST(FramedInStream, UseOutsideAMessageIsAFatalAssertion) {
  Bytes wire = frameBytes({{0x8001, "a"}});
  rdr::MemInStream mem(wire.data(), int(wire.size()));
  rdr::InStreamV4 in(&mem);
  EXPECT_DEATH(in.readU8(), "Assertion 'inMsg_' failed");
  EXPECT_DEATH(in.atEndOfMsg(), "Assertion 'inMsg_' failed");
  rdr::InStreamV4 unattached;
  EXPECT_DEATH(unattached.startMsg(), "Assertion 'underlying' failed");
}

TEST(FramedInStream, RoundTripOfSeveralMessagesWithSkipAndCopy) {
  rdr::MemOutStream wire(64);
  rdr::OutStreamV4 out(&wire);
  // The four bodies are empty, skipped, copied, and read, and the 40000-byte one spans several
  // frames.
  const std::string bodies[] = {"", "first", std::string(40000, 'q'), "last"};
  for (const std::string& b : bodies) {
    out.startMsg();
    out.writeString(b.c_str());
    out.endMsg();
  }
  rdr::MemInStream mem(wire.data(), wire.length());
  rdr::InStreamV4 in(&mem);
  plat::String s;
  in.startMsg();
  in.readString(s);
  EXPECT_STREQ("", s.str());
  in.endMsg();
  in.startMsg();
  in.skipMsg();
  in.endMsg();
  in.startMsg();
  rdr::MemOutStream copy;
  in.copyMsg(copy);
  in.endMsg();
  // 40004 is writeString's four-byte length prefix plus the 40000 body bytes.
  EXPECT_EQ(40004, copy.length());
  EXPECT_EQ(0, memcmp(copy.data() + 4, bodies[2].data(), 40000));
  in.startMsg();
  in.readString(s);
  EXPECT_STREQ("last", s.str());
  in.endMsg();
  // A block in memory has no more messages: its end is the end of the stream.
  EXPECT_THROW(in.startMsg(false), rdr::EndOfStream);
}

// The end of a message may lie behind headers still to come: endMsg reads
// them, and when they have not all arrived it goes back to the message start.
TEST(FramedInStream, EndOfMsgBehindHeadersStillToCome) {
  TrickleInStream src(frameBytes({{0x0003, "abc"}, {0x0000, ""}, {0x8000, ""}, {0x8001, "z"}}));
  rdr::InStreamV4 in(&src);
  // Five bytes cover the first header and "abc".
  src.deliver(5);
  ASSERT_TRUE(in.startMsg(false));
  EXPECT_EQ("ab", readAll(in, 2));
  EXPECT_FALSE(in.atEndOfMsg());
  EXPECT_EQ("c", readAll(in, 1));
  // Adding 0 bytes leaves the next header missing. Adding 3 brings the empty frame's header and
  // one byte of the 0x8000 header. Both attempts block, rewind to position 0, and leave the
  // message entered, so startMsg(false) returns true at once.
  for (size_t more : {0, 3}) {  // no header yet, then one and a half
    src.deliver(more);
    EXPECT_THROW(in.endMsg(), rdr::BlockException);
    EXPECT_EQ(0, in.pos());
    ASSERT_TRUE(in.startMsg(false));
    EXPECT_EQ("abc", readAll(in, 3));
  }
  // The byte completes header 0x8000, an empty last frame, so the message now ends.
  src.deliver(1);
  EXPECT_TRUE(in.atEndOfMsg());
  in.endMsg();
  // No byte of the next header has arrived, so startMsg(false) reports false instead of throwing.
  EXPECT_FALSE(in.startMsg(false));
  src.deliver(3);
  ASSERT_TRUE(in.startMsg(false));
  EXPECT_EQ("z", readAll(in, 1));
  in.endMsg();
}

// Every retry after rdr::BlockException starts again at the checkpoint and
// the message comes back byte-identical, however the bytes arrive.
TEST(FramedInStream, ByteAtATimeSourceResumesFromCheckpoint) {
  std::string body;
  for (int i = 0; i < 3000; i++) body += char('a' + i % 26);
  rdr::MemOutStream wire(32);  // small buffer: many frames of varied sizes
  rdr::OutStreamV4 out(&wire);
  out.startMsg();
  out.writeU32(uint32_t(body.size()));
  out.writeBytes(body.data(), int(body.size()));
  // The second flush finds an empty frame, which the writer drops instead of sending.
  out.flush();
  out.flush();
  out.writeU16(0xbeef);
  out.endMsg();
  // An empty non-last frame in front of the next message's last frame.
  Bytes data(wire.data(), wire.data() + wire.length());
  Bytes second = frameBytes({{0x0000, ""}, {0x8001, "!"}});
  data.insert(data.end(), second.begin(), second.end());

  TrickleInStream src(data);
  rdr::InStreamV4 in(&src);
  std::string got;
  // One byte is delivered per retry, so a 3000-byte body must block more than 3000 times.
  int blocks = 0;
  for (;;) {
    try {
      if (!in.startMsg(false)) {
        src.deliver(1);
        continue;
      }
      uint32_t len = in.readU32();
      got = readAll(in, int(len));
      EXPECT_EQ(0xbeef, in.readU16());
      in.endMsg();
      break;
    } catch (rdr::BlockException&) {
      blocks++;
      EXPECT_EQ(0, in.pos()) << "rewound to the message start";
      src.deliver(1);
    }
  }
  EXPECT_EQ(body, got);
  EXPECT_GT(blocks, 3000);

  std::string bang;
  for (;;) {
    try {
      if (!in.startMsg(false)) {
        src.deliver(1);
        continue;
      }
      bang = readAll(in, 1);
      in.endMsg();
      break;
    } catch (rdr::BlockException&) {
      src.deliver(1);
    }
  }
  EXPECT_EQ("!", bang);
  // Every byte was consumed, including the empty non-last frame in front of the "!".
  EXPECT_TRUE(src.allDelivered());
}

}  // namespace
