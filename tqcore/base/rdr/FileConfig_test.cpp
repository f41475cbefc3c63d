/*
 * Tests plat::FileConfig on files in a temporary directory. It checks that loading applies values
 * at a priority and that saving writes only values that differ from a reference. It also checks
 * that setValue and removeValue always rewrite or spare a missing file, and that line breaks and
 * backslashes survive escaping. Whether a file was rewritten is detected by a change of its inode.
 */
#include "tqcore/base/rdr/FileConfig.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "testsupport/TempDir.h"

namespace {

using plat::Configuration;
using plat::FileConfig;
using testsupport::readFile;
using testsupport::writeFile;

// The inode of path: a rewrite through a renamed temporary file changes it.
ino_t inodeOf(const std::string& path) {
  struct stat st;
  EXPECT_EQ(stat(path.c_str(), &st), 0) << path;
  return st.st_ino;
}

bool exists(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0;
}

TEST(rdr_FileConfig, LoadAppliesValuesAtThePriority) {
  testsupport::TempDir dir;
  std::string path = dir.file("cfg");
  // The lower-case "name" still reaches the parameter called "Name".
  writeFile(path, "Port=5\nname=x\n");
  Configuration cfg("Test");
  plat::IntParameter port("Port", "p", 1, false, &cfg);
  plat::StringParameter name("Name", "n", "", false, &cfg);
  FileConfig::load(cfg, path.c_str(), 30);
  EXPECT_EQ(port.getInt(), 5);
  EXPECT_EQ(port.getPriority(), 30);
  EXPECT_STREQ(name.getValueStr().str(), "x");
  EXPECT_THROW(FileConfig::load(cfg, dir.file("missing").c_str(), 10), plat::SystemException);
}

TEST(rdr_FileConfig, SaveWritesOnlyDifferencesAndOnlyWhenSomethingChanged) {
  testsupport::TempDir dir;
  std::string path = dir.file("cfg");
  Configuration reference("Ref");
  plat::IntParameter refPort("Port", "p", 1, false, &reference);
  plat::StringParameter refName("Name", "n", "a", false, &reference);
  Configuration cfg("Test");
  plat::IntParameter port("Port", "p", 1, false, &cfg);
  plat::StringParameter name("Name", "n", "a", false, &cfg);

  writeFile(path, "Other=kept\n");
  ino_t before = inodeOf(path);
  FileConfig::save(cfg, path.c_str(), reference, 0);
  // The same inode shows the file was not replaced.
  EXPECT_EQ(inodeOf(path), before);  // nothing differs: untouched
  EXPECT_EQ(readFile(path), "Other=kept\n");

  port.setParam("7", 10);
  FileConfig::save(cfg, path.c_str(), reference, 0);
  EXPECT_EQ(readFile(path), "Other=kept\nPort=7\n");
  // The temporary file used for the rewrite is gone once it has been committed.
  EXPECT_FALSE(exists(path + ".tmp"));

  std::string fresh = dir.file("fresh");
  // A file that did not exist gets just the changed value.
  FileConfig::save(cfg, fresh.c_str(), reference, 0);
  EXPECT_EQ(readFile(fresh), "Port=7\n");
}

TEST(rdr_FileConfig, SetValueAlwaysRewritesAndRemoveValueSparesMissingFiles) {
  testsupport::TempDir dir;
  std::string path = dir.file("cfg");
  FileConfig::setValue(path.c_str(), "a", "1", 0);
  FileConfig::setValue(path.c_str(), "b", nullptr, 0);
  EXPECT_EQ(readFile(path), "a=1\nb\n");
  ino_t before = inodeOf(path);
  // "A" matches the stored "a" with the same value, so the content stays the same but the new
  // inode shows the file was rewritten.
  FileConfig::setValue(path.c_str(), "A", "1", 0);
  EXPECT_NE(inodeOf(path), before);  // the same value still rewrites
  EXPECT_EQ(readFile(path), "a=1\nb\n");

  FileConfig::removeValue(path.c_str(), "A", 0);
  EXPECT_EQ(readFile(path), "b\n");
  std::string missing = dir.file("missing");
  FileConfig::removeValue(missing.c_str(), "b", 0);
  EXPECT_FALSE(exists(missing));
  // A missing directory also counts as a missing file, so nothing happens.
  FileConfig::removeValue(dir.file("nodir/x").c_str(), "b", 0);
  // Writing into the missing directory is not excused and throws.
  EXPECT_THROW(FileConfig::setValue(dir.file("nodir/x").c_str(), "b", "1", 0), plat::SystemException);
}

TEST(rdr_FileConfig, ValuesWithLineBreaksAndBackslashesRoundTrip) {
  testsupport::TempDir dir;
  std::string path = dir.file("cfg");
  // The value holds a newline, a CRLF, backslashes, a literal "\n" and an '=', all of which must
  // survive the round trip.
  const char value[] = "one\ntwo\r\nC:\\dir\\n=x";
  FileConfig::setValue(path.c_str(), "Text", value, 0);
  Configuration cfg("Test");
  plat::StringParameter text("Text", "t", "", false, &cfg);
  FileConfig::load(cfg, path.c_str(), 10);
  EXPECT_STREQ(text.getValueStr().str(), value);

  // A name that reads with a line break in it is written back escaped.
  writeFile(path, "a\\nb=1\n");
  FileConfig::setValue(path.c_str(), "c", "2", 0);
  // The name read back as containing a line break is written out with its escape again.
  EXPECT_EQ(readFile(path), "a\\nb=1\nc=2\n");
}

}  // namespace
