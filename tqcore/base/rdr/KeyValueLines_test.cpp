/*
 * Tests the key=value line reader and writer by writing maps into a memory stream, reading the
 * bytes back and comparing the entries. It also runs readKeyValueLine cases, alias handlers,
 * configuration loading and change collection. valueText tells apart a missing entry, a null value
 * (a bare key) and a text, so each can be asserted as a string.
 */
#include "tqcore/base/rdr/KeyValueLines.h"

#include <gtest/gtest.h>

#include <string>

#include "tqcore/base/plat/Configuration.h"
#include "tqcore/base/rdr/MemInStream.h"
#include "tqcore/base/rdr/MemOutStream.h"

namespace {

// Copies exactly the bytes written; no terminator is assumed.
std::string written(rdr::MemOutStream& out) {
  return std::string(reinterpret_cast<const char*>(out.data()), size_t(out.length()));
}

std::string valueText(const plat::KeyValueMap& map, const char* key) {
  auto it = map.find(key);
  if (it == map.end()) return "<none>";
  return it->second.isNull() ? "<null>" : it->second.str();
}

TEST(KeyValueLines, ValuesWithLineBreaksAndBackslashesRoundTrip) {
  plat::KeyValueMap map;
  map["b"] = plat::String("a\nb\\");
  map["a"] = plat::String("x\r=y");
  map["c"] = plat::String();
  map["d"] = plat::String("");
  rdr::MemOutStream out;
  plat::writeKeyValueLines(out, map);
  std::string text = written(out);
  // The output follows the map's order, a before b. It escapes CR, LF and backslash but not '=' in
  // values, writes a null value as a bare key and an empty one as "d=".
  EXPECT_EQ("a=x\\r=y\nb=a\\nb\\\\\nc\nd=\n", text);

  rdr::MemInStream in(text.data(), int(text.size()));
  plat::KeyValueMap back;
  plat::readKeyValueLines(in, back);
  // Reading back yields the same four entries, with null and empty still kept apart.
  ASSERT_EQ(4u, back.size());
  EXPECT_EQ("x\r=y", valueText(back, "a"));
  EXPECT_EQ("a\nb\\", valueText(back, "b"));
  EXPECT_EQ("<null>", valueText(back, "c"));
  EXPECT_EQ("", valueText(back, "d"));

  EXPECT_STREQ("a\\nb\\\\c\\r", plat::escapeLineBreaks("a\nb\\c\r").str());
  EXPECT_TRUE(plat::escapeLineBreaks(nullptr).isNull());
}

TEST(KeyValueLines, KeysAreEscapedSoThatTheyCannotAddEntries) {
  plat::KeyValueMap map;
  map["x\nLog"] = plat::String("*:stderr:100");
  map["back\\slash\r"] = plat::String();
  rdr::MemOutStream out;
  plat::writeKeyValueLines(out, map);
  std::string text = written(out);
  // Escaping keys keeps "x\nLog" on one line, so reading produces no separate Log entry.
  EXPECT_EQ("back\\\\slash\\r\nx\\nLog=*:stderr:100\n", text);
  rdr::MemInStream in(text.data(), int(text.size()));
  plat::KeyValueMap back;
  plat::readKeyValueLines(in, back);
  ASSERT_EQ(2u, back.size());
  EXPECT_EQ("<none>", valueText(back, "Log"));
  EXPECT_EQ("*:stderr:100", valueText(back, "x\nLog"));
  EXPECT_EQ("<null>", valueText(back, "back\\slash\r"));

  // A key holding '=' cannot be read back as itself: nothing is written.
  plat::KeyValueMap bad;
  bad["a"] = plat::String("1");
  bad["b=c"] = plat::String("2");
  rdr::MemOutStream refused;
  // Every key is checked before any line is written, so even the valid "a" never reaches the
  // stream.
  EXPECT_THROW(plat::writeKeyValueLines(refused, bad), plat::Exception);
  EXPECT_EQ(0, refused.length());
}

// Unescaping runs once over the whole trimmed line before the cut. So "\\n" in a key becomes a
// line feed in the key, a doubled backslash before n leaves backslash-n, and the reader drops a
// trailing carriage return.
TEST(KeyValueLines, LineIsTrimmedUnescapedAndCutAtTheFirstEquals) {
  struct Case {
    const char* line;
    const char* key;
    const char* value;  // null: no '='
  } cases[] = {
      {"  key=a=b \t", "key", "a=b"},
      {"bare", "bare", nullptr},
      {"k=\\t\\x\\", "k", "\\t\\x\\"},  // other escapes stay as they are
      {"k=\\\\n", "k", "\\n"},
      {"k\\n=v", "k\n", "v"},
      {"k=v\r", "k", "v"},
      {"", "", nullptr},
      {"k=\xff", "k", "\xef\xbf\xbd"},  // invalid UTF-8 is repaired
  };
  // A line feed is appended so each case ends as a full line; value points into line's buffer, so
  // it is compared while line still holds it.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    std::string text = std::string(c.line) + "\n";
    rdr::MemInStream in(text.data(), int(text.size()));
    plat::String line;
    const char* value = plat::readKeyValueLine(in, line);
    EXPECT_STREQ(c.key, line.str());
    if (c.value)
      EXPECT_STREQ(c.value, value);
    else
      EXPECT_EQ(nullptr, value);
  }

