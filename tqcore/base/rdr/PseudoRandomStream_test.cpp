/*
 * Checks the stream against a local PCG32 reference: the exact bytes for fixed streams, the same
 * bytes in a forked child process, different bytes for another seed or for per-object streams,
 * read helpers that agree with single-byte draws, and the 8-byte limit on one request.
 */
#include "tqcore/base/rdr/PseudoRandomStream.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <string>

namespace {

std::string draw(rdr::InStream& in, int n) {
  std::string s;
  for (int i = 0; i < n; i++) s += char(in.readU8());
  return s;
}

// PCG32 by its published definition, for one generator.
uint32_t pcgStep(uint64_t& state, uint64_t inc) {
  uint64_t old = state;
  state = old * 6364136223846793005ULL + (inc | 1);
  uint32_t x = uint32_t(((old >> 18) ^ old) >> 27);
  uint32_t rot = uint32_t(old >> 59);
  return (x >> rot) | (x << ((32u - rot) & 31u));
}

TEST(PseudoRandomStream, FixedStreamsFollowTheTwoGenerators) {
  const uint64_t seed = 0x1234567890abcdefULL;
  // Seeds each reference generator the way the constructor does: step from 0, add the seed, step
  // again. Increments 1 and 3 are the fixed streams.
  uint64_t s1 = 0, s2 = 0;
  pcgStep(s1, 1);
  s1 += seed;
  pcgStep(s1, 1);
  pcgStep(s2, 3);
  s2 += seed;
  pcgStep(s2, 3);
  std::string expected;
  // Four refills of 8 bytes each, generator 0's word first, give the 32 bytes expected.
  for (int i = 0; i < 4; i++) {
    uint32_t a = pcgStep(s1, 1), b = pcgStep(s2, 3);
    for (uint32_t v : {a, b})
      for (int k = 0; k < 4; k++) expected += char(v >> (8 * k));  // least significant first
  }
  rdr::PseudoRandomStream prs(seed, true);
  EXPECT_EQ(expected, draw(prs, 32));
  EXPECT_EQ(32, prs.pos());
}

TEST(PseudoRandomStream, SameSeedSameBytesInAnotherProcess) {
  int fds[2];
  ASSERT_EQ(0, pipe(fds));
  // The child draws 100 bytes with seed 42 and sends them through the pipe, exiting with 0 only if
  // all 100 were written.
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    rdr::PseudoRandomStream child(42, true);
    std::string bytes = draw(child, 100);
    _exit(write(fds[1], bytes.data(), bytes.size()) == 100 ? 0 : 1);
  }
  close(fds[1]);
  std::string got;
  char b[128];
  ssize_t n;
  while ((n = read(fds[0], b, sizeof b)) > 0) got.append(b, size_t(n));
  close(fds[0]);
  int status;
  ASSERT_EQ(pid, waitpid(pid, &status, 0));
  EXPECT_EQ(0, status);
  rdr::PseudoRandomStream here(42, true);
  EXPECT_EQ(draw(here, 100), got);

  rdr::PseudoRandomStream otherSeed(43, true);
  rdr::PseudoRandomStream a(42, false), b2(42, false);
  rdr::PseudoRandomStream again(42, true);
  std::string ref = draw(again, 16);
  EXPECT_NE(ref, draw(otherSeed, 16));
  // The increments come from each object's own address, so two objects with one seed still give
  // different bytes.
  EXPECT_NE(draw(a, 16), draw(b2, 16)) << "object streams differ";
}

TEST(PseudoRandomStream, ReadHelpersTakePieces) {
  rdr::PseudoRandomStream prs(7, true);
  rdr::PseudoRandomStream twin(7, true);
  uint8_t buf[20];
  const uint8_t* p = prs.readBytes(buf, 20);
  EXPECT_EQ(draw(twin, 20), std::string(reinterpret_cast<const char*>(p), 20));
  prs.readU8();
  twin.readU8();
  // After 21 bytes, 3 are left in the buffer and the fourth comes from the next refill, and
  // readU32 puts the first byte in the high bits.
  uint32_t v = prs.readU32();  // straddles a refill
  std::string raw = draw(twin, 4);
  EXPECT_EQ(uint32_t(uint8_t(raw[0])) << 24 | uint32_t(uint8_t(raw[1])) << 16 |
                uint32_t(uint8_t(raw[2])) << 8 | uint8_t(raw[3]),
            v);
  int n = 1;
  try {
    // 9 is more than the 8-byte buffer holds, so overrun throws before it generates anything.
    prs.getItems(9, &n, true);
    FAIL() << "more than 8 bytes at once";
  } catch (const plat::Exception& e) {
    EXPECT_STREQ("InStream overrun: buffer size exceeded", e.str());
  }
  for (uint32_t bound : {1u, 2u, 3u, 1000u}) {
    for (int i = 0; i < 50; i++) EXPECT_LT(prs.readUniformU32(bound), bound);
  }
}

}  // namespace
