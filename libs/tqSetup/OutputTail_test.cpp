// The install page's output tail with small bounds: what it keeps of each
// shape of output, whatever the pieces it came in.
#include "libs/tqSetup/OutputTail.h"

#include <gtest/gtest.h>

#include <string>

#include "tqcore/base/loc/CountTexts.h"
#include "tqcore/base/loc/LocaleSetter.h"

namespace tqSetup {
namespace {

// The note line of dropped bytes in English ("11 bytes", "4.8 KB").
std::string note(size_t dropped) {
  return "(" + std::string(loc::roundedByteSizeText(dropped).str()) + " of earlier output not shown)\n";
}

// text added to a tail of bound in pieces of piece bytes.
std::string kept(const std::string& text, size_t bound, size_t piece) {
  OutputTail tail(bound);
  for (size_t at = 0; at < text.size(); at += piece)
    tail.add(text.data() + at, std::min(piece, text.size() - at));
  EXPECT_EQ(text.size(), tail.total());
  return tail.text();
}

TEST(OutputTail, KeepsTheLastBoundBytesFromALineStartOrAfterABlank) {
  loc::LocaleSetter english("en");
  const std::string nul(1, '\0');
  struct Case {
    const char* what;
    std::string output;
    std::string text;
  };
  // Bound 16.
  const Case cases[] = {
      {"none", "", ""},
      {"within the bound", "0123456789\nabcd" + nul, "0123456789\nabcd" + nul},
      {"a line start in the window", "first line\nsecond\nthird", note(11) + "second\nthird"},
      {"the window starts a line", "0123456789\nabcdefghijklmnop",
       note(11) + "abcdefghijklmnop"},
      {"\"\\r\" ends a line", "10%\r20%\r30%\r40%\r50%\r", note(4) + "20%\r30%\r40%\r50%\r"},
      {"a window that begins inside \"\\r\\n\"", std::string(7, 'x') + "\r\n12345678\r\nabcde",
       note(9) + "12345678\r\nabcde"},
      {"a NUL is kept", "head line\nab" + nul + "cd\nlast" + nul,
       note(10) + "ab" + nul + "cd\nlast" + nul},
      {"a line end only before the window", "a\n" + std::string(30, 'x'), note(32)},
      {"a line end last", std::string(30, 'x') + "\n", note(31)},
      {"one line: from after a blank", "aaaaaaaaaa bbbbbbbbbb cccc",
       note(11) + "bbbbbbbbbb cccc"},
      {"one line: a tab", "aaaaaaaaaa\tbbbbbbbbbb cccc", note(11) + "bbbbbbbbbb cccc"},
      {"one line: \"\\v\" and \"\\f\" end no word", "aaaaaaaaaa\vbbbbbbbbbb\fcc dd",
       note(25) + "dd"},
      {"one line, no blank", std::string(40, 'x'), note(40)},
      {"an address across the window's start", "go https://u:pw123456@h/p ok",
       note(26) + "ok"},
      {"an address across it, no blank after", "go https://u:pw123456@h/p?t=x",
       note(29)},
  };
  for (const Case& c : cases) {
    for (size_t piece : {size_t(1), size_t(3), size_t(17), size_t(64)}) {
      EXPECT_EQ(c.text, kept(c.output, 16, piece)) << c.what << ", pieces of " << piece;
    }
  }
}

// A long output in pieces of every size, the bound's and larger among
// them, keeps what the rule gives for the whole text at once.
TEST(OutputTail, LongOutputInAnyPiecesKeepsTheSameTail) {
  loc::LocaleSetter english("en");
  std::string output;
  for (int i = 0; output.size() < 5000; i++)
    output += "line " + std::to_string(i) + std::string(size_t(i % 23), i % 2 ? ' ' : 'w') +
              (i % 7 ? "\n" : "\r");
  const size_t bound = 100;
  size_t from = output.find_first_of("\n\r", output.size() - bound - 1) + 1;
  const std::string expected = note(from) + output.substr(from);
  for (size_t piece : {size_t(1), size_t(7), size_t(100), size_t(101), size_t(250), size_t(4096)})
    EXPECT_EQ(expected, kept(output, bound, piece)) << "pieces of " << piece;

  // Pieces of changing sizes, large ones between small ones.
  OutputTail tail(bound);
  size_t sizes[] = {3, 300, 1, 101, 57, 999, 2};
  for (size_t at = 0, i = 0; at < output.size(); i++) {
    size_t n = std::min(sizes[i % 7], output.size() - at);
    tail.add(output.data() + at, n);
    at += n;
  }
  EXPECT_EQ(expected, tail.text());
  // Cleared, it starts afresh.
  tail.clear();
  EXPECT_EQ(0u, tail.total());
  tail.add("new\n", 4);
  EXPECT_EQ("new\n", tail.text());

  // A bound larger than any output keeps the output whole.
  for (size_t huge : {SIZE_MAX, SIZE_MAX / 2}) {
    OutputTail all(huge);
    all.add(output.data(), output.size());
    EXPECT_TRUE(all.text() == output) << "bound " << huge << ": kept " << all.text().size() << " bytes";
  }
}

// The note gives what is not shown as people read a size, in the
// language's words and number format.
TEST(OutputTail, TheNoteGivesTheSizeInTheLanguage) {
  const std::string last = "the last line.\n";
  struct Case {
    const char* locale;
    size_t dropped;
    const char* note;
  } cases[] = {
      {"en", 1742166, "(1.7 MB of earlier output not shown)"},
      {"de", 1742166, "(1,7 MB der früheren Ausgabe nicht angezeigt)"},
      {"es", 1742166, "(salida anterior no mostrada: 1,7 MB)"},
      {"fr", 1742166, "(sortie précédente non affichée : 1,7 Mo)"},
      {"pt", 1742166, "(saída anterior não exibida: 1,7 MB)"},
      {"en", 2048, "(2.0 KB of earlier output not shown)"},
      {"fr", 2, "(sortie précédente non affichée : 2 octets)"},
  };
  for (const Case& c : cases) {
    loc::LocaleSetter setter(c.locale);
    OutputTail tail(last.size());
    std::string output = std::string(c.dropped - 1, 'x') + "\n" + last;
    tail.add(output.data(), output.size());
    EXPECT_EQ(c.note + ("\n" + last), tail.text()) << c.locale << " " << c.dropped;
  }
}

}  // namespace
}  // namespace tqSetup
