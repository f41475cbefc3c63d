/*
 * Tests keysym conversions, key classes, names and chord text against tables of expected values.
 * It also checks the shape of the keysym/Unicode table and the alias table, a first use of the
 * maps from several threads, and, when the X11 header is installed, that the generator script
 * still produces the committed table source.
 */
#include "tqcore/base/rfb/Keysym.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <set>
#include <string>
#include <thread>
#include <vector>

#include "testsupport/TestPki.h"
#include "tqcore/base/rfb/KeysymTables.h"

namespace {

struct Conversion {
  uint32_t in;
  uint32_t out;
};

TEST(rfb_Keysym, KeyChordText) {
  struct Row {
    uint32_t chord;
    const char* text;
  };
  // Ctrl comes before Shift and Alt whatever order the bits are set in. 0xF0000000 has no keysym
  // bits and none of the three modifier bits, so its text is empty.
  const Row rows[] = {
      {rfb::KeyChordCtrl | 0x61, "Ctrl+A"},
      {rfb::KeyChordShift | rfb::KeyChordAlt, "Shift+Alt+"},
      {rfb::KeyChordAlt | rfb::KeyChordShift | rfb::KeyChordCtrl | 0xFF1B, "Ctrl+Shift+Alt+Esc"},
      {0xFFBE, "F1"},
      {0xFFC9, "F12"},
      {0xFFCA, "[Unknown key]"},  // F13 has no name and no character
      {0xFFE3, "[Unknown key]"},
      {rfb::KeyChordCtrl | 0xFF8D, "Ctrl+\n"},  // KP_Enter is not named
      {0xFFB7, "7"},
      {0xE9, "\xc3\xa9"},  // only a-z are upper-cased
      {0x01000041, "A"},
      {0x0100D800, "[Unknown key]"},  // a surrogate has no UTF-8 form
      {0x0100FFFE, "[Unknown key]"},
      {0x011FFFFF, "[Unknown key]"},
      {0x0101F600, "\xf0\x9f\x98\x80"},
      {0x20AC, "\xe2\x82\xac"},
      {0xF0000000, ""},  // no keysym bits, no modifier bits
  };
  for (const Row& row : rows) {
    EXPECT_STREQ(rfb::keyChordText(row.chord).str(), row.text) << std::hex << row.chord;
  }
}

TEST(rfb_Keysym, Conversions) {
  // 0x0100000D gives 0 because U+000D is neither printable nor in the table. 0x0100000A becomes
  // Return because the table maps U+000A to 0xFF0D. The code point of 0x011FFFFF is beyond
  // U+10FFFF.
  const Conversion canonical[] = {
      {0x01000041, 0x41},   {0xFFEA, 0xFFE9}, {0xFFB7, 0x37},     {0x0100000D, 0},
      {0x01000104, 0x1A1},  {0x0100000A, 0xFF0D}, {0xFF8D, 0xFF0D}, {0xFF89, 0xFF09},
      {0xFF7E, 0xFE03},     {0x0101F600, 0x0101F600}, {0x41, 0x41}, {0xFF0D, 0xFF0D},
      {0x011FFFFF, 0},
  };
  for (const Conversion& c : canonical) {
    EXPECT_EQ(rfb::canonicalKeysym(c.in), c.out) << std::hex << c.in;
  }
  // 0x85 falls in neither printable Latin-1 range and has no table row, so it gives 0. 0x7F
  // reaches the table and gives Delete.
  const Conversion toKeysym[] = {
      {0x20AC, 0x20AC}, {0x1F600, 0x0101F600}, {0, 0},       {0x110000, 0},  {0x41, 0x41},
      {0xE9, 0xE9},     {0x0A, 0xFF0D},        {0x0D, 0},    {0x7F, 0xFFFF}, {0x85, 0},
      {0x104, 0x1A1},   {0x100, 0x3C0},        {0x318E, 0xEF7}, {0x10FFFF, 0x0110FFFF},
  };
  for (const Conversion& c : toKeysym) {
    EXPECT_EQ(rfb::ucsToKeysym(c.in), c.out) << std::hex << c.in;
  }
  // A keysym up to 0xFF is judged only by the printable ranges, so 0x1F and 0x9F give 0. KP_Delete
  // goes through its alias Delete to U+007F.
  const Conversion toUcs[] = {
      {0xFF9F, 0x7F},   {0xFFE2, 0},       {0xFFB0, 0x30},   {0xFF8D, 0x0A}, {0x1A1, 0x104},
      {0x20AC, 0x20AC}, {0x0101F600, 0x1F600}, {0x0100000D, 0}, {0x1F, 0},    {0x9F, 0},
      {0xE9, 0xE9},     {0xFFE3, 0},       {0x01000041, 0x41}, {0xFFAB, 0x2B},
  };
  for (const Conversion& c : toUcs) {
    EXPECT_EQ(rfb::keysymToUcs(c.in), c.out) << std::hex << c.in;
  }
  const Conversion legacy[] = {
      {0x01000104, 0x1A1}, {0x0100000D, 0}, {0xFFEA, 0xFFEA}, {0x0101F600, 0x0101F600},
  };
  for (const Conversion& c : legacy) {
    EXPECT_EQ(rfb::legacyKeysym(c.in), c.out) << std::hex << c.in;
  }
  // The left column is searched first, so 0xFFE3, which appears only in the right column, finds
  // Control_R through the reverse map.
  const Conversion alternate[] = {
      {0xFFB7, 0x37}, {0x37, 0xFFB7}, {0xFF0D, 0xFF8D}, {0xFFE2, 0xFFE1}, {0xFFE1, 0xFFE2},
      {0xFE03, 0xFF7E}, {0x41, 0},   {0xFFE3, 0xFFE4},
  };
  for (const Conversion& c : alternate) {
    EXPECT_EQ(rfb::alternateKeysym(c.in), c.out) << std::hex << c.in;
  }
}

TEST(rfb_Keysym, KeysymFromName) {
  struct Row {
    const char* name;
    uint32_t keysym;
  };
  // "F" followed by digits gives 0xFFBD + n for n from 1 to 19, ignoring anything after the digits
  // ("F3x"). The long digit run stops at 20 and gives 0. A single character stands for itself, so
  // "F" is 0x46. A truncated sequence, a surrogate and a lone 0xFF byte are expected to give 0.
  const Row rows[] = {
      {"F12", 0xFFC9}, {"F20", 0},          {"F0", 0},         {"F", 0x46},     {"\xc3\xa9", 0xE9},
      {"F1", 0xFFBE},  {"F19", 0xFFD0},     {"F3x", 0xFFC0},   {"Fx", 0},       {"F-1", 0},
      {"F99999999999999999999", 0},         {"Enter", 0},      {"Esc", 0},      {"", 0},
      {"\xc4\x84", 0x1A1},                  {"\xf0\x9f\x98\x80", 0x0101F600},   {"\x01", 0},
      {"\xc3", 0},     {"\xff", 0},         {"\xed\xa0\x80", 0},                {"a", 0x61},
      {"f1", 0},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(rfb::keysymFromName(row.name), row.keysym) << row.name;
  }
  EXPECT_EQ(rfb::keysymFromName(nullptr), 0u);
}

TEST(rfb_Keysym, KeyClassesAndPressedSets) {
  for (uint32_t k : {0xFFE1u, 0xFFEFu, 0xFF7Eu, 0xFF7Fu, 0xFE01u, 0xFE03u, 0xFE0Fu}) {
    EXPECT_TRUE(rfb::isModifierKeysym(k)) << std::hex << k;
  }
  for (uint32_t k : {0xFFE0u, 0xFFF0u, 0xFE00u, 0xFE10u, 0xFF7Du, 0x41u}) {
    EXPECT_FALSE(rfb::isModifierKeysym(k)) << std::hex << k;
  }
  EXPECT_TRUE(rfb::isKeypadKeysym(0xFF80));
  EXPECT_TRUE(rfb::isKeypadKeysym(0xFFBD));
  EXPECT_FALSE(rfb::isKeypadKeysym(0xFFBE));
  EXPECT_FALSE(rfb::isKeypadKeysym(0xFF7F));
  EXPECT_TRUE(rfb::isVolumeKeysym(0x1008FF12));
  EXPECT_FALSE(rfb::isVolumeKeysym(0x1008FF14));
  EXPECT_FALSE(rfb::isVolumeKeysym(0x1008FF10));

  EXPECT_TRUE(rfb::isCtrlDown({0x41, 0xFFE4}));
  EXPECT_FALSE(rfb::isCtrlDown({0xFFE1, 0xFFE9}));
  EXPECT_TRUE(rfb::isShiftDown({0xFFE2}));
  EXPECT_TRUE(rfb::isAltDown({0xFFE9}));
  EXPECT_FALSE(rfb::isAltDown({0xFFE7, 0xFFEB}));  // Meta and Super are not Alt
  EXPECT_STREQ(rfb::keyName(0xFF55), "PgUp");
  // keyName does not canonicalise, so KP_Enter has no name even though Return does.
  EXPECT_EQ(rfb::keyName(0xFF8D), nullptr);
}

TEST(rfb_Keysym, UcsTableShape) {
  ASSERT_GT(rfb::keysymUcsTableSize, 5u);
  // The first five rows are fixed: BackSpace, Tab, Return, Escape and Delete, with Return mapped
  // to U+000A.
  const uint32_t special[][2] = {
      {0xFF08, 0x08}, {0xFF09, 0x09}, {0xFF0D, 0x0A}, {0xFF1B, 0x1B}, {0xFFFF, 0x7F}};
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(rfb::keysymUcsTable[i][0], special[i][0]) << "row " << i;
    EXPECT_EQ(rfb::keysymUcsTable[i][1], special[i][1]) << "row " << i;
  }
  std::set<uint32_t> keysyms;
  std::set<std::pair<uint32_t, uint32_t>> rows;
  // Each keysym appears once and code points strictly rise. Past the five fixed rows every code
  // point is at least U+0100, so no row competes with the printable Latin-1 shortcut in
  // ucsToKeysym.
  for (size_t i = 0; i < rfb::keysymUcsTableSize; ++i) {
    const uint32_t* row = rfb::keysymUcsTable[i];
    EXPECT_TRUE(keysyms.insert(row[0]).second) << "keysym twice: " << std::hex << row[0];
    if (i > 0) {
      EXPECT_LT(rfb::keysymUcsTable[i - 1][1], row[1]) << "row " << i;
    }
    if (i >= 5) {
      EXPECT_GE(row[1], 0x100u) << "row " << i;
    }
    rows.insert({row[0], row[1]});
  }
  const uint32_t samples[][2] = {
      {0x1A1, 0x104},   {0x3C0, 0x100},   {0x5C7, 0x627},   {0x6C1, 0x430},
      {0x7C1, 0x391},   {0x8A4, 0x2320},  {0xAA2, 0x2002},  {0xDA1, 0xE01},
      {0xEB1, 0x3141},  {0x13BD, 0x153},  {0x20AC, 0x20AC}, {0xEF7, 0x318E},
  };
  for (const auto& s : samples) {
    EXPECT_EQ(rows.count({s[0], s[1]}), 1u) << std::hex << s[0] << " " << s[1];
  }
  const uint32_t* last = rfb::keysymUcsTable[rfb::keysymUcsTableSize - 1];
  EXPECT_EQ(last[0], 0xEF7u);
  EXPECT_EQ(last[1], 0x318Eu);
}

