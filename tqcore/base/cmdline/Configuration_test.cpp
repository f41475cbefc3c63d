/*
 * Exercises plat::Configuration through its public calls: command-line parsing into parameters at
 * priority 10, help-argument detection and the help callback, name lookup across a parent and its
 * children, aliases, copying and comparing groups, logging, and the layout of the usage listing.
 * Most tests build a fresh group (StartupParams or ListingParams) whose parameters register with
 * it from their constructors, so each test starts from defaults. The global group is shared by the
 * tests that use it. A global test environment switches texts to English for the whole run, and
 * the translation catalogue is registered at static initialisation, before any test runs.
 * parseError turns a thrown plat::Exception into its text, so failures compare as plain strings.
 */
#include "tqcore/base/plat/Configuration.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "testsupport/LogCapture.h"
#include "tqcore/base/cmdline/PlatTranslations.h"
#include "tqcore/base/loc/LocaleSetter.h"
#include "tqcore/base/loc/Localize.h"
#include "tqcore/base/plat/AssertionFail.h"
#include "tqcore/base/plat/LogDest.h"
#include "tqcore/base/plat/LogDestFile.h"
#include "tqcore/base/plat/LogSrc.h"
#include "tqcore/base/plat/ParameterAlias.h"
#include "tqcore/base/plat/Utf8.h"
#include "testsupport/TempDir.h"

namespace {

// Start-up registers the catalogue and its hooks before the command line
// is read; so does this program before any test.
const intptr_t registered = plat::addPlatTranslations(0);

using Strings = std::vector<std::string>;

// The tests read the English texts, whatever the machine's language.
class EnglishTexts : public testing::Environment {
public:
  // The setter lives from SetUp to TearDown, so every test reads English texts unless it sets a
  // language of its own, as ErrorTextFollowsTheLanguage does.
  void SetUp() override { english_.reset(new loc::LocaleSetter("en")); }
  void TearDown() override { english_.reset(); }

private:
  std::unique_ptr<loc::LocaleSetter> english_;
};
// gtest takes ownership of the environment; keeping the returned pointer in a namespace-scope
// constant makes the registration happen at static initialisation, before RUN_ALL_TESTS.
testing::Environment* const englishTexts = testing::AddGlobalTestEnvironment(new EnglishTexts);

// A null string becomes "<null>", so a null result never compares equal to the empty text "".
std::string text(const plat::String& s) { return s.isNull() ? "<null>" : s.str(); }

// Records every change announcement as "name@priority".
class Listener : public plat::ParameterChangedCallback {
public:
  // Called once per change: setting Locale from the command line records "Locale@10".
  void parameterChanged(plat::ConfigParameter* parameter, int priority) override {
    calls.push_back(std::string(parameter->getName()) + "@" + std::to_string(priority));
  }
  // Kept in arrival order, so a test can check both which parameters changed and the order the
  // arguments were read in.
  Strings calls;
};

// The help callback of the tests: records each call.
struct HelpCall {
  int level;
  plat::Configuration* configuration;
};
// Shared by all tests; a test that counts calls must clear it first.
std::vector<HelpCall> helpCalls;
// Records the group passed, so a test can check that the callback got the group whose
// parseCommandLine ran.
void recordHelp(int level, plat::Configuration& configuration) {
  helpCalls.push_back(HelpCall{level, &configuration});
}

// The parameters the product's start-up reads from the command line.
struct StartupParams {
  // Declared first, so it is built before the parameters that register with it and destroyed after
  // them.
  plat::Configuration cfg{"Test"};
  plat::StringParameter locale{"Locale", "language", "", false, &cfg};
  plat::StringParameter logDir{"LogDir", "log directory", "/var/log", false, &cfg};
  plat::BoolParameter compactLog{"CompactLog", "short lines", false, false, &cfg};
  plat::StringParameter logFile{"LogFile", "log file", "", false, &cfg};
  // Accepts 1 to 65535 only; RefusedValuesAreBadArguments relies on 0 being refused.
  plat::IntParameter port{"Port", "a port", 80, false, &cfg, 1, 65535};
  Listener listener;

