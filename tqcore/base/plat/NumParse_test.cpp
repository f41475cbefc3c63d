/*
 * Tests for the checked integer parsers. A table drives the four cursor forms through sign, range,
 * base and empty cases. Further tests check that errno survives a failed parse, and that the
 * whole-text and prefix forms throw BadNum with their default or caller-supplied messages.
 */
#include "tqcore/base/plat/NumParse.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <string>

#include "testsupport/Expect.h"
#include "tqcore/base/plat/Exception.h"

namespace {

TEST(NumParse, CursorFormsCheckRangeAndSign) {
  struct Case {
    const char* text;
    int base;
    bool intOk, uintOk, s64Ok, u64Ok;
    // Only strToInt's cursor movement is checked against used; the other forms are checked for
    // their answer alone.
    size_t used;  // characters the cursor moves over (all forms)
  } cases[] = {
      {"42 rest", 10, true, true, true, true, 2},
      {"-7", 10, true, false, true, false, 2},
      {"2147483647", 10, true, true, true, true, 10},
      {"2147483648", 10, false, true, true, true, 10},
      {"-2147483648", 10, true, false, true, false, 11},
      {"4294967296", 10, false, false, true, true, 10},
      {"9223372036854775808", 10, false, false, false, true, 19},
      {"18446744073709551616", 10, false, false, false, false, 20},
      {"ff", 16, true, true, true, true, 2},
      {"0x1F", 0, true, true, true, true, 4},
      {"x", 10, false, false, false, false, 0},
      {"", 10, false, false, false, false, 0},
  };
  for (const Case& c : cases) {
    const char* p;
    int i = -99;
    unsigned u = 99;
    int64_t s = -99;
    uint64_t w = 99;
    p = c.text;
    EXPECT_EQ(c.intOk, plat::strToInt(i, p, c.base)) << c.text;
    EXPECT_EQ(c.used, size_t(p - c.text)) << c.text;
    p = c.text;
    EXPECT_EQ(c.uintOk, plat::strToUInt(u, p, c.base)) << c.text;
    p = c.text;
    EXPECT_EQ(c.s64Ok, plat::strToS64(s, p, c.base)) << c.text;
    p = c.text;
    EXPECT_EQ(c.u64Ok, plat::strToU64(w, p, c.base)) << c.text;
    // On failure strToInt must not write its output, so the -99 sentinel must survive.
    if (!c.intOk) {
      EXPECT_EQ(-99, i) << "value untouched: " << c.text;
    }
  }
  const char* p = "-2147483648";
  int v = 0;
  ASSERT_TRUE(plat::strToInt(v, p, 10));
  EXPECT_EQ(INT32_MIN, v);
  p = "18446744073709551615";
  uint64_t w = 0;
  ASSERT_TRUE(plat::strToU64(w, p, 10));
  EXPECT_EQ(UINT64_MAX, w);
}

TEST(NumParse, ErrnoIsPreserved) {
  // EINTR is planted first; the overflow sets ERANGE inside the call, and that must not leak out.
  errno = EINTR;
  const char* p = "99999999999999999999999";
  int64_t v;
  EXPECT_FALSE(plat::strToS64(v, p, 10));
  EXPECT_EQ(EINTR, errno);
  EXPECT_THROW(plat::parseInt("x", 10), plat::BadNum);
  EXPECT_EQ(EINTR, errno);
}

TEST(NumParse, WholeTextFormsThrowBadNumWithTheirTexts) {
  EXPECT_EQ(100, plat::parseInt("100", 10, nullptr, 0, 100));
  EXPECT_EQ(0u, plat::parseUInt("0", 10, nullptr, 0, 5));
  EXPECT_EQ(-5, plat::parseInt("-5", 10));
  EXPECT_EQ(INT64_MIN, plat::parseS64("-9223372036854775808", 10));
  // Twelve hex f digits give a 48-bit value, well inside U64.
  EXPECT_EQ(0xFFFFFFFFFFFFull, plat::parseU64("ffffffffffff", 16));

  struct Case {
    std::function<void()> f;
    const char* message;
  } cases[] = {
      {[] { plat::parseInt("12x", 10, nullptr, 0, 100); }, "Failed to parse integer"},
      {[] { plat::parseInt("101", 10, nullptr, 0, 100); }, "Failed to parse integer"},
      {[] { plat::parseInt("-1", 10, "Bad port", 0, 100); }, "Bad port"},
      {[] { plat::parseInt(nullptr, 10); }, "Failed to parse integer"},
      {[] { plat::parseInt("", 10); }, "Failed to parse integer"},
      {[] { plat::parseUInt("-1", 10); }, "Failed to parse integer"},
      {[] { plat::parseUInt("7", 10, "Too big", 0, 6); }, "Too big"},
      {[] { plat::parseS64("9223372036854775808", 10); }, "Failed to parse S64 integer"},
      {[] { plat::parseS64("1 ", 10); }, "Failed to parse S64 integer"},
      {[] { plat::parseU64("-1", 10); }, "Failed to parse U64 integer"},
      {[] { const char* p = "z"; plat::parseIntPrefix(p, 10); }, "Failed to parse integer"},
      {[] { const char* p = "-3"; plat::parseUIntPrefix(p, 10); }, "Failed to parse integer"},
      {[] { const char* p = ""; plat::parseS64Prefix(p, 10); }, "Failed to parse S64 integer"},
      {[] { const char* p = "-"; plat::parseU64Prefix(p, 10); }, "Failed to parse U64 integer"},
  };
  // Each lambda must throw BadNum, and its text must equal the case's expected message.
  for (const Case& c : cases) EXPECT_EQ(c.message, testsupport::thrownText<plat::BadNum>(c.f));

  const char* p = "12,34";
  EXPECT_EQ(12, plat::parseIntPrefix(p, 10));
  // The prefix form stops at the first unused character and leaves the cursor there.
  EXPECT_STREQ(",34", p);
}

}  // namespace