TEST(rfb_Keysym, AliasTableShape) {
  // 42 rows with no value repeated in either column, so neither alias map loses a row to a
  // duplicate key.
  EXPECT_EQ(rfb::keysymAliasTableSize, 42u);
  std::set<uint32_t> left, right;
  for (size_t i = 0; i < rfb::keysymAliasTableSize; ++i) {
    EXPECT_TRUE(left.insert(rfb::keysymAliasTable[i][0]).second) << "row " << i;
    EXPECT_TRUE(right.insert(rfb::keysymAliasTable[i][1]).second) << "row " << i;
  }
}

// Every row of the table maps both ways, also from the Unicode keysym.
TEST(rfb_Keysym, TableRoundTrips) {
  for (size_t i = 0; i < rfb::keysymUcsTableSize; ++i) {
    uint32_t keysym = rfb::keysymUcsTable[i][0], c = rfb::keysymUcsTable[i][1];
    // For a fixed row such as Return, the round trip works because U+000A is not printable, so
    // ucsToKeysym reaches the table, and because only left-column keysyms are rewritten by
    // canonicalKeysym.
    EXPECT_EQ(rfb::ucsToKeysym(c), keysym) << std::hex << keysym;
    EXPECT_EQ(rfb::keysymToUcs(keysym), c) << std::hex << keysym;
    EXPECT_EQ(rfb::canonicalKeysym(0x01000000 | c), keysym) << std::hex << keysym;
  }
}