  // Every parameter reports to one listener, so calls holds the whole group's changes in one
  // sequence.
  StartupParams() {
    std::vector<plat::ConfigParameter*> all = {&locale, &logDir, &compactLog, &logFile, &port};
    for (plat::ConfigParameter* p : all) p->addListener(&listener);
  }
};

// Runs parseCommandLine and gives the exception text, "" when none.
std::string parseError(plat::Configuration& cfg, std::vector<const char*> args,
                       plat::Configuration::HelpCallback help, std::string* typeName = nullptr) {
  // parseCommandLine takes a null-terminated array, as argv is; args is taken by value, so the
  // caller's list gets no terminator.
  args.push_back(nullptr);
  try {
    cfg.parseCommandLine(args.data(), help);
  } catch (const plat::Exception& e) {
    // Filled only when something is thrown; on success it stays as the caller left it.
    if (typeName) *typeName = e.typeName();
    return e.str();
  }
  // An empty text means no exception; a false return (help asked for) is not told apart from
  // success here.
  return "";
}

TEST(plat_Configuration_CommandLine, AssignmentsAndPairsSetAtPriorityTen) {
  testsupport::TempDir dir;
  StartupParams p;
  std::string logDirArg = "LogDir=" + dir.path();
  // Four forms in one call: -name=value, name=value without a dash, a bare boolean with two
  // dashes, and -name followed by its value as the next argument.
  const char* args[] = {"-Locale=fr", logDirArg.c_str(), "--CompactLog", "-LogFile", "f", nullptr};
  // True because no help argument appears.
  EXPECT_TRUE(p.cfg.parseCommandLine(args, recordHelp));

  EXPECT_EQ(text(p.locale.getValueStr()), "fr");
  EXPECT_EQ(text(p.logDir.getValueStr()), dir.path());
  // The bare --CompactLog turns the boolean on, read back as 1.
  EXPECT_EQ(p.compactLog.getInt(), 1);
  EXPECT_EQ(text(p.logFile.getValueStr()), "f");
  // One announcement per argument, each at priority 10, in command-line order.
  EXPECT_EQ(p.listener.calls, (Strings{"Locale@10", "LogDir@10", "CompactLog@10", "LogFile@10"}));
}

TEST(plat_Configuration_CommandLine, TheProductParametersTakeTheCommandLine) {
  // The log file's parameters live beside the file destination: link it in.
  plat::LogDestFile* (*volatile fileDest)() = &plat::getFileLogDest;
  (void)fileDest;
  testsupport::TempDir dir;
  plat::Configuration& global = plat::Configuration::global();
  std::string logDirArg = "LogDir=" + dir.path();
  // -psn_0_42 comes first and must be skipped, not reported as a bad argument.
  const char* args[] = {"-psn_0_42", "-Locale=fr", logDirArg.c_str(), "--CompactLog",
                        "-LogFile", "f", nullptr};
  EXPECT_TRUE(global.parseCommandLine(args, recordHelp));
  // Reading at priority 10 checks the command-line layer alone, whatever other layers of the
  // shared group hold.
  EXPECT_EQ(text(global.getStringParam("Locale")->getValueStrAt(10)), "fr");
  EXPECT_EQ(text(global.getStringParam("LogDir")->getValueStrAt(10)), dir.path());
  EXPECT_EQ(text(global.getBoolParam("CompactLog")->getValueStrAt(10)), "1");
  EXPECT_EQ(text(global.getStringParam("LogFile")->getValueStrAt(10)), "f");
}

TEST(plat_Configuration_CommandLine, ErrorTextFollowsTheLanguage) {
  // Overrides the English environment for this test only; its scope ends with the test.
  loc::LocaleSetter french("fr");
  StartupParams p;
  // The French text has the English shape: the argument quoted, then the help hint, present
  // because recordHelp is passed.
  EXPECT_EQ(parseError(p.cfg, {"-Bogus"}, recordHelp),
            "Argument incorrect '-Bogus'.  Exécutez avec -help pour afficher l'utilisation.");
}

TEST(plat_Configuration_CommandLine, EquivalentForms) {
  // Each case lists the arguments and the LogFile value expected at priority 10, or null when the
  // first argument must be rejected. Names match regardless of case, only the first '=' splits
  // name from value ("a=b" stays whole), and an empty value after '=' is accepted.
  struct Case {
    std::vector<const char*> args;
    const char* logFile;
  } cases[] = {
      {{"logfile=a"}, "a"},
      {{"-LOGFILE=a=b"}, "a=b"},
      {{"--LogFile=c"}, "c"},
      {{"-LogFile="}, ""},
      {{"-LogFile", "-x"}, "-x"},
      {{"LogFile", "d"}, nullptr},   // a pair needs the "-"
      {{"--LogFile", "e"}, nullptr}, // and a single one
      {{"-LogFile"}, nullptr},       // a bare name only turns booleans on
  };
  for (const Case& c : cases) {
    // args[0] is the argument any error must quote.
    std::vector<const char*> args = c.args;
    SCOPED_TRACE(args[0]);
    StartupParams p;
    // No help callback, so a rejected argument yields the bare "Bad argument" text with no hint.
    std::string error = parseError(p.cfg, args, nullptr);
    if (c.logFile) {
      EXPECT_EQ(error, "");
      EXPECT_EQ(text(p.logFile.getValueStrAt(10)), c.logFile);
    } else {
      EXPECT_EQ(error, std::string("Bad argument '") + args[0] + "'.");
      // A rejected case leaves nothing at priority 10, not even an empty value.
      EXPECT_FALSE(p.logFile.hasPriority(10));
    }
  }
}

TEST(plat_Configuration_CommandLine, ProcessSerialNumberIsSkippedAnywhere) {
  // -psn_ is skipped at the start, in the middle and at the end, including right after a bare
  // boolean, where it must not be read as that boolean's value.
  std::vector<std::vector<const char*>> cases = {
      {"-psn_0_123", "-Port=1"},
      {"-Port=1", "-psn_123", "-CompactLog"},
      {"-CompactLog", "-psn_123"},
  };
  for (const auto& c : cases) {
    StartupParams p;
    EXPECT_EQ(parseError(p.cfg, c, recordHelp), "");
  }
  StartupParams p;
  // This match is case sensitive, unlike parameter names: upper-case -PSN_1 is an ordinary bad
  // argument.
  EXPECT_EQ(parseError(p.cfg, {"-PSN_1"}, nullptr), "Bad argument '-PSN_1'.");
}

TEST(plat_Configuration_CommandLine, UnknownArgumentThrowsAndKeepsEarlierValues) {
  StartupParams p;
  std::string type;
  // Parsing stops at the first unknown argument: -Port=8 before it is already set, while
  // -Locale=de after it is never read.
  EXPECT_EQ(parseError(p.cfg, {"-Port=8", "-Bogus", "-Locale=de"}, recordHelp, &type),
            "Bad argument '-Bogus'.  Run with -help for usage.");
  // typeName names the exception kind, so a bad command-line argument can be told apart from other
  // plat::Exception kinds.
  EXPECT_EQ(type, "BadCmdLineArg");
  EXPECT_EQ(p.port.getInt(), 8);
  EXPECT_EQ(text(p.locale.getValueStr()), "");
  // Without a help callback the hint is left out.
  EXPECT_EQ(parseError(p.cfg, {"-Bogus"}, nullptr), "Bad argument '-Bogus'.");
}

TEST(plat_Configuration_CommandLine, RefusedValuesAreBadArguments) {
  // bad is the argument the error must quote: the -name=value, or the -name of a pair whose value
  // is refused; but when a bare name has already taken the boolean, the next word is an argument
  // of its own and is the one quoted.
  struct Case {
    std::vector<const char*> args;
    const char* bad;
  } cases[] = {
      {{"-Port=0"}, "-Port=0"},
      {{"-Port", "x"}, "-Port"},
      {{"-CompactLog", "0"}, "0"},  // the bare name took the boolean already
      {{"-CompactLog=maybe"}, "-CompactLog=maybe"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bad);
    StartupParams p;
    EXPECT_EQ(parseError(p.cfg, c.args, recordHelp),
              std::string("Bad argument '") + c.bad + "'.  Run with -help for usage.");
  }
  // Arguments before the refused one keep their effect: the bare -CompactLog has set 1 by the time
  // "0" fails.
  StartupParams p;
  parseError(p.cfg, {"-CompactLog", "0"}, nullptr);
  EXPECT_EQ(p.compactLog.getInt(), 1);
}

TEST(plat_Configuration_CommandLine, HelpArgumentsReachTheCallbackWithTheirLevel) {
  // Help words match regardless of case, and so does the level word after them: none gives 0,
  // "all" 1, "xml" 2, and an unknown word such as "more" falls back to 0.
  struct Case {
    std::vector<const char*> args;
    int level;
  } cases[] = {
      {{"-help"}, 0},
      {{"--help", "all"}, 1},
      {{"-h", "xml"}, 2},
      {{"/?", "XML"}, 2},
      {{"-Port=9", "-HELP", "ALL"}, 1},
      {{"-help", "more"}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.back());
    StartupParams p;
    helpCalls.clear();
    std::vector<const char*> args = c.args;
    args.push_back(nullptr);
    // A help argument makes parseCommandLine return false, so a caller can tell that help was
    // given instead of a normal run.
    EXPECT_FALSE(p.cfg.parseCommandLine(args.data(), recordHelp));
    // Exactly one call, even when the help argument follows an assignment.
    ASSERT_EQ(helpCalls.size(), 1u);
    EXPECT_EQ(helpCalls[0].level, c.level);
    EXPECT_EQ(helpCalls[0].configuration, &p.cfg);
  }
  // Without a callback a help argument is an ordinary bad argument.
  StartupParams p;
  EXPECT_EQ(parseError(p.cfg, {"-help"}, nullptr), "Bad argument '-help'.");
}

TEST(plat_Configuration_CommandLine, ParseArgsStopsAndReportsWhereItStopped) {
  StartupParams p;
  const char* args[] = {"-Port=2", "rest", "-Port=3", nullptr};
  const char* const* cursor = args;
  // parseArgs stops without error at "rest", which is neither an assignment nor a dashed name, and
  // leaves the cursor on it, so -Port=3 after it is never applied.
  EXPECT_TRUE(p.cfg.parseArgs(cursor, recordHelp));
  EXPECT_EQ(cursor, args + 1);
  EXPECT_EQ(p.port.getInt(), 2);

  const char* none[] = {nullptr};
  cursor = none;
  // An empty list and a null list both parse as success.
  EXPECT_TRUE(p.cfg.parseCommandLine(none, recordHelp));
  EXPECT_TRUE(p.cfg.parseCommandLine(nullptr, recordHelp));
}

TEST(plat_Configuration, IsHelpArgument) {
  // Accepted: -help and --help in any case, -H, and /?.
  for (const char* yes : {"-help", "--HELP", "-H", "/?"}) EXPECT_TRUE(plat::Configuration::isHelpArgument(yes)) << yes;
  // Rejected: the word without a dash, -?, a double-dash short form, empty text, and a null
  // pointer, which gives false.
  for (const char* no : {"help", "-?", "--h", "", static_cast<const char*>(nullptr)})
    EXPECT_FALSE(plat::Configuration::isHelpArgument(no)) << (no ? no : "<null>");
}

TEST(plat_Configuration, OwnParameterWinsOverChildAndRefusalEndsTheSearch) {
  plat::Configuration parent("Parent");
  plat::Configuration child("Child");
  parent.addChild(&child, true);
  // Adding the same child twice keeps one entry.
  parent.addChild(&child, true);
  EXPECT_EQ(parent.getChildren().size(), 1u);
  plat::IntParameter inParent("Size", "s", 1, false, &parent, 0, 10);
  plat::IntParameter inChild("size", "s", 1, false, &child);
  plat::IntParameter onlyInChild("Depth", "d", 1, false, &child);

  // Names match regardless of case; the group's own Size is found before the child's size.
  EXPECT_TRUE(parent.set("SIZE", "5", 10));
  EXPECT_EQ(inParent.getInt(), 5);
  EXPECT_EQ(inChild.getInt(), 1);
  // The parent's parameter refuses 50; the child's is not tried.
  EXPECT_FALSE(parent.set("size", "50", 10));
  EXPECT_EQ(inChild.getInt(), 1);
  // A name only the child has is reached by searching down.
  EXPECT_TRUE(parent.set("depth", "7", 10));
  EXPECT_EQ(onlyInChild.getInt(), 7);
  EXPECT_FALSE(parent.set("Nothing", "1", 10));
  // This overload takes a length: only the first 5 characters of "Depthxyz" form the name, giving
  // Depth.
  EXPECT_TRUE(parent.set("Depthxyz", 5, "8", 10));
  EXPECT_EQ(onlyInChild.getInt(), 8);

  // findParam searches the children only when its second argument is true.
  EXPECT_EQ(parent.findParam("DEPTH", false), nullptr);
  EXPECT_EQ(parent.findParam("DEPTH", true), &onlyInChild);
  // addChild with false removes the child; after that its parameters are out of reach.
  parent.addChild(&child, false);
  EXPECT_TRUE(parent.getChildren().empty());
  EXPECT_FALSE(parent.set("depth", "7", 10));
}

TEST(plat_ParameterAlias, AliasWithTwoTargetsSetsBoth) {
  plat::Configuration cfg("Test");
  plat::IntParameter count("Count", "c", 0, false, &cfg);
  plat::StringParameter label("Label", "l", "", false, &cfg);
  // Built without a group and registered by addAlias under Both; its two targets are given by
  // name.
  plat::ParameterAlias both("Count", "Label");
  cfg.addAlias("Both", &both);
  // This constructor registers the alias with cfg under One and points it at count directly.
  plat::ParameterAlias single("One", &count, &cfg);

  // setFromAssignment splits one argument at '=' and accepts the leading dash; the alias sets both
  // targets to 12.
  EXPECT_TRUE(cfg.setFromAssignment("-both=12", 10));
  EXPECT_EQ(count.getInt(), 12);
  EXPECT_EQ(text(label.getValueStr()), "12");
  // Only the text target takes "abc": still a success.
  EXPECT_TRUE(cfg.set("Both", "abc", 10));
  EXPECT_EQ(count.getInt(), 12);
  EXPECT_EQ(text(label.getValueStr()), "abc");
  // The alias passes its priority on: count now holds 3 at priority 30.
  EXPECT_TRUE(cfg.set("one", "3", 30));
  EXPECT_EQ(count.getInt(), 3);
  EXPECT_EQ(count.getPriority(), 30);
  // Neither target takes a null text.
  EXPECT_FALSE(cfg.set("Both", nullptr, 10));

  // expand writes the value under each target's name; the existing "label" differs from Label only
  // in case, yet the map ends with two entries, so its keys compare without regard to case and the
  // old entry is replaced.
  plat::ParameterAlias::ValueMap map;
  map["label"] = plat::String("old");
  EXPECT_TRUE(both.expand("Both", "v", map));
  ASSERT_EQ(map.size(), 2u);
  EXPECT_EQ(text(map["Count"]), "v");
  EXPECT_EQ(text(map["Label"]), "v");
}

TEST(plat_ParameterAlias, LaterAliasOfTheSameNameReplacesTheEntry) {
  plat::Configuration cfg("Test");
  plat::IntParameter a("A", "a", 0, false, &cfg);
  plat::IntParameter b("B", "b", 0, false, &cfg);
  // Registering x after X replaces the earlier entry, since alias names match regardless of case,
  // so the set below reaches b only.
  plat::ParameterAlias first("X", &a, &cfg);
  plat::ParameterAlias second("x", &b, &cfg);
  EXPECT_EQ(cfg.getAliases().size(), 1u);
  EXPECT_TRUE(cfg.set("X", "4", 10));
  EXPECT_EQ(a.getInt(), 0);
  EXPECT_EQ(b.getInt(), 4);
}

TEST(plat_Configuration, TypedLookups) {
  plat::Configuration cfg("Test");
  static const char* const names[] = {"a", "b", nullptr};
  plat::BoolParameter flag("Flag", "f", true, false, &cfg);
  // The names list ends with a null pointer; the default "b" is the second name.
  plat::EnumParameter choice("Choice", "c", "b", names, false, &cfg);

  EXPECT_EQ(cfg.getBoolParam("flag"), &flag);
  // An enum parameter is also returned by the int lookup.
  EXPECT_EQ(cfg.getIntParam("choice"), &choice);
  EXPECT_EQ(cfg.getEnumParam("CHOICE"), &choice);
  try {
    cfg.getParam("Missing");
    FAIL() << "no exception";
  } catch (const plat::Exception& e) {
    EXPECT_STREQ(e.str(), "Parameter Missing not found");
  }
  try {
    // A present name of the wrong type fails an assertion instead of throwing the not-found
    // exception.
    cfg.getStringParam("Flag");
    FAIL() << "no exception";
  } catch (const plat::AssertionFail& e) {
    EXPECT_NE(strstr(e.str(), "Assertion 'p' failed"), nullptr) << e.str();
  }
  EXPECT_THROW(cfg.getBinaryParam("Choice"), plat::AssertionFail);
  // A missing name throws from the typed lookups as well.
  EXPECT_THROW(cfg.getS64Param("Nope"), plat::Exception);
  EXPECT_TRUE(cfg.getBool("Flag", false));
  EXPECT_TRUE(cfg.getBool("Choice", true));
  // For a missing name getBool gives back its second argument.
  EXPECT_FALSE(cfg.getBool("Missing", false));
}

TEST(plat_Configuration, IteratorWalksBreadthFirstNewestFirst) {
  plat::Configuration top("Top"), a("A"), b("B"), a1("A1"), empty("Empty");
  top.addChild(&empty, true);
  top.addChild(&a, true);
  top.addChild(&b, true);
  a.addChild(&a1, true);
  plat::BoolParameter t1("t1", "x", false, false, &top), t2("t2", "x", false, false, &top);
  plat::BoolParameter pa("a", "x", false, false, &a), pb("b", "x", false, false, &b);
  plat::BoolParameter pa1("a1", "x", false, false, &a1);

  auto walk = [](const plat::Configuration& cfg, bool recursive) {
    Strings names;
    // get returns null once the walk is done, which ends the loop.
    for (plat::ParameterIterator it(cfg, recursive); it.get(); it.next()) names.push_back(it.get()->getName());
    return names;
  };
  // Breadth first: the top group's own parameters newest first (t2 before t1), then its children's
  // in the order the children were added, then the grandchild's; the empty child adds nothing.
  EXPECT_EQ(walk(top, true), (Strings{"t2", "t1", "a", "b", "a1"}));
  EXPECT_EQ(walk(top, false), (Strings{"t2", "t1"}));
  EXPECT_EQ(walk(empty, true), Strings{});
}

TEST(plat_Configuration, OwnedParametersAndClear) {
  plat::Configuration cfg("Test");
  plat::BoolParameter notOwned("Static", "s", false, false, &cfg);
  static const char* const names[] = {"x", "y", nullptr};
  // Parameters made by the add calls belong to the group; the second argument is the description
  // key.
  plat::IntParameter* n = cfg.addIntParam("N", "key_n", 5, false, 0, 9);
  cfg.addBoolParam("B", "key_b", true, true);
  cfg.addStringParam("S", "key_s", "s", false);
  cfg.addEnumParam("E", "key_e", "y", names, false);
  cfg.addBinaryParam("Bin", "key_bin", "\x01", 1, false);
  // The last argument is a flag name, which hasFlag reports.
  cfg.addS64Param("Big", "key_big", 2, false, "noPolicy");
  EXPECT_EQ(cfg.getIntParam("n"), n);
  EXPECT_STREQ(n->getDescKey(), "key_n");
  // The default y is the second name, index 1.
  EXPECT_EQ(cfg.getEnumParam("E")->getInt(), 1);
  EXPECT_TRUE(cfg.getS64Param("Big")->hasFlag("noPolicy"));
  // clear removes every parameter, the one declared outside the add calls included, so findParam
  // no longer sees Static.
  cfg.clear();
  EXPECT_EQ(cfg.getFirstParam(), nullptr);
  EXPECT_EQ(cfg.findParam("Static", true), nullptr);
}

TEST(plat_Configuration, CopyKeepsEveryPriorityAndClonesWhatIsMissing) {
  plat::Configuration from("From");
  plat::Configuration fromChild("FromChild");
  from.addChild(&fromChild, true);
  plat::IntParameter port("Port", "p", 80, false, &from);
  plat::StringParameter name("Name", "n", "n0", true, &fromChild);
  plat::ParameterAlias alias("P", &port, &from);
  // port now holds three layers: 80 as default, 81 at 10 and 82 at 30; Name's fourth argument
  // marks it hidden.
  port.setInt(81, 10);
  port.setInt(82, 30);
  name.setParam("n10", 10);

  // The copy clones each parameter with all its priorities into the new group; the child's Name is
  // reachable from the copy too.
  plat::Configuration copy(from);
  EXPECT_STREQ(copy.getName(), "From");
  plat::IntParameter* p2 = copy.getIntParam("Port");
  EXPECT_NE(p2, &port);
  EXPECT_EQ(p2->getConfiguration(), &copy);
  EXPECT_EQ(text(p2->getValueStrAt(0)), "80");
  EXPECT_EQ(text(p2->getValueStrAt(10)), "81");
  EXPECT_EQ(text(p2->getValueStrAt(30)), "82");
  EXPECT_EQ(text(copy.getStringParam("Name")->getValueStrAt(10)), "n10");
  EXPECT_TRUE(copy.getStringParam("Name")->getHiddenByte());
  // The alias came along: setting p reaches the copy's Port at 10, while 30 still wins, so getInt
  // stays 82.
  EXPECT_TRUE(copy.set("p", "90", 10));
  EXPECT_EQ(p2->getInt(), 82);
  EXPECT_EQ(text(p2->getValueStrAt(10)), "90");
  // The source parameter keeps its own value at 10.
  EXPECT_EQ(port.getValueStrAt(10).str(), std::string("81"));

  // Assignment copies values onto the parameters it already has.
  plat::Configuration target("Target");
  plat::IntParameter existing("port", "p", 1, false, &target);
  existing.setInt(5, 5);
  // Assignment reuses the parameter of the same name (matched regardless of case) and replaces its
  // layers: the value at 5 is gone and the copied 82 at 30 is in force.
  target = from;
  EXPECT_EQ(target.getIntParam("Port"), &existing);
  EXPECT_FALSE(existing.hasPriority(5));
  EXPECT_EQ(existing.getInt(), 82);
  // Name did not exist in target and was created by the assignment.
  EXPECT_EQ(text(target.getStringParam("Name")->getValueStr()), "n10");

  // copyParams without create leaves missing parameters out.
  plat::Configuration sparse("Sparse");
  // With the second argument false nothing is created, so an empty group stays empty.
  sparse.copyParams(from, false, true);
  EXPECT_EQ(sparse.getFirstParam(), nullptr);
}

TEST(plat_Configuration, ComparingAndApplyingDifferences) {
  plat::Configuration a("A"), b("B"), target("T");
  plat::IntParameter a1("One", "x", 1, false, &a), b1("one", "x", 1, false, &b);
  plat::StringParameter a2("Two", "x", "same", false, &a), b2("Two", "x", "same", false, &b);
  plat::IntParameter a3("OnlyInA", "x", 3, false, &a);
  plat::IntParameter t1("One", "x", 0, false, &target);
  // One and one are the same parameter because names compare regardless of case; OnlyInA, which
  // has no partner, doesn't make the groups differ.
  EXPECT_TRUE(plat::Configuration::sameValues(a, b));
  EXPECT_EQ(text(plat::Configuration::differingParams(a, b)), "");

  a1.setInt(7, 10);
  b2.setParam("other", 0);
  EXPECT_FALSE(plat::Configuration::sameValues(a, b));
  // The differing names, comma-joined, newest parameter first as the iterator walks.
  EXPECT_EQ(text(plat::Configuration::differingParams(a, b)), "Two,One");

  plat::StringParameter t2("Two", "x", "", false, &target);
  // Target takes b's values for the differing names: One becomes 1 with priority 10 and Two
  // "other" with priority 0, as checked below.
  plat::Configuration::applyDifferences(target, a, b);
  EXPECT_EQ(t1.getInt(), 1);
  EXPECT_EQ(t1.getPriority(), 10);
  EXPECT_EQ(text(t2.getValueStr()), "other");
  EXPECT_EQ(t2.getPriority(), 0);

  plat::Configuration::ValueMap at10;
  // Only values held at exactly priority 10 are collected; the keys ignore case, so ONE finds One.
  plat::Configuration::valuesAtPriority(a, 10, at10);
  ASSERT_EQ(at10.size(), 1u);
  EXPECT_EQ(text(at10["ONE"]), "7");
}

// A name-to-value store for resolveAliases.
class MapStore : public plat::Configuration::ValueStore {
public:
  // An absent name returns false and leaves value untouched.
  bool lookup(const char* name, plat::String& value) override {
    auto it = values.find(name);
    if (it == values.end()) return false;
    value = plat::String(it->second.c_str());
    return true;
  }
  // A null value is stored as empty text.
  void put(const char* name, const char* value) override { values[name] = value ? value : ""; }
  void remove(const char* name) override { values.erase(name); }
  // std::map compares keys exactly, so this store is case sensitive, unlike the group's own maps.
  std::map<std::string, std::string> values;
};

TEST(plat_ParameterAlias, ResolveAliasesReplacesAliasNamesInAStore) {
  plat::Configuration cfg("Test"), child("Child");
  cfg.addChild(&child, true);
  plat::IntParameter a("A", "x", 0, false, &cfg), b("B", "x", 0, false, &cfg);
  plat::IntParameter c("C", "x", 0, false, &child);
  plat::ParameterAlias ab("A", "B");
  cfg.addAlias("AB", &ab);
  plat::ParameterAlias toC("ToC", &c, &child);

  MapStore store;
  store.values = {{"AB", "1"}, {"B", "kept"}, {"ToC", "3"}, {"Other", "x"}};
  // Each alias name is replaced by its targets' names with the same value: AB becomes A while B
  // keeps "kept", since it was already there; the child's ToC becomes C; other names stay.
  plat::Configuration::resolveAliases(cfg, store);
  EXPECT_EQ(store.values, (std::map<std::string, std::string>{
                              {"A", "1"}, {"B", "kept"}, {"C", "3"}, {"Other", "x"}}));
}

TEST(plat_Configuration, LogParametersByPriorityThenName) {
  plat::Configuration cfg("Test");
  plat::IntParameter zeta("zeta", "x", 1, false, &cfg);
  plat::IntParameter alpha("Alpha", "x", 2, false, &cfg);
  plat::StringParameter internal("_Secret", "x", "s", false, &cfg);
  plat::BoolParameter pref("Pref", "x", false, false, &cfg);
  plat::BoolParameter policy("Policy", "x", false, false, &cfg);
  plat::BoolParameter both("Both", "x", false, false, &cfg);
  plat::IntParameter odd("Odd", "x", 0, false, &cfg);
  pref.setInt(1, 10);
  policy.setInt(1, 30);
  both.setInt(0, 10);
  both.setInt(1, 30);
  odd.setInt(4, 20);
  // _Secret, set at 50, is absent from the log below: names starting with an underscore are left
  // out.
  internal.setParam("t", 50);

  testsupport::LogCapture log("cfgcap", "Configuration", 200);
  plat::Configuration::logParameters(cfg);
  // Set values are logged at level 30, sorted by priority from high to low and then by name;
  // defaults follow at level 100. The label comes from the priority: 10 is Preference, 30 Policy,
  // any other is "Priority n", and a value at 30 over one at 10 reads "Policy overriding
  // preference".
  EXPECT_EQ(log.levelTexts(), (Strings{"30 Both=1 (Policy overriding preference)", "30 Policy=1 (Policy)",
                                "30 Odd=4 (Priority 20)", "30 Pref=1 (Preference)",
                                "100 Alpha=2 (Default)", "100 zeta=1 (Default)"}));
}

// printParams into a string.
std::string listing(plat::Configuration& cfg, bool all, bool showDefaults) {
  char* buf = nullptr;
  size_t size = 0;
  // open_memstream grows buf as printParams writes; buf and size are final only after fclose,
  // which is why the string is built afterwards.
  FILE* f = open_memstream(&buf, &size);
  // Listed at a width of 79 columns.
  plat::Configuration::printParams(cfg, all, showDefaults, f, 79, 14);
  fclose(f);
  std::string out(buf, size);
  free(buf);
  return out;
}

// Descriptions sized against the 79-column width, for Beta and Gamma below.
const std::string kDesc48(48, 'b');
const std::string kDesc49(49, 'g');
// Twenty words: twelve fill the first row to column 78.
const std::string kWords = [] {
  std::string words;
  // Each "word" and its following space take 5 columns, so twenty words joined by single spaces
  // take 99 columns.
  for (int i = 0; i < 20; ++i) words += i ? " word" : "word";
  return words;
}();

// A group whose listing shows every rule of the layout.
struct ListingParams {
  plat::Configuration cfg{"Test"};
  plat::Configuration child{"Child"};
  plat::BoolParameter alpha{"alpha", "the first", false, false, &cfg};
  // 19 columns of name, 48 of text and " (default=v)" end exactly at column 79.
  plat::StringParameter fits{"Beta", kDesc48.c_str(), "v", false, &cfg};
  // One more column puts the default text on a line of its own.
  plat::StringParameter spills{"Gamma", kDesc49.c_str(), "v", false, &cfg};
  plat::StringParameter wraps{"Delta", kWords.c_str(), "d", false, &cfg};
  // The fourth argument marks it hidden, so it is listed only when all is asked for.
  plat::IntParameter hidden{"Hidden", "secret", 3, true, &cfg};
  // A binary parameter is listed only with all, and without a default text.
  plat::BinaryParameter blob{"Blob", "bytes", "\x01", 1, false, &cfg};
  // The leading underscore keeps it out of every listing.
  plat::StringParameter internal{"_Internal", "internal", "x", true, &cfg};
  plat::IntParameter inChild{"Kid", "in the child", 4, false, &child};

