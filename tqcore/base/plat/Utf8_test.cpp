#include "tqcore/base/plat/Utf8.h"

#include <gtest/gtest.h>

#include <string>

#include "tqcore/base/plat/Exception.h"

namespace {

std::string hex(const std::string& s) {
  static const char digits[] = "0123456789abcdef";
  std::string out;
  for (unsigned char c : s) {
    if (!out.empty()) out += ' ';
    out += digits[c >> 4];
    out += digits[c & 15];
  }
  return out;
}

std::string repaired(const std::string& in, int maxBytes = -1) {
  plat::String s = plat::makeValidUtf8(in.data(), in.data() + in.size(), maxBytes);
  return s.str();
}

TEST(Utf8, DecoderRefusesMalformedAndAcceptsWellFormed) {
  struct Case {
    const char* bytes;
    bool valid;
  } cases[] = {
      {"\xC0\x80", false},          // overlong NUL
      {"\xE0\x80\xAF", false},      // overlong '/'
      {"\xF0\x82\x82\xAC", false},  // overlong euro sign
      {"\xED\xA0\x80", false},      // surrogate U+D800
      {"\xED\xBF\xBF", false},      // surrogate U+DFFF
      {"\xEF\xBF\xBE", false},      // U+FFFE
      {"\xEF\xBF\xBF", false},      // U+FFFF
      {"\xEF\xB7\x90", false},      // U+FDD0
      {"\xEF\xB7\xAF", false},      // U+FDEF
      {"\xF0\x9F\xBF\xBF", false},  // U+1FFFF
      {"\xF4\x90\x80\x80", false},  // above U+10FFFF
      {"\xF8\x88\x80\x80\x80", false},
      {"\x80", false},              // stray continuation byte
      {"\xC3", false},              // cut off by the NUL
      {"\xE2\x82", false},
      {"\xC3(", false},             // bad continuation byte
      {"\xEF\xBB\xBF", true},       // U+FEFF
      {"\xEF\xB7\xB0", true},       // U+FDF0
      {"\xF4\x8F\xBF\xBD", true},   // U+10FFFD
      {"\xED\x9F\xBF", true},       // U+D7FF
      {"a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", true},
      {"", true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.valid, plat::isValidUtf8(c.bytes)) << hex(c.bytes);
  }
}

TEST(Utf8, DecodeTailReturnsCodePointAndAdvances) {
  const char* text = "\xE2\x82\xAC!";
  const char* p = text + 1;
  EXPECT_EQ(0x20AC, plat::utf8DecodeTail(0xE2, p, 3));
  EXPECT_EQ(text + 3, p);

  // Bytes left counts: a sequence longer than what is left fails.
  p = text + 1;
  EXPECT_EQ(-1, plat::utf8DecodeTail(0xE2, p, 1));
  // An ASCII lead is refused.
  p = text;
  EXPECT_EQ(-1, plat::utf8DecodeTail('a', p, 3));
  EXPECT_EQ(text, p);
}

TEST(Utf8, ValidationStopsAtEndOrNul) {
  const char text[] = "ab\0\xFF";
  EXPECT_TRUE(plat::isValidUtf8(text, text + 4));  // the NUL ends the check
  const char cut[] = "a\xC3\xA9";
  EXPECT_TRUE(plat::isValidUtf8(cut, cut + 3));
  EXPECT_FALSE(plat::isValidUtf8(cut, cut + 2));  // the range ends inside é
}

TEST(Utf8, EncodeWritesShortestFormAndRefusesOutOfRange) {
  struct Case {
    int32_t cp;
    const char* bytes;
  } cases[] = {
      {0x41, "A"}, {0xE9, "\xC3\xA9"}, {0x7FF, "\xDF\xBF"}, {0x800, "\xE0\xA0\x80"},
      {0x20AC, "\xE2\x82\xAC"}, {0x10000, "\xF0\x90\x80\x80"}, {0x10FFFF, "\xF4\x8F\xBF\xBF"},
  };
  for (const Case& c : cases) {
    char buf[8] = {};
    char* p = buf;
    plat::utf8Encode(c.cp, p);
    EXPECT_EQ(std::string(c.bytes), std::string(buf, p)) << std::hex << c.cp;
  }
  char buf[8];
  char* p = buf;
  EXPECT_THROW(plat::utf8Encode(0x110000, p), plat::Exception);
  EXPECT_THROW(plat::utf8Encode(-1, p), plat::Exception);
  EXPECT_EQ(buf, p);
  try {
    plat::utf8Encode(0x110000, p);
  } catch (const plat::Exception& e) {
    EXPECT_STREQ("Unicode out of range", e.str());
  }
}

TEST(Utf8, RepairReplacesEachBadSequence) {
  struct Case {
    std::string in;
    int maxBytes;
    std::string out;
  } cases[] = {
      {"a\xFF" "b", -1, "a\xEF\xBF\xBD" "b"},
      {"a\xFF" "b", 3, "a"},  // the replacement would make four bytes
      {"a\xFF" "b", 4, "a\xEF\xBF\xBD"},
      {"\xED\xA0\x80x", -1, "\xEF\xBF\xBDx"},         // one replacement per sequence
      {"\xE2\x82x", -1, "\xEF\xBF\xBDx"},             // cut-off sequence keeps the next char
      {"\x80\x80", -1, "\xEF\xBF\xBD\xEF\xBF\xBD"},   // stray continuation bytes
      {"\xC3\xA9\xC3\xA9", 3, "\xC3\xA9"},            // never half a character
      {"ok", -1, "ok"},
      {"", -1, ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(hex(c.out), hex(repaired(c.in, c.maxBytes))) << hex(c.in) << " max " << c.maxBytes;
  }
  // Without an end the NUL ends the text.
  EXPECT_STREQ("a\xEF\xBF\xBD", plat::makeValidUtf8("a\xC3").str());
}

TEST(Utf8, BackFindsTheStartOfThePreviousCharacter) {
  const char text[] = "a\xE2\x82\xAC" "b";
  const char* p = text + 4;
  plat::utf8Back(p, text);
  EXPECT_EQ(text + 1, p);
  plat::utf8Back(p, text);
  EXPECT_EQ(text, p);
  plat::utf8Back(p, text);
  EXPECT_EQ(text, p);  // never before the start

  // Without a start it goes at most four bytes back.
  const char conts[] = "\x80\x80\x80\x80\x80\x80";
  const char* q = conts + 6;
  plat::utf8Back(q);
  EXPECT_EQ(conts + 2, q);
}

TEST(Utf8, AlignRangeMovesToCharacterBoundaries) {
  const char* text = "a\xC3\xA9" "b\xE2\x82\xAC";  // a é b €: 7 bytes
  struct Case {
    int start, length, wantStart, wantLength;
  } cases[] = {
      {0, 2, 0, 3},    // the end inside é moves forward past it
      {2, 2, 3, 1},    // the start inside é moves forward; the length shrinks
      {2, -1, 3, 4},   // negative: to the end
      {-5, 1, 0, 1},
      {9, 3, 7, 0},
      {5, 100, 7, 0},  // inside €, which ends the text
  };
  for (const Case& c : cases) {
    int start = c.start, length = c.length;
    EXPECT_EQ(7, plat::utf8AlignRange(text, start, length));
    EXPECT_EQ(c.wantStart, start) << c.start << "," << c.length;
    EXPECT_EQ(c.wantLength, length) << c.start << "," << c.length;
  }
  int start = 5;
  plat::utf8AlignRange(text, start);
  EXPECT_EQ(7, start);
}

TEST(Utf8, DisplayWidthCountsColumns) {
  EXPECT_EQ(5, plat::utf8DisplayWidth("hello"));
  EXPECT_EQ(4, plat::utf8DisplayWidth("\xE4\xB8\xAD\xE6\x96\x87"));  // two wide CJK characters
  EXPECT_EQ(1, plat::utf8DisplayWidth("e\xCC\x81"));                 // e + combining acute
  EXPECT_EQ(2, plat::utf8DisplayWidth("ab\xFF" "cd"));                 // stops at the bad byte
  const char* t = "abcdef";
  EXPECT_EQ(3, plat::utf8DisplayWidth(t, t + 3));
}

TEST(Utf8, Latin1ConversionBothWays) {
  const char utf8[] = "\xE2\x82\xAC\xC3\xA9";  // euro sign, e-acute
  int len = -1;
  plat::String l1 = plat::utf8ToLatin1(utf8, 5, len);
  EXPECT_EQ(2, len);
  EXPECT_EQ("80 e9", hex(std::string(l1.str(), size_t(len))));

  plat::String back = plat::latin1ToUtf8(l1.str(), len, len);
  EXPECT_EQ(hex(utf8), hex(std::string(back.str(), size_t(len))));

  struct Case {
    std::string in;
    int length;
    std::string out;
  } cases[] = {
      {"a\xE4\xB8\xAD" "b", 5, "a?b"},    // outside Latin-1
      {"a\xC3\xA9", 2, "a?"},             // cut off by the end of the range
      {"a\xFF" "b", 3, "a"},              // stops at an invalid sequence
      {std::string("a\0b", 3), 3, "a"},   // stops at a NUL
  };
  for (const Case& c : cases) {
    plat::Latin1Text t = plat::utf8ToLatin1(c.in.data(), c.length);
    EXPECT_EQ(hex(c.out), hex(std::string(t.text.str(), size_t(t.length)))) << hex(c.in);
  }
  EXPECT_EQ(0, plat::utf8ToLatin1("abc", -4).length);
}

TEST(Utf8, EscapeControlCharsForLogs) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"a\tb%", "a%^Ib%%"},
      {"x\x7F", "x%^?"},
      {"\xC3\xA9", "\xC3\xA9"},
      {"\xFF", "%M^?"},          // 0xFF: low bits 0x7F
      {"\xC1", "%M-A"},          // 0xC1: low bits 0x41
      {"\xA0", "%M^`"},          // 0xA0: low bits 0x20
      {"\xED\xA0\x80", "%M-m%M^`%M^@"},
      // C1 controls as their code point's byte: U+0080, U+0085 NEL, U+009B
      // CSI, U+009F; U+00A0 is kept.
      {"\xC2\x80" "\xC2\x85" "\xC2\x9B" "\xC2\x9F" "\xC2\xA0", "%M^@%M^E%M^[%M^_\xC2\xA0"},
      // The line and paragraph separators and the bidirectional controls;
      // their neighbours U+2027, U+202F, U+2065 and U+206A are kept.
      {"a\xE2\x80\xA8" "b\xE2\x80\xA9", "a%U+2028b%U+2029"},
      {"\xE2\x80\xAA" "\xE2\x80\xAE" "exe.txt", "%U+202A%U+202Eexe.txt"},
      {"\xE2\x81\xA6" "\xE2\x81\xA9", "%U+2066%U+2069"},
      {"\xE2\x80\xA7" "\xE2\x80\xAF" "\xE2\x81\xA5" "\xE2\x81\xAA",
       "\xE2\x80\xA7" "\xE2\x80\xAF" "\xE2\x81\xA5" "\xE2\x81\xAA"},
      // The bidirectional marks: left-to-right U+200E, right-to-left U+200F
      // and the Arabic letter mark U+061C; their neighbours U+200D, U+2010,
      // U+061B and U+061D are kept.
      {"x\xE2\x80\x8E" "y\xE2\x80\x8F" "z\xD8\x9C", "x%U+200Ey%U+200Fz%U+061C"},
      {"\xE2\x80\x8D" "\xE2\x80\x90" "\xD8\x9B" "\xD8\x9D",
       "\xE2\x80\x8D" "\xE2\x80\x90" "\xD8\x9B" "\xD8\x9D"},
      // The escape doubled: the text "%U+2028" stays apart from U+2028.
      {"%U+2028", "%%U+2028"},
  };
  for (const Case& c : cases) {
    EXPECT_STREQ(c.out, plat::escapeControlChars(c.in, '%').str()) << hex(c.in);
  }
}

