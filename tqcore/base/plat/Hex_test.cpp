/*
 * Tests hexadecimal encoding and decoding, and checks that a failed hexToBin leaves its output
 * unchanged. Also covers the digit helpers and how hexToBytes stops partway. The dump test
 * redirects descriptor 2 into a temporary file and compares the exact column layout.
 */
#include "tqcore/base/plat/Hex.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <unistd.h>

#include "tqcore/base/plat/AssertionFail.h"
#include "testsupport/TempDir.h"

namespace {

// The length is used explicitly so that a decoded 0x00 byte is kept in the string.
std::string asString(const plat::MBuf<unsigned char>& b) {
  return std::string(reinterpret_cast<const char*>(b.data()), size_t(b.length()));
}

TEST(Hex, EncodesAndDecodes) {
  const unsigned char bytes[] = {0x00, 0xAB, 0x7F, 0xFF};
  EXPECT_STREQ("00ab7fff", plat::binToHex(bytes, 4).str());
  EXPECT_STREQ("", plat::binToHex(bytes, 0).str());

  plat::MBuf<unsigned char> out;
  ASSERT_TRUE(plat::hexToBin("00aB7FfF", out));
  EXPECT_EQ(std::string("\x00\xAB\x7F\xFF", 4), asString(out));

  // "abc" and " 00" have an odd length, "0g" and "zz" contain non-digits, and the last entry is a
  // null pointer.
  const char* bads[] = {"abc", "0g", "zz", " 00", nullptr};
  for (const char* bad : bads) {
    // The output starts as "k" so each failure can be shown to leave it unchanged.
    plat::MBuf<unsigned char> keep(reinterpret_cast<const unsigned char*>("k"), 1);
    EXPECT_FALSE(plat::hexToBin(bad, keep)) << (bad ? bad : "(null)");
    EXPECT_EQ("k", asString(keep));
  }
}

TEST(Hex, DigitsAndAccumulation) {
  EXPECT_EQ('0', plat::hexDigit(0));
  EXPECT_EQ('f', plat::hexDigit(15));
  for (int bad : {-1, 16}) {
    try {
      plat::hexDigit(bad);
      ADD_FAILURE() << "no throw for " << bad;
    } catch (const plat::AssertionFail& e) {
      EXPECT_STREQ("i >= 0 && i <= 15", e.expression());
    }
  }
  unsigned v = 0;
  // "1aF" accumulates as 0x1, then 0x1a, then 0x1af. The failed 'g' afterwards leaves the value
  // unchanged.
  for (char c : std::string("1aF")) EXPECT_TRUE(plat::hexAccumulate(c, v));
  EXPECT_EQ(0x1AFu, v);
  EXPECT_FALSE(plat::hexAccumulate('g', v));
  EXPECT_EQ(0x1AFu, v);
}

TEST(Hex, HexToBytesStopsAtFirstNonDigit) {
  unsigned char bytes[3] = {0, 0, 0};
  // The third byte fails at 'X'. The first two bytes are already written and the third stays 0.
  EXPECT_FALSE(plat::hexToBytes("0102XXff", 3, bytes));
  EXPECT_EQ(1, bytes[0]);
  EXPECT_EQ(2, bytes[1]);
  EXPECT_EQ(0, bytes[2]);
  unsigned char two[2] = {9, 9};
  EXPECT_TRUE(plat::hexToBytes("a0b1c2", 2, two));  // only the first 2n digits
  EXPECT_EQ(0xA0, two[0]);
  EXPECT_EQ(0xB1, two[1]);
  unsigned char shortText[2] = {9, 9};
  // The first byte fails on the NUL that follows 'a'.
  EXPECT_FALSE(plat::hexToBytes("a", 2, shortText));  // the NUL is not a digit
}

// What hexDump writes to standard error.
std::string dumpToText(const plat::MBuf<unsigned char>& buffer, const char* first, const char* line) {
  testsupport::TempDir dir;
  std::string path = dir.file("dump");
  // Pending stderr output is flushed before descriptor 2 is swapped, so only hexDump's text lands
  // in the file.
  fflush(stderr);
  int saved = dup(2);
  FILE* f = fopen(path.c_str(), "w");
  dup2(fileno(f), 2);
  plat::hexDump(buffer, first, line);
  // hexDump has flushed its output, so descriptor 2 can be restored and the saved copy closed.
  dup2(saved, 2);
  close(saved);
  fclose(f);
  return testsupport::readFile(path);
}

TEST(Hex, DumpLinesUpItsColumns) {
  // 18 bytes make one full line and a second line of two bytes. 0x01 is not printable, so it
  // appears as '.'.
  std::string data = "0123456789abcdef\x01Z";
  plat::MBuf<unsigned char> buffer(reinterpret_cast<const unsigned char*>(data.data()), int(data.size()));
  std::string expected =
      "0000 30 31 32 33  34 35 36 37  38 39 61 62  63 64 65 66  0123456789abcdef\n"
      "0010 01 5a                                               .Z\n";
  // With null prefixes, each line starts with its offset: "0000 ", then "0010 ".
  EXPECT_EQ(expected, dumpToText(buffer, nullptr, nullptr));
  std::string prefixed =
      "> 30 31 32 33  34 35 36 37  38 39 61 62  63 64 65 66  0123456789abcdef\n"
      "  01 5a                                               .Z\n";
  // The first line takes the first prefix and every later line takes the other, in place of the
  // offsets.
  EXPECT_EQ(prefixed, dumpToText(buffer, "> ", "  "));
}

}  // namespace