  // The last line needs no line feed; after it the stream's end passes on.
  rdr::MemInStream in("a=1\nb=2", 7);
  plat::String line;
  plat::readKeyValueLine(in, line);
  EXPECT_STREQ("2", plat::readKeyValueLine(in, line));
  EXPECT_THROW(plat::readKeyValueLine(in, line), rdr::EndOfStream);
}

// An alias that enters every value under two names.
class TwoNames : public plat::ParameterAlias {
public:
  TwoNames() : ParameterAlias("First", "Second") {}
};

// The handler lookup ignores case, so BOTH reaches the alias and is not stored itself. KEEP
// overwrites keep because map names also compare without case.
TEST(KeyValueLines, HandlersExpandTheirKeysAndOtherKeysAreStored) {
  TwoNames alias;
  plat::KeyValueHandlers handlers;
  handlers["both"] = &alias;
  const char text[] = "BOTH=v\nkeep=1\nKEEP=2\n";
  rdr::MemInStream in(text, int(sizeof(text) - 1));
  plat::KeyValueMap map;
  plat::readKeyValueLines(in, map, &handlers);
  EXPECT_EQ("v", valueText(map, "first"));
  EXPECT_EQ("v", valueText(map, "Second"));
  EXPECT_EQ("2", valueText(map, "keep"));  // names compare without regard to case
  EXPECT_EQ("<none>", valueText(map, "both"));
  // Three entries: the alias's two names and keep.
  EXPECT_EQ(3u, map.size());
}

// Names match parameters without regard to case, and the Unknown line does not stop the lines
// after it. The bare "flag" sets the bool parameter to 1.
TEST(KeyValueLines, ConfigLinesSetParametersUntilTheEnd) {
  plat::Configuration config("KeyValueTest");
  config.addStringParam("Name", "k", "", false);
  config.addIntParam("Count", "k", 0, false, 0, 100);
  config.addBoolParam("Flag", "k", false, false);
  const char text[] = "name=abc\nUnknown=1\nCount=7\nflag\n";
  rdr::MemInStream in(text, int(sizeof(text) - 1));
  plat::readConfigLines(in, config, 10);
  EXPECT_STREQ("abc", config.getParam("Name")->getValueStrAt(10).str());
  EXPECT_EQ(7, config.getParam("Count")->getInt());
  EXPECT_EQ(1, config.getParam("Flag")->getInt());
}

TEST(KeyValueLines, CollectChangedValuesCountsOnlyNewEntries) {
  plat::Configuration reference("Reference");
  reference.addStringParam("Name", "k", "same", false);
  reference.addIntParam("Count", "k", 1, false, 0, 100);
  plat::Configuration config("Config");
  config.addStringParam("Name", "k", "same", false);
  config.addIntParam("Count", "k", 1, false, 0, 100);
  config.addIntParam("OnlyHere", "k", 5, false, 0, 100);
  config.set("Count", "9", 10);

  plat::KeyValueMap map;
  map["name"] = plat::String("old");
  // Only Count differs from the reference: Name equals it, and OnlyHere has no counterpart there.
  // A second call finds the map already holding "9" and counts nothing.
  EXPECT_EQ(1, plat::collectChangedValues(config, reference, map));
  EXPECT_EQ("9", valueText(map, "Count"));
  EXPECT_EQ("old", valueText(map, "Name"));  // Name does not differ: left alone
  EXPECT_EQ("<none>", valueText(map, "OnlyHere"));
  EXPECT_EQ(0, plat::collectChangedValues(config, reference, map));
}

}  // namespace
