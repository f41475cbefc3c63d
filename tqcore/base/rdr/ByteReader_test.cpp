/*
 * Tests rdr::ByteReader against in-memory streams: gathering a fixed-length field over several
 * attempts while bytes trickle in, handing out contiguous bytes straight from the stream or as a
 * copy, skipping a field, and reading length-prefixed strings. Each case binds the reader to a
 * stream with init, reads, and unbinds it with reset before the next binding.
 */
#include "tqcore/base/rdr/ByteReader.h"

#include <gtest/gtest.h>

#include <string>

#include "tqcore/base/rdr/MemInStream.h"
#include "tqcore/base/rdr/MemIoStream.h"

namespace {

// Appends the bytes to the in-memory stream and flushes them, one arrival of data per call.
void feed(rdr::MemIoStream& s, const std::string& bytes) {
  s.writeBytes(bytes.data(), int(bytes.size()));
  s.flush();
}

TEST(ByteReader, GathersAFieldAcrossAttempts) {
  rdr::MemIoStream s(nullptr, -1, 8);
  rdr::ByteReader r;
  std::string field = "0123456789abcdefghij";
  int attempts = 0;
  const uint8_t* p = nullptr;
  int len = 0;
  // The 20-byte field arrives 3 bytes per attempt. After six feeds only 18 bytes are there, so
  // those reads return null. The seventh feed sends the last 2 bytes ("ij"), and that read
  // succeeds, which gives the expected 7 attempts.
  for (size_t sent = 0; !p; sent += 3) {
    if (sent < field.size()) feed(s, field.substr(sent, 3));
    // init is repeated before every attempt with the same length, and the reader keeps the bytes
    // it already gathered.
    r.init(&s, 20);
    p = r.read(false, &len);
    attempts++;
    // A blocked read elsewhere gives back nothing the reader already took.
    if (!p) {
      EXPECT_THROW(s.readU32(), rdr::BlockException);
    }
  }
  EXPECT_EQ(7, attempts);
  EXPECT_EQ(field, std::string(reinterpret_cast<const char*>(p), size_t(len)));
  try {
    // The reader is still bound to the 20-byte field after its successful read, so a different
    // length is refused.
    r.init(&s, 21);
    FAIL() << "rebound with another length";
  } catch (const plat::Exception& e) {
    EXPECT_STREQ("ByteReader::init: bad len", e.str());
  }
  r.reset();
  EXPECT_FALSE(r.isBound());
}

TEST(ByteReader, ContiguousBytesComeStraightFromTheStream) {
  const uint8_t data[] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
  rdr::MemInStream in(data, sizeof data);
  rdr::ByteReader r;
  r.init(&in, 4);
  // With all nine bytes already in memory, the 4-byte field is returned as a pointer into data
  // itself.
  EXPECT_EQ(data, r.read(true));
  r.reset();
  // The fourth argument forces a copy: the 2 bytes at offset 4 come back in the reader's own
  // storage, and the copy starts with 5.
  r.init(&in, 2, nullptr, true);
  const uint8_t* copy = r.read(true);
  EXPECT_NE(data + 4, copy) << "copyAlways";
  EXPECT_EQ(5, copy[0]);
  r.reset();
  r.init(&in, 1);
  int n = 10;
  // With 1-byte items, 10 are asked for but only 3 remain after offset 6, so n is lowered to 3.
  EXPECT_EQ(data + 6, r.readItems(true, &n));
  EXPECT_EQ(3, n);
}

TEST(ByteReader, SkipAndStrings) {
  rdr::MemIoStream s(nullptr, -1, 8);
  rdr::ByteReader r;
  feed(s, "abcde");
  r.init(&s, 7);
  // Only 5 of the 7 bytes are there, so skip fails without blocking.
  EXPECT_FALSE(r.skip(false));
  // "fg" completes the skipped field. The rest is the next string's 4-byte length (5) and its
  // first three letters.
  feed(s, std::string("fg\0\0\0\x05hel", 9));
  EXPECT_TRUE(r.skip(false));
  r.reset();

  plat::String out;
  r.init(&s, 0);
  EXPECT_FALSE(r.readString(out, 100, false));
  EXPECT_THROW(r.readString(out, 100, true), rdr::BlockException);
  feed(s, "lo");
  EXPECT_TRUE(r.readString(out, 100, false));
  EXPECT_STREQ("hello", out.str());
  r.reset();

  feed(s, std::string("\0\0\0\x0b", 4));
  r.init(&s, 0);
  // An announced length of 11 is over the limit of 10.
  EXPECT_THROW(r.readString(out, 10, false), rdr::StringTooLongException);
  r.reset();

  // A caller's buffer bound for a 4-byte field does not receive a longer
  // string from the peer.
  uint8_t small[4] = {};
  feed(s, std::string("\0\0\0\x0cstring of 12", 16));
  r.init(&s, 4, small);
  EXPECT_TRUE(r.readString(out, 100, false));
  EXPECT_STREQ("string of 12", out.str());
  r.reset();
}

TEST(ByteReader, LongStringGrowsItsBufferAsBytesArrive) {
  // The announced length is not trusted for one allocation: the buffer grows
  // (past its first 4096 bytes here) and keeps what it gathered.
  rdr::MemIoStream s(nullptr, -1, 512);
  rdr::ByteReader r;
  std::string text;
  for (int i = 0; i < 10000; i++) text += char('a' + i % 26);
  feed(s, std::string("\0\0\x27\x10", 4));
  plat::String out;
  for (size_t sent = 0; sent < text.size(); sent += 700) {
    r.init(&s, 0);
    EXPECT_FALSE(r.readString(out, 20000, false));
    feed(s, text.substr(sent, 700));
  }
  r.init(&s, 0);
  EXPECT_TRUE(r.readString(out, 20000, false));
  EXPECT_EQ(text, out.str());
}

}  // namespace
