#include "tqcore/base/io/TextOut.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Pieces of every length from 0 to 40 (each copy path and the lengths
// between them), onto strings that start empty, with a short text, and
// with room reserved ahead: the string holds exactly what was appended,
// in order, however often it grew.
TEST(TextOut, HoldsEveryPieceInOrderAcrossGrowth) {
  std::string source;
  for (int i = 0; i < 64; i++) source += char('a' + i % 26);
  for (size_t reserve : {size_t(0), size_t(7), size_t(100), size_t(4096)}) {
    for (const char* start : {"", "head:"}) {
      std::string out = start, expected = start;
      out.reserve(reserve);
      {
        io::TextOut text(out);
        for (size_t round = 0; round < 3; round++) {
          for (size_t n = 0; n <= 40; n++) {
            text.append(source.data() + n % 7, n);
            expected.append(source.data() + n % 7, n);
            text.append(char('0' + n % 10));
            expected += char('0' + n % 10);
          }
          ASSERT_EQ(text.size(), expected.size());
        }
      }
      EXPECT_EQ(out, expected) << "reserve " << reserve << ", start \"" << start << "\"";
    }
  }
}

// The string grows as appending to it would: a long piece onto a full
// string, then a short one, doubles its capacity once, not twice.
TEST(TextOut, GrowsNoMoreThanAppendingWould) {
  std::string out;
  out.reserve(64);
  const size_t reserved = out.capacity();
  std::string expected;
  {
    io::TextOut text(out);
    for (size_t i = 0; i < reserved; i++) text.append('a');
    text.append("a piece of twenty b.", 20);
    text.append('!');
  }
  expected = std::string(reserved, 'a') + "a piece of twenty b.!";
  EXPECT_EQ(out, expected);
  EXPECT_LE(out.capacity(), 2 * reserved + 32) << "grew to " << out.capacity() << " for " << out.size();
}

TEST(TextOut, APieceIsRewrittenInPlaceAndFinishCutsTheRoomAhead) {
  std::string out = "x=";
  io::TextOut text(out);
  size_t at = text.size();
  text.append("a/b?c", 5);
  text.written()[at + 1] = '_';
  text.written()[at + 3] = '_';
  text.append(" end", 4);
  text.finish();
  EXPECT_EQ(out, "x=a_b_c end");
  // Writing on after finish() appends after what was written.
  text.append('!');
  text.finish();
  EXPECT_EQ(out, "x=a_b_c end!");
}

}  // namespace
