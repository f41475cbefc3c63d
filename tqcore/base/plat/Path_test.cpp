/*
 * Tests for the lexical path helpers. Tables of input and expected output cover normalising,
 * joining, parent and base names. Further checks cover the root and slash predicates, byte
 * sanitising and the whole-name matching of reserved device names.
 */
#include "tqcore/base/plat/Path.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct TextCase {
  const char* in;
  const char* out;
};

TEST(Path, NormaliseFollowsTheLexicalRules) {
  const TextCase cases[] = {
      {"a//b/./c/", "a/b/c"}, {"/../a", "/a"},  {"a/..", "."},     {"../a", "../a"},
      {"a/b/../c", "a/c"},    {"../..", "../.."}, {"", "."},        {"/", "/"},
      {"//", "/"},            {"./", "."},      {"a/../../b", "../b"}, {"/a/b/../../..", "/"},
      {"x/./../y/", "y"},
  };
  for (const TextCase& c : cases)
    EXPECT_STREQ(c.out, plat::pathNormalise(c.in).str()) << "normalise \"" << c.in << "\"";
  EXPECT_STREQ(".", plat::pathNormalise(nullptr).str());
}

TEST(Path, JoinAddsOneSlashUnlessTheDirectoryEndsInOne) {
  struct Case {
    const char* dir;
    const char* name;
    const char* out;
  } cases[] = {
      {"a", "b", "a/b"}, {"a/", "b", "a/b"}, {"", "b", "/b"}, {"/", "b", "/b"}, {"a//", "b", "a//b"},
  };
  for (const Case& c : cases)
    EXPECT_STREQ(c.out, plat::pathJoin(c.dir, c.name).str()) << c.dir << " + " << c.name;
}

TEST(Path, DirNameTakesTheParentOfTheNormalisedPath) {
  const TextCase cases[] = {
      {"a", "."},     {"/a/b/", "/a"}, {"/", "/"},    {"/x", "/"},      {".", ".."},
      {"../x", ".."}, {"..", "../.."}, {"a/b", "a"},  {"a//b/./", "a"}, {"../..", "../../.."},
  };
  for (const TextCase& c : cases)
    EXPECT_STREQ(c.out, plat::pathDirName(c.in).str()) << "dirname \"" << c.in << "\"";
}

TEST(Path, BaseNameStripsASuffixOnlyWhenSomethingIsLeft) {
  struct Case {
    const char* path;
    const char* suffix;
    const char* out;
  } cases[] = {
      {"/a/b.TXT", ".txt", "b"}, {"b.txt", "b.txt", "b.txt"}, {"/", nullptr, "/"},
      {"..", nullptr, "."},      {"/a/b/", nullptr, "b"},     {"a.txt", ".png", "a.txt"},
  };
  for (const Case& c : cases)
    EXPECT_STREQ(c.out, plat::pathBaseName(c.path, c.suffix).str()) << "basename \"" << c.path << "\"";
}

TEST(Path, PredicatesAndSlashSkipping) {
  EXPECT_TRUE(plat::pathIsAbsolute("/a"));
  EXPECT_FALSE(plat::pathIsAbsolute("a/"));
  EXPECT_FALSE(plat::pathIsNotRoot("/"));
  // Only the exact text "/" counts as root; "//" does not.
  EXPECT_TRUE(plat::pathIsNotRoot("//"));
  const char* p = "//a/";
  EXPECT_EQ(p + 2, plat::pathSkipSlashes(p));
}

TEST(Path, SanitiseReplacesControlsDelAndSlash) {
  // The two bytes above 127 must pass unchanged, while '/', 0x01 and 0x7f each become '-'.
  std::string in = "a/b\x01\x7f\xc3\xa9.txt";
  EXPECT_STREQ("a-b--\xc3\xa9.txt", plat::fileNameSanitise(in.c_str(), '-').str());
}

TEST(Path, ReservedDeviceNamesMatchWholeNamesOnly) {
  const struct {
    const char* name;
    int length;
  } cases[] = {
      {"com1.txt", 4}, {"COM10", 0}, {"CONSOLE", 0}, {"con", 3},  {"Nul.x.y", 3},
      {"lpt9", 4},     {"LPT0", 0},  {"xcon", 0},    {"", 0},     {"AUX.", 3},
  };
  for (const auto& c : cases)
    EXPECT_EQ(c.length, plat::reservedDeviceNameLength(c.name)) << c.name;
}

}  // namespace