// The first calls from many threads at once all see the filled maps.
TEST(rfb_Keysym, FirstUseFromManyThreads) {
  // Eight threads convert U+0627 at once. If the maps are still empty, call_once makes the others
  // wait for the one that fills them, so each sees 0x5C7.
  std::vector<std::thread> threads;
  std::vector<uint32_t> results(8);
  for (size_t i = 0; i < results.size(); ++i) {
    threads.emplace_back([&results, i] { results[i] = rfb::ucsToKeysym(0x0627); });
  }
  for (std::thread& t : threads) t.join();
  for (uint32_t r : results) EXPECT_EQ(r, 0x5C7u);
}

TEST(rfb_Keysym, GeneratorReproducesTheCommittedTable) {
  const char* header = "/usr/include/X11/keysymdef.h";
  if (access(header, R_OK) != 0) GTEST_SKIP() << header << " is not installed";
  int status = -1;
  // The generator's output must equal the committed file, read back with cat, byte for byte.
  std::string generated = testsupport::runCommand(
      "python3 " + testsupport::sourceFile("tools/gen_keysym_table.py") + " " + header, &status);
  ASSERT_EQ(status, 0);
  std::string committed =
      testsupport::runCommand("cat " + testsupport::sourceFile("tqcore/base/rfb/KeysymUcsTable.cpp"));
  EXPECT_TRUE(generated == committed) << "tools/gen_keysym_table.py no longer gives the committed "
                                         "tqcore/base/rfb/KeysymUcsTable.cpp";
}

}  // namespace
