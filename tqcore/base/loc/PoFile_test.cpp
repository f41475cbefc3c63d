/*
 * Tests the translation-file reader against the shared Localize singleton. Text is fed through
 * parsePoStream, or written to temporary files and resources, and the stored rows are checked with
 * findRow. Log output is checked through LogCapture. Each test uses its own locale name (tt_AA,
 * tt_AB, …) so that rows left in the singleton by one test never meet another's. The later tests
 * go through init, setPoDirs and LocaleSetter to check that files load in order and override one
 * another.
 */
#include "tqcore/base/loc/PoFile.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <unistd.h>

#include "tqcore/base/loc/Localize.h"
#include "tqcore/base/loc/LocaleSetter.h"
#include "testsupport/LogCapture.h"
#include "tqcore/base/plat/Configuration.h"
#include "tqcore/base/plat/Resource.h"
#include "tqcore/base/rdr/MemInStream.h"
#include "testsupport/TempDir.h"

namespace {

using Names = std::vector<std::string>;

// Parses text as the file "t.po" of locale; returns the rows added.
int parse(const std::string& text, const char* locale) {
  // The stream reads the string's bytes in place; its size is passed as an int.
  rdr::MemInStream stream(text.data(), int(text.size()));
  return loc::parsePoStream(stream, "t.po", locale, *loc::Localize::instance());
}

// Exact locale only, with no fallback, so a row found here came from that locale's own input.
const char* row(const char* locale, const char* key) {
  return loc::Localize::instance()->findRow(locale, key);
}

TEST(loc_PoFile, EntriesWithContinuationsCommentsAndEscapes) {
  testsupport::LogCapture log("loctest", "Localize", 110);
  const std::string text =
      "# header\n"
      "msgid \"\"\n"
      "msgstr \"Content-Type: text/plain\\n\"\n"
      "\n"
      "msgid \"ab\"\n"
      "\"cd\"\n"
      "# a comment inside\n"
      "msgstr \"x\"\r\n"
      "\"y\"\n"
      "\n"
      "msgid \"esc\"\n"
      "msgstr \"\\\"\\'\\?\\\\\\a\\b\\f\\n\\r\\t\\v\"\n"
      "\n"
      "msgid \"empty\"\n"
      "msgstr \"\"\n"
      "\n"
      "msgid \"spaced\"\n"
      "msgstr   \"s\"\n"
      "\n"
      "msgid \"last\"\n"
      "msgstr \"no final empty line\"";
  // Five rows: "abcd" (joined continuations), "esc", "empty", "spaced" and "last". The header's
  // empty msgid is never stored. "last" is stored when the stream ends, and the CRLF line parses
  // with no error.
  EXPECT_EQ(parse(text, "tt_AA"), 5);
  EXPECT_STREQ(row("tt_AA", "spaced"), "s");
  EXPECT_STREQ(row("tt_AA", "abcd"), "xy");
  EXPECT_STREQ(row("tt_AA", "esc"), "\"'?\\\a\b\f\n\r\t\v");
  EXPECT_STREQ(row("tt_AA", "empty"), "");
  EXPECT_STREQ(row("tt_AA", "last"), "no final empty line");
  EXPECT_EQ(row("tt_AA", ""), nullptr);
  EXPECT_EQ(log.records().size(), 0u);
}

TEST(loc_PoFile, ErrorsAreReportedWithTheirLine) {
  struct Case {
    const char* text;
    const char* report;
  };
  const Case cases[] = {
      {"msgid \"a\"\nmsgid \"b\"\n", "t.po:2 Expected msgstr"},
      {"msgid \"a\"\nmsgstr \"x\"\nmsgid \"b\"\n", "t.po:3 Bad command or string"},
      {"msgid \"a\"\nmsgstr \"x\" \n", "t.po:2 Junk following string data"},
      {"msgid \"a\"\nmsgstr \"\\q\"\n", "t.po:2 Invalid escape code"},
      {"msgid \"a\"\nmsgstr \"x\\", "t.po:2 Invalid escape at end"},
      {"msgid \"a\"\nmsgstr x\"\"\n", "t.po:2 Junk preceding string data"},
      {"msgid \"a\"\nmsgstr \"x\n", "t.po:2 Missing terminator"},
      {"msgstr \"x\"\n", "t.po:1 Expected msgid"},
      {"msgctxt \"c\"\n", "t.po:1 Expected msgid"},
      {"msgid\n", "t.po:1 Bad command or string"},
      {"msgid \"a\"\n\n", "t.po:2 Expected msgstr"},
      {"msgid \"a\"\n", "t.po:2 Expected msgstr"},
      {"\"stray\"\n", "t.po:1 Bad command or string"},
      {"msgid \"a\"\nmsgstr \"x\"\n  \"y\"\n", "t.po:3 Bad command or string"},
  };
  for (const Case& c : cases) {
    testsupport::LogCapture log("loctest", "Localize", 110);
    // No case stores "a", so every case adds zero rows.
    EXPECT_EQ(parse(c.text, "tt_AB"), 0) << c.text;
    EXPECT_EQ(log.texts(), Names{c.report}) << c.text;
    EXPECT_EQ(row("tt_AB", "a"), nullptr) << c.text;
  }
}

// A broken entry never lends its pieces to a neighbour: each key gets its
// own text or none.
TEST(loc_PoFile, BrokenEntryCostsOnlyThatEntry) {
  testsupport::LogCapture log("loctest", "Localize", 110);
  const std::string text =
      "msgid \"k1\"\n"
      "msgid \"k2\"\n"            // error: k1 and k2 dropped
      "msgstr \"t2\"\n"
      "\"more t2\"\n"
      "\n"
      "msgid \"k3\"\n"
      "msgstr \"t3\"\n"
      "\n"
      "\"stray\"\n"               // outside an entry: error, skipped
      "msgid \"k4\"\n"            // part of the skipped run
      "msgstr \"wrong\"\n"
      "\n"
      "msgid \"k5\"\n"
      "msgstr \"t5\\q\"\n"        // error inside k5
      "msgid \"k6\"\n"
      "msgstr \"t6\"\n"
      "\n"
      "msgid \"k7\"\n"
      "msgstr \"t7\"\n";
  EXPECT_EQ(parse(text, "tt_AC"), 2);
  EXPECT_EQ(row("tt_AC", "k1"), nullptr);
  EXPECT_EQ(row("tt_AC", "k2"), nullptr);
  EXPECT_STREQ(row("tt_AC", "k3"), "t3");
  EXPECT_EQ(row("tt_AC", "k4"), nullptr);
  EXPECT_EQ(row("tt_AC", "k5"), nullptr);
  EXPECT_EQ(row("tt_AC", "k6"), nullptr);
  EXPECT_STREQ(row("tt_AC", "k7"), "t7");
  EXPECT_EQ(log.texts(), (Names{"t.po:2 Expected msgstr", "t.po:9 Bad command or string",
                                "t.po:14 Invalid escape code"}));
}

TEST(loc_PoFile, BadUtf8IsRepairedAndReported) {
  testsupport::LogCapture log("loctest", "Localize", 110);
  // The 0xff byte is replaced by U+FFFD (EF BF BD) and the row is still stored. The message names
  // the msgid read so far.
  EXPECT_EQ(parse("msgid \"u\"\nmsgstr \"a\xff\"\n", "tt_AD"), 1);
  EXPECT_STREQ(row("tt_AD", "u"), "a\xef\xbf\xbd");
  EXPECT_EQ(log.texts(), Names{"t.po:2 Bad UTF-8 (u) for 'tt_AD' locale"});
}

TEST(loc_PoFile, OverlongLineEndsTheFile) {
  testsupport::TempDir dir;
  // 262145 bytes exceeds the 262144-byte line limit. readLine throws, and loadFrom logs one error
  // but keeps k, so the load still returns true.
  std::string text = "msgid \"k\"\nmsgstr \"v\"\n\nmsgid \"" + std::string(262145, 'x') + "\"\n";
  testsupport::writeFile(dir.file("strings.tt_AE.po"), text);
  testsupport::LogCapture log("loctest", "Localize", 110);
  EXPECT_TRUE(loc::loadPoDirectory(dir.path(), "tt_AE", *loc::Localize::instance()));
  EXPECT_STREQ(row("tt_AE", "k"), "v");
  ASSERT_EQ(log.records().size(), 1u);
  EXPECT_EQ(log.texts()[0].rfind("Error loading strings from " + dir.file("strings.tt_AE.po") + ": ", 0), 0u)
      << log.texts()[0];
}

TEST(loc_PoFile, DirectoryFilesNeedAPlainLocaleName) {
  testsupport::TempDir dir;
  testsupport::writeFile(dir.file("strings.tt_AF.po"), "msgid \"k\"\nmsgstr \"v\"\n");
  testsupport::writeFile(dir.file("strings.tt-AF.po"), "msgid \"k\"\nmsgstr \"v\"\n");
  loc::Localize& l = *loc::Localize::instance();
  EXPECT_TRUE(loc::loadPoDirectory(dir.path(), "tt_AF", l));
  // '-' is neither a letter nor '_', so the name is rejected before any path is built. The same
  // holds for "../tt_AF" below.
  EXPECT_FALSE(loc::loadPoDirectory(dir.path(), "tt-AF", l));
  EXPECT_FALSE(loc::loadPoDirectory(dir.path(), "../tt_AF", l));
  EXPECT_FALSE(loc::loadPoDirectory(dir.path(), "tt_AG", l));  // no such file: silent
  EXPECT_EQ(row("tt-AF", "k"), nullptr);
}

// Overrides through the language selection: a later directory wins over an
// earlier one, and both over the built-in French row.
TEST(loc_PoFile, LaterDirectoryOverridesEarlierAndBuiltIn) {
  loc::Localize& l = *loc::Localize::instance();
  l.addBuiltInString("fr", "loctest_po_a", "A intégré");
  l.addBuiltInString("fr", "loctest_po_b", "B intégré");
  l.addBuiltInString("en", "loctest_po_a", "A built-in");
  l.addBuiltInString("en", "loctest_po_b", "B built-in");
  testsupport::TempDir first, second;
  testsupport::writeFile(first.file("strings.fr.po"),
                         "msgid \"loctest_po_a\"\nmsgstr \"A premier\"\n\n"
                         "msgid \"loctest_po_c\"\nmsgstr \"C premier\"\n");
  testsupport::writeFile(second.file("strings.fr.po"), "msgid \"loctest_po_a\"\nmsgstr \"A second\"\n");

  // Command-line priority makes this "fr" the Locale setting in effect when init starts listening.
  plat::Configuration::global().set("Locale", "fr", plat::ConfigParameter::PriorityCommandLine);
  testsupport::LogCapture log("loctest", "Localize", 110);
  l.init({first.path(), second.path()});
  // The second directory loads after the first, and addPoString replaces the row.
  EXPECT_STREQ(loc::tryTranslate("loctest_po_a", 0), "A second");
  // No file has b, so the built-in French text remains.
  EXPECT_STREQ(loc::tryTranslate("loctest_po_b", 0), "B intégré");
  EXPECT_STREQ(loc::tryTranslate("loctest_po_c", 0), "C premier");
  EXPECT_EQ(log.count("Loaded strings from " + first.file("strings.fr.po")), 1);
  EXPECT_EQ(log.count("Loaded strings from " + second.file("strings.fr.po")), 1);

  // Reloading picks up a changed file; a text handed out before stays
  // readable, as another thread may still be showing it.
  const char* before = loc::tryTranslate("loctest_po_a", 0);
  testsupport::writeFile(second.file("strings.fr.po"), "msgid \"loctest_po_a\"\nmsgstr \"A modifié\"\n");
  // setPoDirs forgets loaded_, so both files are read again. The replaced text is retired, not
  // freed, which keeps before readable.
  l.setPoDirs({first.path(), second.path()});
  EXPECT_STREQ(loc::tryTranslate("loctest_po_a", 0), "A modifié");
  EXPECT_STREQ(before, "A second");
}

// The application's own resource loads first; a directory file overrides it.
TEST(loc_PoFile, ResourceFileThenDirectories) {
  // A test program is a bare executable: its resources are beside it.
  char exe[4096] = {};
  // readlink does not add a terminator. The zeroed buffer, read with one byte to spare, supplies
  // it.
  ASSERT_GT(readlink("/proc/self/exe", exe, sizeof(exe) - 1), 0);
  std::string resourceDir(exe);
  resourceDir.erase(resourceDir.rfind('/'));
  plat::setResourceDir(resourceDir.c_str());
  std::string resource = resourceDir + "/strings.tt_RS.po";
  // The destructor deletes the written resource even when an ASSERT leaves the test early.
  struct Remove {
    std::string path;
    ~Remove() { unlink(path.c_str()); }
  } remove{resource};
  testsupport::writeFile(resource, "msgid \"k1\"\nmsgstr \"res 1\"\n\nmsgid \"k2\"\nmsgstr \"res 2\"\n");
  testsupport::TempDir dir;
  testsupport::writeFile(dir.file("strings.tt_RS.po"), "msgid \"k2\"\nmsgstr \"dir 2\"\n");
  loc::Localize& l = *loc::Localize::instance();
  testsupport::LogCapture log("loctest", "Localize", 110);
  // Forgetting loaded_ makes tt_RS load with this directory on its first use.
  l.setPoDirs({dir.path()});
  {
    // The setter's thread map is current only inside this block.
    loc::LocaleSetter setter("tt_RS");
    EXPECT_STREQ(loc::tryTranslate("k1", 0), "res 1");
    // The resource loads before the directories, so the directory's k2 wins.
    EXPECT_STREQ(loc::tryTranslate("k2", 0), "dir 2");
  }
  EXPECT_EQ(log.count("Loaded strings from built-in resource strings.tt_RS.po"), 1);
  // An absent resource returns false, and ENOENT is not logged.
  EXPECT_FALSE(loc::loadPoResource("tt_RT", l));  // absent: nothing, silently
  EXPECT_EQ(log.count("Error"), 0);
}

}  // namespace
