/*
 * Tests the configuration parameter types (bool, int, enum, string, s64 and binary) through their
 * text forms, range checks and values at several priorities. It also covers change announcements
 * and change logging, flag words, the log form of values, cloning, copying values, resetting,
 * description keys under different locales, and fatal misuse. CaptureDest records what the
 * ConfigParameter log source writes, and Listener records each announcement as "name@priority".
 * Each test builds its own Configuration, so the tests share no state apart from the address log
 * filter, which is reset at the end of the test that sets it.
 */
#include "tqcore/base/plat/ConfigParameter.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "tqcore/base/cmdline/PlatTranslations.h"
#include "tqcore/base/loc/LocaleSetter.h"
#include "tqcore/base/plat/AssertionFail.h"
#include "tqcore/base/plat/Configuration.h"
#include "tqcore/base/plat/Exception.h"
#include "tqcore/base/plat/LogDest.h"
#include "tqcore/base/plat/LogSrc.h"
#include "tqcore/base/plat/StrUtil.h"
#include "tqcore/base/plat/Utf8.h"

namespace {

// Start-up registers the catalogue and its hooks before the command line
// is read; so does this program before any test.
const intptr_t registered = plat::addPlatTranslations(0);

// One captured log line; equality and the stream operator let gtest compare and print whole lists.
struct Rec {
  int level;
  std::string text;
  bool operator==(const Rec& o) const { return level == o.level && text == o.text; }
};

std::ostream& operator<<(std::ostream& os, const Rec& r) {
  return os << "{" << r.level << ", \"" << r.text << "\"}";
}

using Recs = std::vector<Rec>;

// Records what the "ConfigParameter" log source writes, at every level.
class CaptureDest : public plat::LogDest {
public:
  // The override routes the ConfigParameter source to this destination by name before logging is
  // initialised; the destructor removes the override again.
  CaptureDest() : LogDest("paramcap") {
    plat::setLogOverride("ConfigParameter:paramcap:200");
    plat::initLogging();
  }
  ~CaptureDest() override { plat::setLogOverride(nullptr); }
  void write(int level, const char* source, const char* text) override {
    // Lines from any other source are ignored.
    if (strcmp(source, "ConfigParameter") == 0) recs.push_back(Rec{level, text});
  }
  Recs recs;
};

// Records every change announcement.
class Listener : public plat::ParameterChangedCallback {
public:
  void parameterChanged(plat::ConfigParameter* parameter, int priority) override {
    calls.push_back(std::string(parameter->getName()) + "@" + std::to_string(priority));
  }
  std::vector<std::string> calls;
};

using Calls = std::vector<std::string>;

// Shows a null String as "<null>" so it is not confused with an empty one.
std::string text(const plat::String& s) { return s.isNull() ? "<null>" : s.str(); }

// Null and empty texts count as true, and the words are accepted in any case. A leading or
// trailing space, "2" and "01" are all refused.
TEST(plat_ConfigParameter_Bool, TextForms) {
  struct Case {
    const char* text;
    bool accepted;
    int value;
  } cases[] = {
      {nullptr, true, 1}, {"", true, 1},     {"1", true, 1},    {"on", true, 1},
      {"TRUE", true, 1},  {"yEs", true, 1},  {"0", true, 0},    {"Off", true, 0},
      {"false", true, 0}, {"NO", true, 0},   {" 1", false, -1}, {"2", false, -1},
      {"01", false, -1},  {"yes ", false, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text ? c.text : "<null>");
    plat::Configuration cfg("Test");
    // The opposite default shows that an accepted text really set the value.
    plat::BoolParameter p("B", "a flag", c.value != 1, false, &cfg);
    int before = p.getInt();
    EXPECT_EQ(p.setParam(c.text, 10), c.accepted);
    EXPECT_EQ(p.getInt(), c.accepted ? c.value : before);
    // A refused text leaves the priority at 0, the default.
    EXPECT_EQ(p.getPriority(), c.accepted ? 10 : 0);
  }
}

// A refused text is logged at level 0 with the text in quotes. setInt accepts any number and
// stores nonzero as 1, so -4 reads back as 1.
TEST(plat_ConfigParameter_Bool, RefusedTextIsLoggedAsAnError) {
  CaptureDest log;
  plat::Configuration cfg("Test");
  plat::BoolParameter p("Flag", "a flag", false, false, &cfg);
  EXPECT_FALSE(p.setParam(" 1", 10));
  EXPECT_EQ(log.recs, (Recs{{0, "Bool parameter Flag: invalid value ' 1'"}}));
  EXPECT_TRUE(p.setInt(-4, 10));
  EXPECT_EQ(p.getInt(), 1);
  EXPECT_EQ(text(p.getValueStr()), "1");
}

// Accepts hex with 0x or 0X, octal with a leading 0, a leading space and a plus sign. It refuses a
// trailing space, "08", "1e2", empty or null text, and anything outside 0..100.
TEST(plat_ConfigParameter_Int, TextFormsWithinRange) {
  struct Case {
    const char* text;
    bool accepted;
    int value;
  } cases[] = {
      {"0", true, 0},      {"100", true, 100}, {"0x10", true, 16}, {"010", true, 8},
      {" 7", true, 7},     {"+5", true, 5},    {"0X1f", true, 31}, {"101", false, 0},
      {"-1", false, 0},    {"12ab", false, 0}, {"", false, 0},     {nullptr, false, 0},
      {"0x", false, 0},    {"7 ", false, 0},   {"08", false, 0},   {"1e2", false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text ? c.text : "<null>");
    plat::Configuration cfg("Test");
    plat::IntParameter p("N", "a number", 50, false, &cfg, 0, 100);
    EXPECT_EQ(p.setParam(c.text, 10), c.accepted);
    EXPECT_EQ(p.getInt(), c.accepted ? c.value : 50);
  }
}

// Only values that fit in 32 bits are taken; a refused text leaves INT32_MAX in force.
TEST(plat_ConfigParameter_Int, ValuesMustFitThirtyTwoBits) {
  plat::Configuration cfg("Test");
  plat::IntParameter p("N", "a number", 0, false, &cfg);
  EXPECT_TRUE(p.setParam("-2147483648", 10));
  EXPECT_EQ(p.getInt(), INT32_MIN);
  EXPECT_TRUE(p.setParam("0x7fffffff", 10));
  EXPECT_EQ(p.getInt(), INT32_MAX);
  EXPECT_FALSE(p.setParam("2147483648", 10));
  EXPECT_FALSE(p.setParam("99999999999999999999999", 10));
  EXPECT_EQ(p.getInt(), INT32_MAX);
  EXPECT_EQ(text(p.getValueStr()), "2147483647");
}

// The default 500 lies outside 0..100 and is kept as given, while setInt checks the range.
TEST(plat_ConfigParameter_Int, DefaultIsNotRangeCheckedButSetIntIs) {
  plat::Configuration cfg("Test");
  plat::IntParameter p("N", "a number", 500, false, &cfg, 0, 100);
  EXPECT_EQ(p.getInt(), 500);
  EXPECT_FALSE(p.setInt(101, 10));
  EXPECT_TRUE(p.setInt(100, 10));
  EXPECT_EQ(p.getInt(), 100);
}

// A null-terminated list of names; a name's index is its int value.
const char* const kLevels[] = {"none", "low", "high", nullptr};

// Names match in any case and the value is the index, so the maximum is the count less one.
// Digits, null and unknown names are refused. An unknown or null default falls back to index 0.
TEST(plat_ConfigParameter_Enum, AcceptsNamesInAnyCaseButNotNumbers) {
  plat::Configuration cfg("Test");
  plat::EnumParameter p("Level", "a level", "LOW", kLevels, false, &cfg);
  EXPECT_EQ(p.getInt(), 1);
  EXPECT_EQ(p.getMaximum(), 2);
  EXPECT_TRUE(p.setParam("HIGH", 10));
  EXPECT_EQ(p.getInt(), 2);
  EXPECT_EQ(text(p.getValueStr()), "high");
  EXPECT_FALSE(p.setParam("2", 10));
  EXPECT_FALSE(p.setParam(nullptr, 10));
  EXPECT_FALSE(p.setParam("medium", 10));
  EXPECT_FALSE(p.setInt(3, 10));
  EXPECT_EQ(p.getInt(), 2);
  EXPECT_EQ(text(p.valueToString(0)), "none");
  EXPECT_STREQ(p.getTypeName(), "enum");

  plat::EnumParameter unknownDefault("Other", "x", "bogus", kLevels, false, &cfg);
  plat::EnumParameter nullDefault("Third", "x", nullptr, kLevels, false, &cfg);
  EXPECT_EQ(unknownDefault.getInt(), 0);
  EXPECT_EQ(nullDefault.getInt(), 0);
}

// Null is refused but empty is accepted. Invalid UTF-8 throws BadUtf8 instead of returning false
// and leaves the value as it was; the default stays at priority 0.
TEST(plat_ConfigParameter_String, AcceptsValidUtf8Only) {
  plat::Configuration cfg("Test");
  plat::StringParameter p("Name", "a name", "dflt", false, &cfg);
  EXPECT_FALSE(p.setParam(nullptr, 10));
  EXPECT_TRUE(p.setParam("", 10));
  EXPECT_EQ(text(p.getValueStr()), "");
  EXPECT_TRUE(p.setParam("gr\xc3\xbc\xc3\x9f", 10));
  try {
    p.setParam("bad \xc3", 10);
    FAIL() << "invalid UTF-8 accepted";
  } catch (const plat::BadUtf8& e) {
    EXPECT_STREQ(e.str(), "Bad UTF-8 string for Name");
  }
  EXPECT_EQ(text(p.getValueStr()), "gr\xc3\xbc\xc3\x9f");
  EXPECT_EQ(text(p.getValueStrAt(0)), "dflt");
}

// Two forms are accepted. One is "int64:" plus 16 hex digits, kept exactly as written. The other
// is 16 bare hex digits read as little-endian bytes and stored in the prefixed form in lower case:
// "ff00000000000000" gives 255. The prefix is case-sensitive, and any other digit count is
// refused.
TEST(plat_ConfigParameter_S64, TextForms) {
  struct Case {
    const char* text;
    bool accepted;
    const char* stored;
    int64_t value;
  } cases[] = {
      {"int64:00000000000000FF", true, "int64:00000000000000FF", 255},
      {"ff00000000000000", true, "int64:00000000000000ff", 255},
      {"0100000000000080", true, "int64:8000000000000001", INT64_MIN + 1},
      {"int64:ffffffffffffffff", true, "int64:ffffffffffffffff", -1},
      {"int64:0000000000000xyz", false, nullptr, 0},
      {"int64:000000000000000000", false, nullptr, 0},
      {"INT64:00000000000000ff", false, nullptr, 0},
      {"ff000000000000", false, nullptr, 0},
      {"ff00000000000000ff", false, nullptr, 0},
      {"", false, nullptr, 0},
      {nullptr, false, nullptr, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text ? c.text : "<null>");
    plat::Configuration cfg("Test");
    plat::S64Parameter p("Id", "an id", 7, false, &cfg);
    EXPECT_EQ(p.setParam(c.text, 10), c.accepted);
    EXPECT_EQ(text(p.getValueStr()), c.accepted ? c.stored : "int64:0000000000000007");
    EXPECT_EQ(p.getS64(), c.accepted ? c.value : 7);
  }
}

// setS64 stores the prefixed form with 16 lower-case digits, so -2 becomes ...fffe.
TEST(plat_ConfigParameter_S64, SetS64WritesBigEndianHex) {
  plat::Configuration cfg("Test");
  plat::S64Parameter p("Id", "an id", 0, false, &cfg);
  EXPECT_TRUE(p.setS64(1, 10));
  EXPECT_EQ(text(p.getValueStr()), "int64:0000000000000001");
  EXPECT_TRUE(p.setS64(-2, 10));
  EXPECT_EQ(text(p.getValueStr()), "int64:fffffffffffffffe");
  EXPECT_EQ(p.getS64(), -2);
  EXPECT_STREQ(p.getTypeName(), "s64");
}

// Hex text of even length in any case is stored in lower case. Odd length, digits that are not
// hex, spaces and null are refused, and empty gives zero bytes. The change log and
// getValueStrAt(10) show "<binary>" rather than the bytes.
TEST(plat_ConfigParameter_Binary, HexTextAndHiddenLogValue) {
  CaptureDest log;
  plat::Configuration cfg("Test");
  plat::BinaryParameter p("Key", "a key", "\x01", 1, false, &cfg);
  EXPECT_TRUE(p.isHidden());
  EXPECT_TRUE(p.setParam("0A0b", 10));
  plat::MBuf<unsigned char> bytes;
  p.getBinary(bytes);
  ASSERT_EQ(bytes.length(), 2);
  EXPECT_EQ(bytes[0], 0x0a);
  EXPECT_EQ(bytes[1], 0x0b);
  EXPECT_EQ(text(p.getValueStr()), "0a0b");
  EXPECT_EQ(text(p.getValueStrAt(10)), "<binary>");
  EXPECT_EQ(text(p.getValueStrAt(20)), "<null>");
  EXPECT_EQ(text(p.getAllValues()[0]), "01");
  EXPECT_EQ(log.recs, (Recs{{100, "set Key(binary) to <binary>, priority 10"}}));

  for (const char* bad : {"0a0", "zz", "0a 0", static_cast<const char*>(nullptr)}) {
    SCOPED_TRACE(bad ? bad : "<null>");
    EXPECT_FALSE(p.setParam(bad, 10));
  }
  EXPECT_TRUE(p.setParam("", 10));
  p.getBinary(bytes);
  EXPECT_EQ(bytes.length(), 0);
}

// The secure marking of a stored buffer comes back through getBinary and is kept by clone.
TEST(plat_ConfigParameter_Binary, WipeOnFreeFlagTravelsWithTheValue) {
  plat::Configuration cfg("Test");
  plat::BinaryParameter p("Key", "a key", "", 0, false, &cfg);
  plat::MBuf<unsigned char> out;
  p.getBinary(out);
  EXPECT_FALSE(out.isSecure());

  plat::MBuf<unsigned char> secret(reinterpret_cast<const unsigned char*>("s3"), 2, true);
  EXPECT_TRUE(p.setBinary(secret, 10));
  p.getBinary(out);
  EXPECT_TRUE(out.isSecure());
  EXPECT_EQ(out.length(), 2);

  std::unique_ptr<plat::ConfigParameter> copy(p.clone(&cfg));
  plat::MBuf<unsigned char> cloned;
  static_cast<plat::BinaryParameter*>(copy.get())->getBinary(cloned);
  EXPECT_TRUE(cloned.isSecure());
}

// Setting the same text again at the same priority is neither announced nor logged, but texts
// compare case-sensitively, so "B" counts as a change.
TEST(plat_ConfigParameter, SameValueTwiceIsAnnouncedAndLoggedOnce) {
  CaptureDest log;
  plat::Configuration cfg("Test");
  plat::StringParameter p("Name", "a name", "a", false, &cfg);
  Listener first, second;
  p.addListener(&first);
  p.addListener(&second);
  EXPECT_TRUE(p.setParam("b", 10));
  EXPECT_TRUE(p.setParam("b", 10));
  EXPECT_EQ(first.calls, (Calls{"Name@10"}));
  EXPECT_EQ(second.calls, (Calls{"Name@10"}));
  EXPECT_EQ(log.recs, (Recs{{100, "set Name(string) to b, priority 10"}}));
  // Case matters for texts.
  EXPECT_TRUE(p.setParam("B", 10));
  EXPECT_EQ(first.calls.size(), 2u);
}

// Stands in for the program's address filter.
std::string bracketed(const std::string& text) { return "[" + text + "]"; }

// Each parameter declares how logs write its values: as they are, as an
// address (through the program's address filter; hidden while none is
// installed) or as a secret (always hidden). An empty value holds nothing.
TEST(plat_ConfigParameter, TheChangeLogWritesEachValueInItsDeclaredForm) {
  // The flags set how values are logged. Without flags, or with noPolicy only, the value appears
  // as is. With address it goes through the filter, or shows "<redacted>" when no filter is
  // installed. With secret it always shows "<hidden>", even with address. An empty value logs as
  // empty.
  struct Case {
    const char* flags;
    bool hook;
    const char* value;
    const char* logged;
  } cases[] = {
      {nullptr, true, "logs/a@b", "logs/a@b"},
      {nullptr, false, "logs/a@b", "logs/a@b"},
      {"noPolicy", true, "https://u:pw@h/?t=T", "https://u:pw@h/?t=T"},
      {"address", true, "https://u:pw@h/?t=T", "[https://u:pw@h/?t=T]"},
      {"address", false, "https://u:pw@h/?t=T", "<redacted>"},
      {"noPolicy,address", false, "ploxa://done?state=S", "<redacted>"},
      {"secret", true, "pw-1", "<hidden>"},
      {"secret", false, "https://h/", "<hidden>"},
      {"secret,address", true, "https://h/", "<hidden>"},
      {"secret", true, "", ""},
      {"address", false, "", ""},
  };
  for (const Case& c : cases) {
    // The filter is a global setting, so it is installed per case and cleared after the loop.
    plat::ConfigParameter::setAddressLogFilter(c.hook ? &bracketed : nullptr);
    CaptureDest log;
    plat::Configuration cfg("Test");
    plat::StringParameter p("Name", "a name", c.value, false, &cfg, c.flags);
    EXPECT_TRUE(p.setParam(c.value, 10));
    // The unset line shows the value now in force, here the default, which equals c.value, so both
    // lines use the same form.
    p.unset(10, true);
    std::string logged = c.logged;
    EXPECT_EQ(log.recs,
              (Recs{{100, "set Name(string) to " + logged + ", priority 10"},
                    {100, "unset Name(string) priority 10, now " + logged + ", priority 0"}}))
        << (c.flags ? c.flags : "(no flags)") << " " << c.value;
    // A clone keeps the declaration.
    plat::Configuration other("Other");
    EXPECT_EQ(p.getLogForm(), p.clone(&other)->getLogForm());
  }
  plat::ConfigParameter::setAddressLogFilter(nullptr);
}

// The highest priority present decides the value. Setting a lower priority still stores and
// announces it, but logs at level 110 instead of 100. Unsetting priority 0 or an absent priority
// changes nothing and announces nothing.
TEST(plat_ConfigParameter, ValuesPerPriority) {
  CaptureDest log;
  plat::Configuration cfg("Test");
  plat::IntParameter p("Port", "a port", 1, false, &cfg);
  Listener listener;
  p.addListener(&listener);

  EXPECT_TRUE(p.setInt(5, 10));
  EXPECT_TRUE(p.setParam("7", 0));
  EXPECT_EQ(p.getInt(), 5);
  EXPECT_EQ(p.getPriority(), 10);
  EXPECT_TRUE(p.hasPriority(0));
  EXPECT_FALSE(p.hasPriority(30));

  p.unset(10, true);
  EXPECT_EQ(p.getInt(), 7);
  EXPECT_EQ(p.getPriority(), 0);

  // Neither priority 0 nor an absent priority is ever removed.
  p.unset(0, true);
  p.unset(30, true);
  EXPECT_EQ(p.getInt(), 7);

  EXPECT_EQ(listener.calls, (Calls{"Port@10", "Port@0", "Port@10"}));
  EXPECT_EQ(log.recs, (Recs{{100, "set Port(int) to 5, priority 10"},
                            {110, "set Port(int) to 7, priority 0"},
                            {100, "unset Port(int) priority 10, now 7, priority 0"}}));
}

// Negative priorities are kept below the default at 0, so getAllValues holds -5, 0 and 10 after 30
// is removed.
TEST(plat_ConfigParameter, LowerAndNegativePrioritiesWaitBelowTheValueInForce) {
  plat::Configuration cfg("Test");
  plat::StringParameter p("Name", "a name", "default", false, &cfg);
  EXPECT_TRUE(p.setParam("policy", 30));
  EXPECT_TRUE(p.setParam("pref", 10));
  EXPECT_TRUE(p.setParam("low", -5));
  EXPECT_EQ(text(p.getValueStr()), "policy");
  p.unset(30, false);
  EXPECT_EQ(text(p.getValueStr()), "pref");
  std::map<int, plat::String> all = p.getAllValues();
  ASSERT_EQ(all.size(), 3u);
  EXPECT_EQ(text(all[-5]), "low");
  EXPECT_EQ(text(all[0]), "default");
  EXPECT_EQ(text(all[10]), "pref");
}

// noPolicy refuses priority 30 exactly, through either setter, with no change, no announcement and
// no log line, while 31 is accepted. hasFlag is case-sensitive.
TEST(plat_ConfigParameter, NoPolicyRefusesPriorityThirtyOnly) {
  CaptureDest log;
  plat::Configuration cfg("Test");
  plat::BoolParameter p("Flag", "a flag", false, false, &cfg, "x,noPolicy");
  Listener listener;
  p.addListener(&listener);
  EXPECT_TRUE(p.hasFlag("noPolicy"));
  EXPECT_FALSE(p.hasFlag("nopolicy"));
  EXPECT_FALSE(p.setParam("1", 30));
  EXPECT_FALSE(p.setInt(1, 30));
  EXPECT_EQ(p.getInt(), 0);
  EXPECT_TRUE(listener.calls.empty());
  EXPECT_TRUE(log.recs.empty());
  EXPECT_TRUE(p.setParam("1", 31));
  EXPECT_EQ(p.getInt(), 1);
  EXPECT_EQ(p.getPriority(), 31);
}

// setFlags adds words to the set; null adds none, and the empty word between the two commas is
// kept.
TEST(plat_ConfigParameter, FlagWordsKeepEmptyWords) {
  plat::Configuration cfg("Test");
  plat::BoolParameter p("Flag", "a flag", false, false, &cfg, "b,,a");
  p.setFlags("c");
  p.setFlags(nullptr);
  EXPECT_EQ(p.getFlags(), (std::set<std::string>{"", "a", "b", "c"}));
}

// With change logging off, neither set nor unset writes a line.
TEST(plat_ConfigParameter, ChangeLoggingOffLogsNothing) {
  CaptureDest log;
  plat::Configuration cfg("Test");
  cfg.setChangeLogging(false);
  plat::IntParameter p("N", "n", 0, false, &cfg);
  EXPECT_TRUE(p.setInt(3, 10));
  p.unset(10, true);
  EXPECT_TRUE(log.recs.empty());
}

// The clone goes to the head of the target configuration's list. It shares the name pointer and
// keeps hidden, flags, bounds and every priority, but starts with no listeners and changes
// independently of the original.
TEST(plat_ConfigParameter, CloneKeepsEveryPriorityButNoListeners) {
  plat::Configuration from("From");
  plat::Configuration to("To");
  plat::IntParameter older("Older", "x", 0, false, &to);
  plat::IntParameter p("Count", "a count", 1, true, &from, 0, 50, "noPolicy");
  Listener listener;
  p.addListener(&listener);
  p.setInt(2, 10);
  p.setInt(3, -1);

  std::unique_ptr<plat::ConfigParameter> copy(p.clone(&to));
  auto* c = dynamic_cast<plat::IntParameter*>(copy.get());
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(to.getFirstParam(), c);
  EXPECT_EQ(c->getNext(), &older);
  EXPECT_EQ(c->getConfiguration(), &to);
  EXPECT_EQ(c->getName(), p.getName());  // referenced, not copied
  EXPECT_TRUE(c->getHiddenByte());
  EXPECT_TRUE(c->hasFlag("noPolicy"));
  EXPECT_EQ(c->getMaximum(), 50);
  ASSERT_EQ(c->getAllValues().size(), 3u);
  for (const auto& entry : p.getAllValues())
    EXPECT_EQ(text(c->getValueStrAt(entry.first)), text(entry.second)) << entry.first;
  listener.calls.clear();
  c->setInt(9, 10);
  EXPECT_TRUE(listener.calls.empty()) << "the clone told the original's listener";
  EXPECT_EQ(p.getInt(), 2);
}

// A parameter built from texts of its own, as a configuration reader does.
plat::EnumParameter* makeOwningEnum(plat::Configuration* cfg) {
  // The texts are allocated the way XmlConfig's reader allocates them; setOwnsTexts hands them to
  // the parameter.
  const char** names = new const char*[3];
  names[0] = plat::strDup("red");
  names[1] = plat::strDup("green");
  names[2] = nullptr;
  auto* p = new plat::EnumParameter(plat::strDup("Colour"), plat::strDup("a colour"), "green",
                                    names, false, cfg);
  p->setOwnsTexts(true);
  return p;
}

// Cloning an owning parameter copies its texts and names list, so the clone still works after the
// original is deleted.
TEST(plat_ConfigParameter, CloneOfOwningParameterDuplicatesItsTexts) {
  plat::Configuration cfg("Test");
  std::unique_ptr<plat::EnumParameter> p(makeOwningEnum(&cfg));
  std::unique_ptr<plat::ConfigParameter> copy(p->clone(&cfg));
  auto* c = static_cast<plat::EnumParameter*>(copy.get());
  EXPECT_TRUE(c->getOwnsTexts());
  EXPECT_NE(c->getName(), p->getName());
  EXPECT_STREQ(c->getName(), "Colour");
  EXPECT_STREQ(c->getDescription(), "a colour");
  EXPECT_NE(c->getNames(), p->getNames());
  p.reset();  // the clone must not depend on the original's texts
  EXPECT_EQ(text(c->getValueStr()), "green");
  EXPECT_TRUE(c->setParam("RED", 10));
}

// Afterwards the target holds exactly the source's priorities: t5 is removed and 0, 10 and 30 are
// set, each with one announcement. Copying from itself, or copying equal values again, announces
// nothing.
TEST(plat_ConfigParameter, CopyValuesFromMatchesEveryPriority) {
  plat::Configuration cfg("Test");
  plat::StringParameter target("Name", "n", "t0", false, &cfg);
  plat::StringParameter source("Name", "n", "s0", false, &cfg);
  target.setParam("t5", 5);
  target.setParam("t10", 10);
  source.setParam("s10", 10);
  source.setParam("s30", 30);
  Listener listener;
  target.addListener(&listener);

  target.copyValuesFrom(source);
  EXPECT_EQ(target.getAllValues().size(), 3u);
  for (const auto& entry : source.getAllValues())
    EXPECT_EQ(text(target.getValueStrAt(entry.first)), text(entry.second)) << entry.first;
  EXPECT_EQ(listener.calls, (Calls{"Name@5", "Name@0", "Name@10", "Name@30"}));

  listener.calls.clear();
  target.copyValuesFrom(target);
  target.copyValuesFrom(source);
  EXPECT_TRUE(listener.calls.empty());
}

// Binary, s64 and enum values come across through their text forms.
TEST(plat_ConfigParameter, CopyValuesFromCarriesTypedValuesThroughText) {
  plat::Configuration cfg("Test");
  plat::BinaryParameter a("Key", "k", "", 0, false, &cfg);
  plat::BinaryParameter b("Key", "k", "", 0, false, &cfg);
  b.setBinary("\x00\xff", 2, 10);
  a.copyValuesFrom(b);
  EXPECT_EQ(text(a.getValueStr()), "00ff");

  plat::S64Parameter s("Id", "i", 0, false, &cfg);
  plat::S64Parameter t("Id", "i", 0, false, &cfg);
  t.setS64(-9, 30);
  s.copyValuesFrom(t);
  EXPECT_EQ(s.getS64(), -9);

  plat::EnumParameter e("Level", "l", "none", kLevels, false, &cfg);
  plat::EnumParameter f("Level", "l", "none", kLevels, false, &cfg);
  f.setParam("high", 10);
  e.copyValuesFrom(f);
  EXPECT_EQ(e.getInt(), 2);
}

// Returns false when only the default is present. Otherwise it drops every other priority and,
// with true, announces once at 0; with false it still resets but stays silent.
TEST(plat_ConfigParameter, ResetToDefault) {
  plat::Configuration cfg("Test");
  plat::IntParameter p("N", "n", 1, false, &cfg);
  Listener listener;
  p.addListener(&listener);
  EXPECT_FALSE(p.resetToDefault(true));
  p.setInt(2, 10);
  p.setInt(3, 30);
  p.setInt(0, -3);
  listener.calls.clear();
  EXPECT_TRUE(p.resetToDefault(true));
  EXPECT_EQ(p.getAllValues().size(), 1u);
  EXPECT_EQ(p.getInt(), 1);
  EXPECT_EQ(listener.calls, (Calls{"N@0"}));
  p.setInt(2, 10);
  listener.calls.clear();
  EXPECT_TRUE(p.resetToDefault(false));
  EXPECT_TRUE(listener.calls.empty());
}

// Each new parameter becomes the head of its configuration's list.
TEST(plat_ConfigParameter, ParametersLinkNewestFirst) {
  plat::Configuration cfg("Test");
  plat::BoolParameter a("A", "a", false, false, &cfg);
  plat::BoolParameter b("B", "b", false, false, &cfg);
  EXPECT_EQ(cfg.getFirstParam(), &b);
  EXPECT_EQ(b.getNext(), &a);
  EXPECT_EQ(a.getNext(), nullptr);
}

// A key is translated in the current locale and an unknown key comes back as itself; plain
// descriptions do not change. Each LocaleSetter applies only while it is in scope.
TEST(plat_ConfigParameter, DescriptionKeyGivesTheTextOfTheLanguage) {
  plat::Configuration cfg("Test");
  plat::StringParameter keyed("LogDir", plat::DescKey("plat_param_logdir"), "", false, &cfg);
  plat::StringParameter plain("Plain", "plain text", "", false, &cfg);
  plat::StringParameter unknown("Unknown", plat::DescKey("plat_no_such_key"), "", false, &cfg);
  {
    loc::LocaleSetter english("en");
    EXPECT_STREQ(keyed.getDescription(), "Directory in which to store log output directed to file.");
    EXPECT_STREQ(plain.getDescription(), "plain text");
    EXPECT_STREQ(unknown.getDescription(), "plat_no_such_key");
  }
  loc::LocaleSetter german("de_DE");
  EXPECT_STREQ(keyed.getDescription(),
               "Verzeichnis, in dem die in eine Datei geleitete Protokollausgabe gespeichert wird.");
}

// A parameter without any description, and a string parameter with a null default, both end the
// process with the messages shown.
TEST(plat_ConfigParameterDeathTest, ConstructorMisuseIsFatal) {
  plat::Configuration cfg("Test");
  EXPECT_DEATH(plat::BoolParameter("NoDesc", static_cast<const char*>(nullptr), false, false, &cfg),
               "Assertion 'desc \\|\\| locDesc' failed");
  EXPECT_DEATH(plat::StringParameter("Str", "s", nullptr, false, &cfg),
               "Default value <null> for Str not allowed");
}

}  // namespace