  // The child's parameters are listed after the parent's, under a heading of their own.
  ListingParams() { cfg.addChild(&child, true); }
};

// Continuation lines start at column 19, under the first letter of the description.
const std::string kIndent(19, ' ');

TEST(plat_Configuration, ListingLayout) {
  ListingParams p;
  // Twelve words take 12*5-1 = 59 columns and 19 + 59 = 78 fits in 79, while a thirteenth would
  // not; the other eight start at offset 60, past the space the line break replaces.
  std::string words12 = kWords.substr(0, 12 * 5 - 1);
  std::string words8 = kWords.substr(12 * 5);
  // Parameters are listed by name regardless of case (alpha before Beta), not newest first as the
  // iterator walks.
  EXPECT_EQ(listing(p.cfg, false, true),
            "Test Parameters:\n"
            "  alpha          - the first (default=0)\n"
            "  Beta           - " + kDesc48 + " (default=v)\n"
            "  Delta          - " + words12 + "\n" +
            kIndent + words8 + " (default=d)\n"
            "  Gamma          - " + kDesc49 + "\n" +
            kIndent + "(default=v)\n"
            "Child Parameters:\n"
            "  Kid            - in the child (default=4)\n");
}

TEST(plat_Configuration, ListingShowsHiddenAndBinaryOnlyWithAllAndNeverInternal) {
  ListingParams p;
  // A value at 10 changes what the default text shows.
  p.alpha.setInt(1, 10);
  std::string all = listing(p.cfg, true, true);
  EXPECT_NE(all.find("  Blob           - bytes\n"), std::string::npos) << all;
  EXPECT_NE(all.find("  Hidden         - secret (default=3)\n"), std::string::npos) << all;
  EXPECT_NE(all.find("(default=1)"), std::string::npos) << "the value in force is shown";
  EXPECT_EQ(all.find("_Internal"), std::string::npos) << all;
  // Blob sorts before Delta, so with all the extra parameters are placed by name among the others
  // instead of being appended.
  EXPECT_LT(all.find("Blob"), all.find("Delta"));

  // Without all and without defaults, hidden and binary parameters are absent and no default text
  // appears.
  std::string plain = listing(p.cfg, false, false);
  EXPECT_EQ(plain.find("Blob"), std::string::npos) << plain;
  EXPECT_EQ(plain.find("Hidden"), std::string::npos) << plain;
  EXPECT_EQ(plain.find("default"), std::string::npos) << plain;
  EXPECT_NE(plain.find("  alpha          - the first\n"), std::string::npos) << plain;
}

// The configuration's log and the usage listing write values as the
// parameters declare them: a password and an address set on the command
// line stay out of both (no address filter is installed here).
TEST(plat_Configuration, LogAndListingWriteValuesInTheirDeclaredForm) {
  plat::Configuration cfg("Test");
  plat::StringParameter dir("Dir", "a directory", "logs/a@b", false, &cfg);
  // The last argument is a flag: "address" is written as <redacted> and "secret" as <hidden>, in
  // both the log and the listing.
  plat::StringParameter server("Server", "an address", "", false, &cfg, "address");
  plat::StringParameter password("Password", "a password", "", false, &cfg, "secret");
  // The value set here must not appear anywhere; only the placeholder of its flag does.
  server.setParam("https://u:pw-1@h/?t=tkt-1", 10);
  password.setParam("pw-2", 10);

  testsupport::LogCapture log("cfgformcap", "Configuration", 200);
  plat::Configuration::logParameters(cfg);
  // Dir's default contains '@' and is still written as it is, because Dir carries no flag.
  EXPECT_EQ(log.levelTexts(), (Strings{"30 Password=<hidden> (Preference)",
                                       "30 Server=<redacted> (Preference)",
                                       "100 Dir=logs/a@b (Default)"}));
  std::string listed = listing(cfg, false, true);
  EXPECT_NE(listed.find("(default=<hidden>)"), std::string::npos) << listed;
  EXPECT_NE(listed.find("(default=<redacted>)"), std::string::npos) << listed;
  EXPECT_NE(listed.find("(default=logs/a@b)"), std::string::npos) << listed;
  for (const char* secret : {"pw-1", "tkt-1", "pw-2"})
    EXPECT_EQ(listed.find(secret), std::string::npos) << secret;
}

TEST(plat_Configuration, GlobalGroupHeadingComesFromItsKey) {
  plat::Configuration& global = plat::Configuration::global();
  EXPECT_STREQ(global.getName(), "Global");
  // rfind at position 0 checks for a prefix; the global heading comes from a catalogue key, so it
  // reads "parameters" in lower case, unlike the "Parameters" after a group's own name.
  EXPECT_EQ(listing(global, false, false).rfind("Global parameters:\n", 0), 0u);
}

// Every line of text fits in width display columns.
void expectLinesFit(const std::string& text, int width) {
  // Measures display columns, not bytes, so lines with accented letters are judged by what a
  // terminal shows.
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) EXPECT_LE(plat::utf8DisplayWidth(line.c_str()), width) << line;
}

