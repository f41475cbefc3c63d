#include "tqcore/base/io/ByteSet.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using Marks = io::ByteSet<true, '@', '?', '#'>;
using Blanks = io::ByteSet<false, ' ', '<'>;

// The first byte of Set in text[from, end), a byte at a time.
template <typename Set>
size_t firstByHand(const std::string& text, size_t from, size_t end) {
  while (from < end && !Set::holds(text[from])) from++;
  return from;
}

TEST(ByteSet, HoldsItsValuesAndWithControlsTheControlBytes) {
  EXPECT_TRUE(Marks::holds('@'));
  EXPECT_TRUE(Marks::holds('#'));
  EXPECT_TRUE(Marks::holds('\0'));
  EXPECT_TRUE(Marks::holds('\x1f'));
  EXPECT_TRUE(Marks::holds('\x7f'));
  EXPECT_FALSE(Marks::holds(' '));
  EXPECT_FALSE(Marks::holds('\x80'));
  EXPECT_FALSE(Marks::holds('a'));
  EXPECT_TRUE(Blanks::holds(' '));
  EXPECT_FALSE(Blanks::holds('\n'));
  EXPECT_FALSE(Blanks::holds('\0'));
}

// Every range of texts with a byte of the set at each place, before, in
// and after a whole block, in the last bytes and in texts shorter than a
// block: the first found is the first there is, and nothing past the
// range's end is taken.
TEST(ByteSet, FindsTheFirstByteOfTheSetInAnyRange) {
  const char hits[] = {'@', '?', '#', '\n', '\x7f', '\0'};
  for (size_t size : {0, 1, 5, 15, 16, 17, 31, 32, 33, 47, 70}) {
    for (size_t place = 0; place <= size; place++) {
      for (char hit : hits) {
        std::string text(size, 'a');
        for (size_t i = 0; i < size; i++) text[i] = char('a' + (i * 7) % 26) | char(0x80 * (i % 3 == 0));
        if (place < size) text[place] = hit;
        for (size_t from = 0; from <= size; from++) {
          for (size_t end : {from, (from + size) / 2, size}) {
            if (end < from) continue;
            ASSERT_EQ(io::findFirstOf<Marks>(text.data(), from, end), (firstByHand<Marks>(text, from, end)))
                << "size " << size << " hit at " << place << " in [" << from << ", " << end << ")";
          }
        }
      }
    }
  }
}

TEST(ByteSet, ASetWithoutControlsPassesThem) {
  std::string text = std::string(20, '\n') + "x<" + std::string(20, '\0') + " ";
  EXPECT_EQ(io::findFirstOf<Blanks>(text.data(), 0, text.size()), 21u);
  EXPECT_EQ(io::findFirstOf<Blanks>(text.data(), 22, text.size()), text.size() - 1);
  EXPECT_EQ(io::findFirstOf<Blanks>(text.data(), 22, text.size() - 1), text.size() - 1);
}

}  // namespace
