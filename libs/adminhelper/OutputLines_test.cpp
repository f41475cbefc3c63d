// A command's output joined into lines: every case fed in pieces of every
// size, which must not change the lines, with a small bound for the long
// lines and the real bound for one output of a megabyte.
#include "libs/adminhelper/OutputLines.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using tqSetup::OutputLines;

struct Collect : OutputLines::Sink {
  void line(const char* bytes, size_t length) override { lines.emplace_back(bytes, length); }
  std::vector<std::string> lines;
};

// The lines of output added in pieces of pieceSize, then finished; the
// most bytes held on the way in *held.
std::vector<std::string> linesOf(const std::string& output, size_t pieceSize, size_t bound,
                                 size_t* held = nullptr) {
  OutputLines lines(bound);
  Collect got;
  size_t most = 0;
  for (size_t at = 0; at < output.size(); at += pieceSize) {
    lines.add(output.data() + at, std::min(pieceSize, output.size() - at), got);
    most = std::max(most, lines.held());
  }
  lines.finish(got);
  if (held) *held = most;
  return got.lines;
}

std::string skipped(size_t n) {
  return "(" + std::to_string(n) + " more bytes of this line not logged)";
}

TEST(OutputLines, LinesAreTheSameInPiecesOfAnySize) {
  const std::string nul(1, '\0');
  struct Case {
    const char* what;
    std::string output;
    std::vector<std::string> lines;
  };
  // Bound 10.
  const Case cases[] = {
      {"newline", "one\ntwo\n", {"one", "two"}},
      {"last line without its end", "one\ntwo", {"one", "two"}},
      {"carriage returns and CRLF, no empty lines", "\r\n10%\r20%\r\n\n\rdone\r\n", {"10%", "20%", "done"}},
      {"a NUL is a byte like any other", "a" + nul + "b\n" + nul, {"a" + nul + "b", nul}},
      {"exactly the bound", "0123456789\nx", {"0123456789", "x"}},
      {"the bound without its end", "0123456789", {"0123456789"}},
      {"beyond the bound: the head up to the last blank", "ab cd efgh ijkl\nnext",
       {"ab cd", skipped(10), "next"}},
      {"the word across the bound goes with the rest", "ab\tcdefgh12345 x\n", {"ab", skipped(14)}},
      {"no blank within the bound: all counted", "abcdefghijk lm\nnext", {skipped(14), "next"}},
      {"a blank first: nothing of the head", " abcdefghijk\n", {skipped(12)}},
      {"a long last line without its end", "one\nabc defghijklmnop", {"one", "abc", skipped(14)}},
      {"a long line ended by CR", "abcd efghijkl\rx\n", {"abcd", skipped(9), "x"}},
  };
  for (const Case& c : cases) {
    for (size_t piece = 1; piece <= c.output.size(); piece++) {
      size_t held = 0;
      EXPECT_EQ(c.lines, linesOf(c.output, piece, 10, &held)) << c.what << ", pieces of " << piece;
      EXPECT_LE(held, 10u) << c.what;
    }
  }
}

// A megabyte without a line end holds no more than the bound, and its
// head stops before the word across the bound; the lines after it come
// whole.
TEST(OutputLines, AMegabyteLineHoldsAtMostTheBound) {
  std::string head;
  while (head.size() < OutputLines::DefaultBound - 8) head += " word";
  std::string line = head + " across" + std::string(1 << 20, 'x');
  for (size_t piece : {size_t(4096), size_t(4093)}) {
    size_t held = 0;
    std::vector<std::string> lines = linesOf(line + "\nafter\n", piece, OutputLines::DefaultBound, &held);
    EXPECT_EQ((std::vector<std::string>{head, skipped(line.size() - head.size()), "after"}), lines);
    EXPECT_LE(held, OutputLines::DefaultBound);
  }
}

TEST(OutputLines, ClearDropsTheLineUnderWay) {
  OutputLines lines(10);
  Collect got;
  lines.add("one\ntw", 6, got);
  lines.clear();
  lines.add("o\n", 2, got);
  lines.add("abcdefghijkl", 12, got);
  lines.clear();
  lines.finish(got);
  EXPECT_EQ((std::vector<std::string>{"one", "o"}), got.lines);
}

}  // namespace