TEST(plat_Configuration, PrintUsage) {
  ListingParams p;
  testing::internal::CaptureStdout();
  // printUsage writes to stdout, hence the capture; with the second argument false, the log names
  // and destinations are left out.
  plat::Configuration::printUsage(p.cfg, false, true);
  std::string out = testing::internal::GetCapturedStdout();
  expectLinesFit(out, 79);
  // rfind at position 0 returning 0 means the output starts with this line.
  EXPECT_EQ(out.rfind("Parameters can be turned on with -<param> or off with -<param>=0\n", 0), 0u) << out;
  EXPECT_NE(out.find("Valid parameters are listed below.\n\nTest Parameters:\n"), std::string::npos) << out;
  EXPECT_EQ(out.find("Log names:"), std::string::npos);
  EXPECT_EQ(out.find("_Internal"), std::string::npos);

  testing::internal::CaptureStdout();
  plat::Configuration::printUsage(p.cfg, true, true);
  out = testing::internal::GetCapturedStdout();
  expectLinesFit(out, 79);
  EXPECT_NE(out.find("\n\nLog names:\n"), std::string::npos) << out;
  EXPECT_NE(out.find("Configuration"), std::string::npos) << "the log sources are listed";
  EXPECT_NE(out.find("\n\nLog destinations:\n"), std::string::npos) << out;
  EXPECT_EQ(out.find("_Internal"), std::string::npos);
}

