/*
 * Exercises MemIoStream through its input, output and serialization calls, with a Recorder
 * callback counting the notifications it receives. The tests follow the order the stream needs:
 * bytes become readable only after a flush, and read buffers go back to the writer only at
 * setCheckpoint. Saved states come either from serialize or from encode, which writes them field
 * by field, and are fed to deserialize both whole and damaged. The last tests push the buffer
 * maximum and the 32-bit position counters past their limits.
 */
#include "tqcore/base/rdr/MemIoStream.h"

#include <gtest/gtest.h>

#include <string>

#include "tqcore/base/rdr/MemInStream.h"
#include "tqcore/base/rdr/MemOutStream.h"

namespace {

// Counts each notification so that tests can check how many of each the stream sent.
struct Recorder : rdr::MemIoStream::Callback {
  int data = 0, space = 0, shutdowns = 0;
  void dataAvailable(rdr::MemIoStream&) override { data++; }
  void spaceAvailable(rdr::MemIoStream&) override { space++; }
  int bufferedBytes() override { return 0; }
  // Answers false so that the test can tell that shutdown() returns the callback's answer rather
  // than its own true.
  bool shutdown(rdr::MemIoStream&) override {
    shutdowns++;
    return false;
  }
};

// Repeats every 53 bytes, a period that does not divide the buffer sizes used here, so bytes read
// from the wrong offset or buffer show up in the comparison.
std::string pattern(int n) {
  std::string s;
  for (int i = 0; i < n; i++) s += char('A' + i % 53);
  return s;
}

// readBytes may return a pointer into the stream's own buffer rather than filling buf, so the
// result is built from the returned pointer.
std::string readN(rdr::InStream& in, int n) {
  std::string buf(size_t(n), '\0');
  const uint8_t* p = in.readBytes(&buf[0], n);
  return std::string(reinterpret_cast<const char*>(p), size_t(n));
}

// With maxSize 4096 and bufSize 2048, maxBufs is 4096/2048 + 1 = 3, and an empty queue has 3 *
// 2048 = 6144 bytes of room.
TEST(MemIoStream, BoundedQueueThrowsWhenFullAndFreesSpaceAtCheckpoint) {
  Recorder rec;
  rdr::MemIoStream s(&rec, 4096, 2048);
  EXPECT_EQ(3, s.maxBuffers());
  EXPECT_EQ(6144, s.spaceAvailable());
  std::string data = pattern(6144);
  s.writeBytes(data.data(), 6144);
  EXPECT_EQ(0, s.spaceAvailable());
  // The three buffers are full and writerIdx is 2 = maxBufs - 1, so this overrun publishes the
  // data, calls dataAvailable and then throws.
  try {
    s.writeU8(1);
    FAIL() << "wrote past the last buffer";
  } catch (const rdr::OutStreamFull& e) {
    EXPECT_STREQ("MemIoStream: maxBufs exceeded", e.str());
  }
  EXPECT_EQ(1, rec.data) << "the reader is told before the writer fails";

  EXPECT_EQ(data.substr(0, 3000), readN(s, 3000));
  EXPECT_EQ(0, rec.space);
  // The 3000 bytes read reach into the second buffer, so readerIdx is 1: the first buffer is
  // freed, the stopped writer gets spaceAvailable, and the room becomes 0 + (3 - 1 - 1) * 2048.
  s.setCheckpoint();  // the first buffer goes back
  EXPECT_EQ(1, rec.space);
  EXPECT_EQ(2048, s.spaceAvailable());
  s.writeBytes("tail", 4);
  s.flush();
  EXPECT_EQ(data.substr(3000) + "tail", readN(s, 3148));
  EXPECT_EQ(6148, s.pos());
  EXPECT_EQ(6148, s.length());

  // The queue is empty, so the maxBufs check is passed and the item-size check throws.
  rdr::MemIoStream fresh(nullptr, -1, 2048);
  try {
    fresh.overrun(2049, 1);
    FAIL() << "item larger than a buffer";
  } catch (const plat::Exception& e) {
    EXPECT_STREQ("MemIoStream: item exceeds buffer size", e.str());
  }
}

TEST(MemIoStream, ReaderSeesOnlyFlushedDataAndRewinds) {
  Recorder rec;
  rdr::MemIoStream s(&rec, -1, 16);
  s.setCheckpoint();
  // With no data and the stream not closed, the input overrun returns false instead of throwing.
  EXPECT_FALSE(s.check(false, 1));
  s.writeU32(0x11223344);
  EXPECT_FALSE(s.check(false, 1)) << "not flushed yet";
  s.flush();
  EXPECT_EQ(1, rec.data);
  EXPECT_EQ(1, rec.space);
  for (int i = 0; i < 10; i++) s.writeU32(uint32_t(i));  // integers straddle buffers
  s.flush();
  EXPECT_EQ(0x11223344u, s.readU32());
  for (int i = 0; i < 5; i++) EXPECT_EQ(uint32_t(i), s.readU32());
  // The expectation below shows that the failed skip leaves the reader back at the checkpoint at
  // 0.
  EXPECT_THROW(s.skip(100), rdr::BlockException);
  EXPECT_EQ(0, s.pos()) << "rewound to the checkpoint";
  EXPECT_EQ(0x11223344u, s.readU32());
  for (int i = 0; i < 10; i++) EXPECT_EQ(uint32_t(i), s.readU32());
}

TEST(MemIoStream, CloseErrorAndShutdown) {
  Recorder rec;
  rdr::MemIoStream s(&rec);
  s.writeBytes("ab", 2);
  EXPECT_FALSE(s.shutdown()) << "the callback's answer";
  EXPECT_EQ(1, rec.shutdowns);
  EXPECT_TRUE(s.isClosedForWriting());
  try {
    // 5000 bytes exceed the 2046 left in the current buffer, so the write must reach overrun,
    // where the closed flag throws; a short write would still fit in the buffer.
    s.writeBytes(pattern(5000).data(), 5000);
    FAIL() << "write after shutdown";
  } catch (const rdr::PipeException& e) {
    EXPECT_STREQ("Stream closed for writing", e.str());
  }
  EXPECT_EQ("ab", readN(s, 2));
  try {
    // The reader is in the writer's buffer with nothing left, so noData throws EndOfStream because
    // the stream is closed.
    s.readU8();
    FAIL() << "read past a closed pipe";
  } catch (const rdr::EndOfStream& e) {
    EXPECT_STREQ("End of in-memory IO stream", e.str());
  }

  // Without a callback, setError only stores the error; noData throws a copy once the flushed byte
  // has been read.
  rdr::MemIoStream failing;
  failing.writeU8(7);
  failing.flush();
  failing.setError(plat::SystemException("recv", ECONNRESET));
  EXPECT_EQ(7, failing.readU8()) << "data first";
  try {
    failing.readU8();
    FAIL() << "stored error not thrown";
  } catch (const plat::Exception& e) {
    EXPECT_STREQ("System-104", e.typeName());
  }
}

TEST(MemIoStream, SerializingKeepsUnreadDataAndCheckpoint) {
  rdr::MemIoStream s(nullptr, 100000, 32);
  std::string data;
  for (int i = 0; i < 40; i++) {
    s.writeU32(uint32_t(i) * 7919);  // leaves unused room at buffer ends
    s.writeU8(uint8_t(i));
    data += std::string{char(0), char(0), char(((i * 7919) >> 8) & 0xff), char((i * 7919) & 0xff), char(i)};
    // Overwrites the second byte with bits 16 to 23; the first stays zero, as 39 * 7919 is below
    // 2^24, giving the big-endian form of writeU32.
    data[data.size() - 4] = char(((i * 7919) >> 16) & 0xff);
  }
  s.flush();
  s.writeBytes("unflushed", 9);
  s.skip(37);
  // The checkpoint at 37 lies in the second buffer, which starts at 30 after six 5-byte items, so
  // the first buffer is freed and headPos becomes 30.
  s.setCheckpoint();
  s.skip(50);  // read beyond the checkpoint, not yet committed

  rdr::MemOutStream saved;
  s.serialize(saved);
  rdr::MemIoStream copy(nullptr, -1, 32);
  rdr::MemInStream in(saved.data(), saved.length());
  // The restored checkpoint offset is 37 - 30 = 7 and headPos is 37 - 7 = 30, so the copy's pos is
  // 87 again.
  copy.deserialize(in);
  EXPECT_EQ(saved.length(), in.pos());

  EXPECT_EQ(s.pos(), copy.pos());
  EXPECT_EQ(s.length(), copy.length());
  EXPECT_EQ(s.maxBuffers(), copy.maxBuffers());
  EXPECT_EQ(data.substr(87), readN(copy, int(data.size()) - 87));
  copy.rewind();
  EXPECT_EQ(37, copy.pos());
  EXPECT_EQ(data.substr(37), readN(copy, int(data.size()) - 37));
  // The reader and writer are in different buffers, so restoring already published "unflushed";
  // this flush adds nothing readable.
  copy.flush();
  EXPECT_EQ("unflushed", readN(copy, 9));

  // A damaged form is refused.
  std::string bad(reinterpret_cast<const char*>(saved.data()), size_t(saved.length()));
  // Sets the low byte of the big-endian writer ptr to 127, above the writer end of 32, so
  // writerPtr > writerEnd is refused.
  bad[bad.size() - 5] = 0x7f;  // writer ptr far past the buffer
  rdr::MemInStream badIn(bad.data(), int(bad.size()));
  rdr::MemIoStream other(nullptr, -1, 32);
  EXPECT_THROW(other.deserialize(badIn), plat::Exception);
}

// A saved state, field by field, with every buffer filled with 'x'.
struct SavedState {
  uint32_t maxBufs, readerIdx, writerIdx, buffers;
  uint32_t readerPtr, readerEnd, checkpoint, checkpointPos, writerPtr, writerEnd;
  const char* what;
};

// Writes the same field order as serialize, with closedForWriting 0 and the rewindable flag 1.
std::string encode(const SavedState& st, int bufSize) {
  rdr::MemOutStream out;
  out.writeU32(st.maxBufs);
  out.writeU32(st.readerIdx);
  out.writeU32(st.writerIdx);
  out.writeU8(0);
  out.writeU32(st.buffers);
  for (uint32_t i = 0; i < st.buffers; i++) out.writeBytes(std::string(size_t(bufSize), 'x').data(), bufSize);
  out.writeU32(st.readerPtr);
  out.writeU32(st.readerEnd);
  out.writeU32(st.checkpoint);
  out.writeU32(st.checkpointPos);
  out.writeU8(1);
  out.writeU32(st.writerPtr);
  out.writeU32(st.writerEnd);
  return std::string(reinterpret_cast<const char*>(out.data()), size_t(out.length()));
}

TEST(MemIoStream, StatesThatDoNotFitTheirBuffersAreRefused) {
  // Each row breaks one check, for example: reader end 2 in a full buffer of 4 that is not the
  // writer's, reader ptr 1 before checkpoint 2, or 6 buffers against a maximum of 5.
  const SavedState bad[] = {
      {4, 0, 0, 2, 1, 2, 0, 0, 1, 4, "writer in a buffer before the last"},
      {4, 1, 0, 2, 1, 2, 0, 0, 1, 4, "reader after the writer"},
      {0x80000000u, 0, 0, 0, 0, 0, 0, 0, 0, 0, "a buffer count that is no int"},
      {4, 0, 1, 2, 1, 2, 0, 0, 1, 4, "reader's full buffer ending early"},
      {4, 0, 0, 1, 3, 2, 0, 0, 2, 4, "reader past its end"},
      {4, 0, 0, 1, 1, 3, 0, 0, 2, 4, "reader's end past the written bytes"},
      {4, 0, 0, 1, 1, 1, 2, 2, 1, 4, "checkpoint after the reader"},
      {4, 0, 0, 1, 1, 1, 0, 0, 1, 5, "writer's end past the buffer"},
      {5, 0, 0, 6, 1, 1, 0, 0, 1, 4, "more buffers than allowed"},
      {4, 0, 0, 0, 0, 0, 3, 9, 0, 0, "a checkpoint offset without buffers"},
      {4, 2, 2, 0, 0, 0, 0, 0, 0, 0, "buffer indexes without buffers"},
  };
  for (const SavedState& st : bad) {
    // With bufSize 1 the limit INT_MAX / 1 + 2 passes INT_MAX and is cut to it, so this row tests
    // that cut; 0x80000000 is just above it.
    int bufSize = st.maxBufs == 0x80000000u ? 1 : 4;
    std::string bytes = encode(st, bufSize);
    rdr::MemInStream in(bytes.data(), int(bytes.size()));
    rdr::MemIoStream s(nullptr, -1, bufSize);
    try {
      s.deserialize(in);
      ADD_FAILURE() << "accepted: " << st.what;
    } catch (const plat::Exception& e) {
      EXPECT_STREQ("MemIoStream: bad serialized state", e.str()) << st.what;
    }
  }
}

TEST(MemIoStream, RestoredStateIsUsableAndItsPositionsWrap) {
  // Two buffers of 4, reader at 1 in the first, writer at 2 in the second;
  // the checkpoint position lies just below 2^31.
  SavedState st = {4, 0, 1, 2, 1, 4, 0, 0x7ffffffe, 2, 4, "near the top"};
  std::string bytes = encode(st, 4);
  rdr::MemInStream in(bytes.data(), int(bytes.size()));
  rdr::MemIoStream s(nullptr, -1, 4);
  s.deserialize(in);
  // headPos is 0x7ffffffe - 0, so pos is headPos + 1 and length is headPos + 4 + 2 = 0x80000004,
  // seen as a negative int.
  EXPECT_EQ(int32_t(0x7fffffffu), s.pos());
  EXPECT_EQ(int32_t(0x80000004u), s.length());
  s.writeBytes("abcdefghij", 10);
  s.flush();
  // Three 'x' bytes remain in the first buffer and two in the writer's, which the restore
  // published up to its writer ptr.
  EXPECT_EQ("xxxxx", readN(s, 5));
  EXPECT_EQ("abcdefghij", readN(s, 10));
  s.setCheckpoint();
  // 0x7fffffff + 5 + 10 = 0x8000000e, wrapped into the int range.
  EXPECT_EQ(int32_t(0x8000000eu), s.pos());
  EXPECT_EQ(s.length(), s.pos());

  rdr::MemOutStream saved;
  s.serialize(saved);
  rdr::MemInStream back(saved.data(), saved.length());
  rdr::MemIoStream copy(nullptr, -1, 4);
  copy.deserialize(back);
  EXPECT_EQ(s.pos(), copy.pos());
  EXPECT_EQ(s.length(), copy.length());
}

TEST(MemIoStream, MaximumNearTwoGibibytesInOneByteBuffersStaysAnInt) {
  rdr::MemIoStream s(nullptr, 0x7fffffff, 1);
  // ceiling(0x7fffffff / 1) + 1 is 2^31, computed in 64 bits and cut to INT_MAX.
  EXPECT_EQ(0x7fffffff, s.maxBuffers());
  EXPECT_EQ(0x7fffffff, s.spaceAvailable());
}

TEST(MemIoStream, PipeCarriesMoreThanTwoGibibytes) {
  // Each round reads back what it wrote and checkpoints, freeing the buffer before the reader, so
  // the queue stays far below its 1 MiB / 64 KiB + 1 = 17 buffers.
  rdr::MemIoStream s(nullptr, 1 << 20, 1 << 16);
  std::string chunk(size_t(1) << 16, 'p');
  std::string got(chunk.size(), '\0');
  const uint64_t total = (uint64_t(1) << 31) + (uint64_t(1) << 20);
  for (uint64_t done = 0; done < total; done += chunk.size()) {
    s.writeBytes(chunk.data(), int(chunk.size()));
    s.flush();
    s.readBytes(&got[0], int(got.size()));
    s.setCheckpoint();
  }
  // 2^31 + 2^20 bytes wrap to 0x80100000 in the 32-bit counters, which pos and length report as
  // the same negative int.
  EXPECT_EQ(int32_t(uint32_t(total)), s.pos());
  EXPECT_EQ(s.length(), s.pos());
  s.writeU8(7);
  s.flush();
  EXPECT_EQ(7, s.readU8());
}

}  // namespace