TEST(Utf8, GlobMatch) {
  struct Case {
    const char* pattern;
    const char* text;
    bool caseSensitive;
    bool match;
  } cases[] = {
      {"Io*", "IoPool", true, true},
      {"io*", "IoPool", true, false},
      {"io*", "IoPool", false, true},
      {"*", "", true, true},
      {"*", "anything", true, true},
      {"", "", true, true},
      {"", "a", true, false},
      {"*Pool", "IoPool", true, true},
      {"I*o*l", "IoPool", true, true},
      {"a*b*c", "aXbYbZc", true, true},
      {"a*b*c", "aXbYbZ", true, false},
      {"**a", "ba", true, true},
      {"Io", "IoPool", true, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.match, plat::globMatch(c.pattern, c.text, c.caseSensitive))
        << c.pattern << " ~ " << c.text;
  }
}

TEST(Utf8, StripMnemonic) {
  struct Case {
    const char* in;
    const char* out;
    int32_t mnemonic;
    int position;
  } cases[] = {
      {"Save &As && Exit", "Save As & Exit", 'A', 5},
      {"&&Only", "&Only", 0, -1},
      {"No marker", "No marker", 0, -1},
      {"End&", "End", 0, -1},
      {"&\xC3\x89t\xC3\xA9", "\xC3\x89t\xC3\xA9", 0xC9, 0},
      {"&First &Second", "First Second", 'F', 0},
  };
  for (const Case& c : cases) {
    std::string buf = c.in;
    int pos = 99;
    EXPECT_EQ(c.mnemonic, plat::stripMnemonic(&buf[0], &pos)) << c.in;
    EXPECT_STREQ(c.out, buf.c_str());
    EXPECT_EQ(c.position, pos) << c.in;
  }
}

TEST(Utf8, TerminalHelpers) {
  int fds[2];
  ASSERT_EQ(0, pipe(fds));
  EXPECT_FALSE(plat::isTerminal(fds[0]));
  EXPECT_FALSE(plat::isColourTerminal(fds[0]));
  close(fds[0]);
  close(fds[1]);

  char buf[32] = {};
  FILE* f = fmemopen(buf, sizeof(buf), "w");
  ASSERT_NE(nullptr, f);
  plat::setTerminalColour(f, "31;1", true);
  EXPECT_STREQ("\033[31;1m", buf);
  fclose(f);
}

}  // namespace