// Every key in each language has a text of its own (tests/Catalogues_test.cpp
// checks the directives of every catalogue).
TEST(plat_Configuration_Catalogue, EveryKeyHasFiveLanguages) {
  // Registering again before the lookups keeps this check from relying on the static registration
  // alone; the result is ignored.
  plat::addPlatTranslations(0);
  const char* keys[] = {
      "plat_bad_argument", "plat_configuration_global_params", "plat_configuration_help_default",
      "plat_configuration_log_dests_title", "plat_configuration_log_names_title",
      "plat_configuration_option_usage_only", "plat_configuration_option_usage_with_extra",
      "plat_configuration_param_usage", "plat_missing_argument", "plat_param_log",
      "plat_param_logdir", "plat_param_logfile", "plat_press_return_to_continue",
      "plat_run_with_help", "plat_string_too_long", "plat_this_program_not_directly",
      "plat_usage_help", "plat_usage_label"};
  loc::Localize* localize = loc::Localize::instance();
  for (const char* key : keys) {
    // findRow gives null for a key the language lacks.
    const char* english = localize->findRow("en", key);
    ASSERT_NE(english, nullptr) << key;
    for (const char* language : {"de", "es", "fr", "pt"}) {
      const char* text = localize->findRow(language, key);
      ASSERT_NE(text, nullptr) << key << " " << language;
      // A text equal to the English one counts as untranslated.
      EXPECT_NE(std::string(text), english) << key << " " << language;
    }
  }
  // %S is where the bad argument goes; this is the English text the parsing errors above produce.
  EXPECT_STREQ(localize->findRow("en", "plat_bad_argument"), "Bad argument '%S'.");
}

}  // namespace
