#include "tqcore/base/rdr/OutStream.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "tqcore/base/rdr/MemOutStream.h"
#include "tqcore/base/rdr/NullOutStream.h"

namespace {

std::string bytesOf(rdr::MemOutStream& m) {
  return std::string(reinterpret_cast<const char*>(m.data()), size_t(m.length()));
}

TEST(OutStream, BigEndianIntegersAndStrings) {
  rdr::MemOutStream out(3);  // tiny: every write grows the buffer
  out.writeU8(0x01);
  out.writeU16(0x0203);
  out.writeU32(0x04050607);
  out.writeString(nullptr);
  out.writeShortString("hi");
  EXPECT_EQ(std::string("\x01\x02\x03\x04\x05\x06\x07\0\0\0\0\x02hi", 14), bytesOf(out));
  EXPECT_EQ(out.underlying(), &out);
  EXPECT_EQ(0, out.bufferedBytes());
  EXPECT_DEATH(out.setPtr(out.getPtr() - 1), "p >= ptr && p <= end");
}

TEST(MemOutStream, GrowthAndBounds) {
  rdr::MemOutStream grow(-1, 0);
  EXPECT_EQ(256, grow.bufferSize());
  std::string data(300, 'd');
  grow.writeBytes(data.data(), 300);
  EXPECT_EQ(512, grow.bufferSize());
  EXPECT_EQ(2147483647, grow.spaceAvailable());

  rdr::MemOutStream bounded(-1, 100);
  try {
    bounded.writeBytes(data.data(), 101);
    FAIL() << "wrote past the maximum";
  } catch (const rdr::OutStreamFull& e) {
    EXPECT_STREQ("OutStream full", e.str());
    EXPECT_STREQ("OutStreamFull", e.typeName());
  }
  EXPECT_EQ(0, bounded.length());
  bounded.writeBytes(data.data(), 98);
  EXPECT_EQ(2, bounded.spaceAvailable());
  // Only the items that fit now are promised: two of five.
  EXPECT_EQ(2, bounded.overrun(1, 5));
  EXPECT_EQ(2, int(bounded.getEnd() - bounded.getPtr()));
  bounded.writeBytes(data.data(), 2);
  EXPECT_THROW(bounded.writeU8(0), rdr::OutStreamFull);

  rdr::MemOutStream small(8, 20);
  small.writeBytes("0123456789", 10);
  EXPECT_EQ(2, small.overrun(4, 10)) << "the buffer is cut at the maximum: 10 bytes left";

  // reserve grows to exactly the size asked (no doubling), keeps the bytes,
  // never shrinks and stops at the maximum.
  rdr::MemOutStream reserved(-1, 5000);
  reserved.writeBytes("kept", 4);
  reserved.reserve(3000);
  EXPECT_EQ(3000, reserved.bufferSize());
  EXPECT_EQ(2996, int(reserved.getEnd() - reserved.getPtr()));
  reserved.reserve(100);
  EXPECT_EQ(3000, reserved.bufferSize());
  reserved.reserve(9000);
  EXPECT_EQ(5000, reserved.bufferSize());
  EXPECT_EQ("kept", bytesOf(reserved));
}

// The system's transparent huge-page size, 0 when they are off or unknown.
size_t hugePageSize() {
  std::ifstream enabled("/sys/kernel/mm/transparent_hugepage/enabled");
  std::string mode;
  if (!std::getline(enabled, mode) || mode.find("[never]") != std::string::npos) return 0;
  std::ifstream sizeFile("/sys/kernel/mm/transparent_hugepage/hpage_pmd_size");
  size_t size = 0;
  return sizeFile >> size ? size : 0;
}

// The mapping that holds p, from /proc/self/smaps: its range and whether
// it is advised to take huge pages ("hg" among its VmFlags).
struct Mapping {
  uintptr_t from = 0, to = 0;
  bool hugeAdvised = false;
};

Mapping mappingOf(const void* p) {
  std::ifstream smaps("/proc/self/smaps");
  std::string line;
  Mapping found;
  bool inside = false;
  while (std::getline(smaps, line)) {
    unsigned long from, to;
    char dash;
    std::istringstream head(line);
    if (line.compare(0, 8, "VmFlags:") == 0) {
      if (inside) found.hugeAdvised = (line + " ").find(" hg ") != std::string::npos;
    } else if (head >> std::hex >> from >> dash >> to && dash == '-') {
      inside = uintptr_t(p) >= from && uintptr_t(p) < to;
      if (inside) found.from = from, found.to = to;
    }
  }
  return found;
}

// A large reserved block (a declared body's) starts on a huge-page
// boundary and its mapping is advised for huge pages over all of it, so
// that its first filling takes whole huge pages; the bytes written before
// are kept, the maximum still ends the window, and the block grows and
// moves into an MBuf (which frees it) as any other.
TEST(MemOutStream, LargeReservedBlockIsAlignedAndAdvisedForHugePages) {
  const int MiB = 1 << 20;
  struct Case {
    std::string before;
    int reserve, maxSize;
  } cases[] = {
      {"", 5 * MiB, 0},
      {"kept", 9 * MiB + 1, 0},
      {"cut", 100 * MiB, 7 * MiB + 3},
  };
  const size_t hugePage = hugePageSize();
  for (const Case& c : cases) {
    SCOPED_TRACE("reserve " + std::to_string(c.reserve) + " max " + std::to_string(c.maxSize));
    rdr::MemOutStream out(-1, c.maxSize);
    out.writeBytes(c.before.data(), int(c.before.size()));
    out.reserve(c.reserve);
    int wanted = c.maxSize > 0 && c.maxSize < c.reserve ? c.maxSize : c.reserve;
    ASSERT_GE(out.bufferSize(), wanted);
    EXPECT_EQ(out.getEnd() - out.data(), c.maxSize > 0 ? std::min(c.maxSize, out.bufferSize())
                                                       : out.bufferSize());
    EXPECT_EQ(c.before, bytesOf(out));
    if (hugePage > 0) {
      EXPECT_EQ(uintptr_t(out.data()) % hugePage, 0u) << "the block is not huge-page aligned";
      EXPECT_EQ(size_t(out.bufferSize()) % hugePage, 0u);
      Mapping m = mappingOf(out.data());
      EXPECT_TRUE(m.hugeAdvised) << "the block's mapping is not advised for huge pages";
      EXPECT_LE(uintptr_t(out.data()) + size_t(out.bufferSize()), m.to);
    }
    std::string fill(size_t(out.getEnd() - out.getPtr()), 'f');
    out.writeBytes(fill.data(), int(fill.size()));
    if (c.maxSize == 0) out.writeBytes("more", 4);
    plat::MBuf<unsigned char> buf;
    out.releaseInto(buf);
    std::string all(reinterpret_cast<const char*>(buf.data()), size_t(buf.length()));
    EXPECT_TRUE(all == c.before + fill + (c.maxSize == 0 ? "more" : "")) << "bytes lost";
  }
}

TEST(MemOutStream, ReleaseAndTermination) {
  rdr::MemOutStream out;
  out.writeBytes("abc", 3);
  out.ensureNulTerminated();
  EXPECT_EQ(std::string("abc\0", 4), bytesOf(out));
  out.ensureNulTerminated();
  EXPECT_EQ(4, out.length()) << "already ends in 0";

  rdr::MemOutStream full(-1, 3);
  full.writeBytes("xyz", 3);
  full.ensureNulTerminated();  // the maximum is lifted by one for it
  EXPECT_EQ(std::string("xyz\0", 4), bytesOf(full));

  plat::MBuf<unsigned char> secure(true);
  secure.assign(reinterpret_cast<const unsigned char*>("old"), 3);
  out.releaseInto(secure);
  EXPECT_EQ(4, secure.length());
  EXPECT_EQ(0, memcmp("abc", secure.data(), 4));
  EXPECT_EQ(0, out.length());

  // The block moves into the MBuf as it is, which stays secure; a secure
  // MBuf takes it with its spare room, so that no copy is left behind.
  rdr::MemOutStream roomy(64);
  roomy.writeBytes("two", 3);
  const uint8_t* roomyBlock = roomy.data();
  roomy.releaseInto(secure);
  EXPECT_EQ(roomyBlock, secure.data());
  EXPECT_EQ(3, secure.length());
  rdr::MemOutStream exact(6);
  exact.writeBytes("sixsix", 6);
  const uint8_t* block = exact.data();
  exact.releaseInto(secure);
  EXPECT_EQ(block, secure.data());
  EXPECT_EQ(0, memcmp("sixsix", secure.data(), 6));
  EXPECT_EQ(6, secure.length());
  EXPECT_TRUE(secure.isSecure());
  EXPECT_EQ(0, exact.length());
  exact.writeBytes("more", 4);
  EXPECT_EQ("more", bytesOf(exact));

  out.writeBytes("text", 4);
  plat::DString d("old");
  out.releaseIntoDString(d);
  EXPECT_STREQ("text", d.str());
  out.writeBytes("again", 5);
  uint8_t* p = out.release();
  EXPECT_EQ(0, memcmp("again", p, 5));
  delete[] p;
  EXPECT_EQ(0, out.length());
}

TEST(NullOutStream, CountsAndDiscards) {
  rdr::NullOutStream out;
  std::string big(5000, 'n');
  out.writeBytes(big.data(), 5000);
  out.writeU32(1);
  out.writeString("four");
  out.flush();
  EXPECT_EQ(5000 + 4 + 8, out.length());
  EXPECT_EQ(2147483647, out.spaceAvailable());
}

TEST(MemOutStream, IntegerWritesAtTheTwoGibibyteCeilingThrowFull) {
  // Needs about 3 GiB of memory and some seconds: run with TQ_BIG_TESTS=1.
  if (!getenv("TQ_BIG_TESTS")) GTEST_SKIP() << "set TQ_BIG_TESTS=1 to run";
  rdr::MemOutStream out(1 << 30);
  std::string chunk(size_t(1) << 24, 'c');
  while (out.length() <= INT_MAX - int(chunk.size()))
    out.writeBytes(chunk.data(), int(chunk.size()));
  while (out.length() < INT_MAX - 1) out.writeU8(1);
  EXPECT_EQ(INT_MAX - 1, out.length());
  EXPECT_THROW(out.writeU32(5), rdr::OutStreamFull);
  EXPECT_THROW(out.writeU16(5), rdr::OutStreamFull);
  out.writeU8(2);
  EXPECT_EQ(INT_MAX, out.length());
  EXPECT_THROW(out.writeU8(3), rdr::OutStreamFull);
  EXPECT_THROW(out.writeBytes("x", 1), rdr::OutStreamFull);
  EXPECT_EQ(INT_MAX, out.length());
  EXPECT_EQ(2, out.data()[INT_MAX - 1]);
}

}  // namespace
