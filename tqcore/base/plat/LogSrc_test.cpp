/*
 * Each test builds its own sources and named CaptureDest destinations, applies a setting text with
 * setLogOverride, and calls initLogging where the level test must be on. Tests that look at the
 * memory store's contents, or at what happens before initLogging, are wrapped in
 * TQ_IN_FRESH_PROCESS, as the store and the initialised flag are process-wide state that other
 * tests change. Filter tests install a text filter with setLogTextFilter and set it back to null
 * so later tests see plain text.
 */
#include "tqcore/base/plat/LogSrc.h"

#include <gtest/gtest.h>

#include <climits>
#include <sstream>
#include <string>
#include <vector>

#include "tqcore/base/plat/LogDest.h"
#include "tqcore/base/plat/LogDestMem.h"
#include "tqcore/base/plat/Utf8.h"
#include "testsupport/LogCapture.h"
#include "testsupport/LogRecord.h"
#include "testsupport/FreshProcess.h"

namespace {

using Rec = testsupport::LogRecord;

// A named destination that records what it is given.
class CaptureDest : public plat::LogDest {
public:
  // An ownLevel below zero leaves the destination's own level untouched; a level that is set caps
  // the level of every source routed to it.
  explicit CaptureDest(const char* name, int ownLevel = -1) : LogDest(name) {
    if (ownLevel >= 0) setLevel(ownLevel);
  }
  void write(int level, const char* source, const char* text) override {
    recs.push_back(Rec{level, source, text});
  }
  // False makes LogSrc::write pass this destination over and keeps the store from replaying to it.
  bool isActive() override { return active; }

  // The texts written by one source.
  std::vector<std::string> textsOf(const std::string& source) const {
    std::vector<std::string> out;
    for (const Rec& r : recs)
      if (r.source == source) out.push_back(r.text);
    return out;
  }

  std::vector<Rec> recs;
  bool active = true;
};

using Texts = std::vector<std::string>;

// Both elements match Download for the same destination; applyLogSetting assigns them in order, so
// the later 30 replaces 100, while Other keeps 100 from the star element.
TEST(LogSrc, LaterElementWinsForTheSameSourceAndDestination) {
  plat::LogSrc download("Download");
  plat::LogSrc other("Other");
  CaptureDest file("capfile");
  plat::setLogOverride("*:capfile:100,Download:capfile:30");
  plat::initLogging();

  // d50 and o101 fail the level tests of their sources, 30 and 100.
  download.log(50, "d50");
  download.log(30, "d30");
  other.log(50, "o50");
  other.log(101, "o101");

  EXPECT_EQ(download.getLevel(), 30);
  EXPECT_EQ(other.getLevel(), 100);
  EXPECT_EQ(file.textsOf("Download"), Texts{"d30"});
  EXPECT_EQ(file.textsOf("Other"), Texts{"o50"});
}

// The source level becomes 100 from capfile, so info, error and debug pass the level test; each
// destination then takes only levels up to its own element's, and verbose (110) fails the test.
TEST(LogSrc, EachDestinationTakesUpToItsOwnLevel) {
  plat::LogSrc src("Src");
  CaptureDest err("caperr");
  CaptureDest file("capfile");
  plat::setLogOverride("*:caperr:10,*:capfile:100");
  plat::initLogging();

  src.info("info");
  src.error("error");
  src.debug("debug");
  src.verbose("verbose");

  EXPECT_EQ(err.textsOf("Src"), Texts{"error"});
  EXPECT_EQ(file.textsOf("Src"), (Texts{"info", "error", "debug"}));
}

TEST(LogSrc, InactiveDestinationIsSkippedAndTheStoreKeepsTheMessage) {
  plat::LogSrc src("Src");
  CaptureDest off("capoff");
  off.active = false;
  plat::setLogOverride("*:capoff:100");
  // capoff is the only destination and it is inactive, so no destination writes and the message
  // goes to the memory store.
  src.info("kept");
  EXPECT_TRUE(off.recs.empty());

  CaptureDest on("capon");
  // A star element with an active destination replays the stored message to capon.
  plat::setLogOverride("*:capon:100");
  EXPECT_EQ(on.textsOf("Src"), Texts{"kept"});
}

TEST(LogSrc, MalformedElementsAreReportedAndTheOthersStillApply) {
  struct Case {
    const char* element;
    const char* stderrText;  // "" when nothing is reported
  };
  // -1, " 5" and "+5" fail the plain-digit-first check; 5x and 1:2 leave text after the number;
  // 2147483648 does not fit in 32 bits; a missing or empty level fails too. nosuch parses but
  // names no destination, and an empty destination name or empty element is skipped without a
  // report.
  const Case cases[] = {
      {"*:cap:-1", "Failed to parse log param element: '*:cap:-1'\n"},
      {"*:cap:5x", "Failed to parse log param element: '*:cap:5x'\n"},
      {"*:cap: 5", "Failed to parse log param element: '*:cap: 5'\n"},
      {"*:cap:+5", "Failed to parse log param element: '*:cap:+5'\n"},
      {"*:cap:2147483648", "Failed to parse log param element: '*:cap:2147483648'\n"},
      {"*:cap:", "Failed to parse log param element: '*:cap:'\n"},
      {"*:cap", "Failed to parse log param element: '*:cap'\n"},
      {"*:cap:1:2", "Failed to parse log param element: '*:cap:1:2'\n"},
      {"*:nosuch:5", "No LogDest found: 'nosuch'\n"},
      {"*::5", ""},
      {"", ""},
  };
  CaptureDest cap("cap");
  for (const Case& c : cases) {
    testing::internal::CaptureStderr();
    plat::LogElement e = plat::parseLogElement(c.element);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), c.stderrText) << c.element;
    EXPECT_EQ(e.dest, nullptr) << c.element;
  }

  // The test expects CAP to find the destination named cap, and INT_MAX to be the largest level
  // accepted.
  plat::LogElement good = plat::parseLogElement("Io*:CAP:2147483647");
  EXPECT_EQ(good.dest, &cap);
  EXPECT_EQ(good.pattern, "Io*");
  EXPECT_EQ(good.level, INT_MAX);

  plat::LogSrc src("Src");
  testing::internal::CaptureStderr();
  // The empty elements give no destination silently, the two bad ones are reported in order, and
  // *:cap:30 still applies.
  plat::setLogOverride(",,*:cap:x,*:nosuch:1,*:cap:30,");
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "Failed to parse log param element: '*:cap:x'\nNo LogDest found: 'nosuch'\n");
  EXPECT_EQ(src.getLevel(), 30);
}

TEST(LogSrc, PatternsMatchNamesWithoutRegardToCase) {
  plat::LogSrc pool("IoPool");
  plat::LogSrc lower("iopool");
  plat::LogSrc io("Io");
  plat::LogSrc other("Other");
  CaptureDest cap("cap");
  // The pattern matches without regard to case, so Io* takes IoPool, iopool and Io; Other matches
  // nothing and has no level.
  plat::setLogOverride("Io*:cap:30");
  EXPECT_EQ(pool.getLevel(), 30);
  EXPECT_EQ(lower.getLevel(), 30);
  EXPECT_EQ(io.getLevel(), 30);
  EXPECT_EQ(other.getLevel(), -1);

  // Without the star, only Io matches.
  plat::setLogOverride("Io:cap:30");
  EXPECT_EQ(pool.getLevel(), -1);
  EXPECT_EQ(io.getLevel(), 30);
}

TEST(LogSrc, EmptySettingGivesNoDestinations) {
  plat::LogSrc src("Src");
  CaptureDest cap("cap");
  plat::setLogOverride("*:cap:30");
  EXPECT_EQ(src.getLevel(), 30);
  // These split into one, two and three empty elements, none of which gives a destination, so
  // applyLogSetting leaves the source without any.
  for (const char* setting : {"", ",", ",,"}) {
    plat::setLogOverride(setting);
    EXPECT_EQ(src.getLevel(), -1) << setting;
  }
}

TEST(LogSrc, ControlCharactersAreEscapedWithTilde) {
  plat::LogSrc src("Src");
  CaptureDest cap("cap");
  plat::setLogOverride("*:cap:100");
  plat::initLogging();

  src.info("a\nb\tc~d\x7f");
  // Non-ASCII text makes the message go through escaping, but a valid character such as é comes
  // through unchanged.
  src.info("caf\xc3\xa9 plain");
  // write() takes no format, so %s stays as it is.
  src.write(30, "%s is not a format here");
  // The literal is split so the hex escape does not take the following f as one more digit; the
  // direction-override character is shown as ~U+202E.
  src.info("report\xe2\x80\xae" "fdp.exe");
  // Each marker character is likewise shown by its code point; the splits keep l and a out of the
  // escapes.
  src.info("marks \xe2\x80\x8e" "l \xe2\x80\x8f" "r \xd8\x9c" "a");
  EXPECT_EQ(cap.textsOf("Src"),
            (Texts{"a~^Jb~^Ic~~d~^?", "caf\xc3\xa9 plain", "%s is not a format here",
                   "report~U+202Efdp.exe", "marks ~U+200El ~U+200Fr ~U+061Ca"}));
}

TEST(LogSrc, LevelTestAppliesOnlyOnceLoggingIsInitialised) {
  // Before initLogging, debug passes the level test although the source level is 30; cap takes
  // only up to 30, so that message lands in the store. initLogging replays the store at 30, where
  // nothing qualifies, and then clears it, so late debug fails the level test and nothing of Src
  // reaches wide.
  TQ_IN_FRESH_PROCESS({
    plat::LogSrc src("Src");
    CaptureDest cap("cap");
    plat::setLogOverride("*:cap:30");

    // Before initLogging every message passes the level test; one the
    // destination does not take lands in the store.
    src.debug("early debug");
    src.info("early info");
    EXPECT_EQ(cap.textsOf("Src"), Texts{"early info"});

    plat::initLogging();
    src.debug("late debug");
    src.info("late info");
    EXPECT_EQ(cap.textsOf("Src"), (Texts{"early info", "late info"}));

    // initLogging emptied the store: a wider setting replays nothing of "Src".
    CaptureDest wide("wide");
    plat::setLogOverride("*:wide:200");
    EXPECT_TRUE(wide.textsOf("Src").empty());
  });
}

TEST(LogSrc, StoredMessagesAreReplayedFramedOnceASettingTakesThem) {
  // No setting routes Early yet and logging is not initialised, so all three messages go to the
  // store. The later star element replaces Early:cap:0 for the same destination, and only that
  // star element replays, at its level 100: e0 and i30 go out framed, and discardUpTo(100) removes
  // them, leaving v110 for the 110 setting.
  TQ_IN_FRESH_PROCESS({
    plat::LogSrc src("Early");
    src.error("e0");
    src.info("i30");
    src.verbose("v110");

    CaptureDest cap("cap");
    plat::setLogOverride("Early:cap:0,*:cap:100");
    std::vector<Rec> expect = {
        {100, "LogDestMem", "Start replaying stored messages"},
        {0, "Early", "e0"},
        {30, "Early", "i30"},
        {100, "LogDestMem", "Finished replaying stored messages"},
    };
    std::vector<Rec> got;
    for (const Rec& r : cap.recs)
      if (r.source == "Early" || r.source == "LogDestMem") got.push_back(r);
    EXPECT_EQ(got, expect);

    // What was replayed is gone; the verbose message waits for a wider setting.
    CaptureDest later("later");
    plat::setLogOverride("*:later:110");
    EXPECT_EQ(later.textsOf("Early"), Texts{"v110"});
  });
}

TEST(LogSrc, ReplayGoesOnlyToStarElementsOfActiveDestinations) {
  // Early:named is not a star element and off is inactive, so neither replays and nothing is
  // discarded; the stored message waits for the later star setting.
  TQ_IN_FRESH_PROCESS({
    plat::LogSrc src("Early");
    src.info("stored");
    CaptureDest named("named");
    CaptureDest off("off");
    off.active = false;
    plat::setLogOverride("Early:named:100,*:off:100");
    EXPECT_TRUE(named.textsOf("Early").empty());
    EXPECT_TRUE(off.recs.empty());

    CaptureDest star("star");
    plat::setLogOverride("*:star:30");
    EXPECT_EQ(star.textsOf("Early"), Texts{"stored"});
  });
}

// Stands in for the program's filter: marks each text it passes.
std::string bracket(std::string_view text) {
  // A text that already starts with [ is left as it is, so a stored text that passed the filter on
  // write and passes it again on replay is bracketed only once.
  return text.empty() || text[0] == '[' ? std::string(text) : "[" + std::string(text) + "]";
}

// The largest text the recording filter was given.
size_t largestFiltered = 0;
// testsupport::hideUserinfo, noting the size of each text it is given.
std::string largestFilteredRecorder(std::string_view text) {
  // Lets the test check that the filter is never shown more than 4095 plus FilterCutMargin bytes
  // of a message.
  if (text.size() > largestFiltered) largestFiltered = text.size();
  return testsupport::hideUserinfo(text);
}

// The installed filter sees every text before any destination or the store
// does, before escaping; what the store kept before the filter came passes
// it on replay.
TEST(LogSrc, EveryTextPassesTheInstalledFilterOnItsWayToADestination) {
  TQ_IN_FRESH_PROCESS({
    plat::LogSrc src("Src");
    src.info("before");
    plat::setLogTextFilter(&bracket);
    src.info("stored");
    CaptureDest cap("cap");
    plat::setLogOverride("*:cap:100");
    plat::initLogging();
    src.info("a\nb");
    src.info("%s", "c\td");
    EXPECT_EQ(cap.textsOf("Src"), (Texts{"[before]", "[stored]", "[a~^Jb]", "[c~^Id]"}));
    EXPECT_EQ("[x]", plat::filterLogText("x"));
    plat::setLogTextFilter(nullptr);
    src.info("plain");
    EXPECT_EQ("plain", cap.textsOf("Src").back());
  });
}

TEST(LogSrc, WriteLinesSplitsAtNewlinesAndSkipsEmptyLines) {
  plat::LogSrc src("Src");
  CaptureDest cap("cap");
  plat::setLogOverride("*:cap:30");
  plat::initLogging();
  // The empty line between first and second is skipped.
  src.writeLines(30, "first\n\nsecond\nthird");
  // This fails the level test: initLogging ran and the source level is 30.
  src.writeLines(100, "too detailed");
  EXPECT_EQ(cap.textsOf("Src"), (Texts{"first", "second", "third"}));
}

// One leading x puts the 4095-byte cut exactly between two-byte characters, so only the excess is
// dropped.
TEST(LogSrc, LongMessagesAreCutOnACharacterBoundary) {
  plat::LogSrc src("Src");
  CaptureDest cap("cap");
  plat::setLogOverride("*:cap:30");
  plat::initLogging();

  std::string text = "x";
  for (int i = 0; i < 3000; ++i) text += "\xc3\xa9";  // 6001 bytes
  // %s keeps the text from being read as a format.
  src.info("%s", text.c_str());
  ASSERT_EQ(cap.recs.size(), 1u);
  const std::string& got = cap.recs[0].text;
  EXPECT_EQ(got.size(), 4095u);  // "x" and 2047 whole characters
  EXPECT_TRUE(plat::isValidUtf8(got.c_str()));
  EXPECT_EQ(got, text.substr(0, 4095));
}


// The filter sees the message, with the address across the cut whole,
// before it is cut to the log's size: cut first, an address whose "@" lay
// past the cut kept its user and password.
TEST(LogSrc, ALongMessageIsFilteredBeforeItIsCut) {
  plat::LogSrc src("Src");
  testsupport::LogCapture log("cap", "Src", 100);
  plat::setLogTextFilter(&testsupport::hideUserinfo);
  const std::string user = "usr-8f3c1a7e5b2d", password = "pw-41d9e07c3a6b";
  const std::string filler(4060, 'x'), tail(100, 'y');
  // The "@" lies at 4101, past the 4096 bytes of the format buffer.
  src.info("%s https://%s:%s@h/p %s", filler.c_str(), user.c_str(), password.c_str(),
           tail.c_str());
  // A short message takes the same filter path without a cut.
  src.info("%s https://%s:%s@h/p", "short", user.c_str(), password.c_str());
  plat::setLogTextFilter(nullptr);

  std::vector<std::string> texts = log.texts();
  ASSERT_EQ(2u, texts.size());
  // Redaction shortens the address, so the cut to 4095 applies to the filtered text and takes in
  // part of the tail.
  EXPECT_EQ((filler + " https://<redacted>@h/p " + tail).substr(0, 4095), texts[0]);
  EXPECT_EQ("short https://<redacted>@h/p", texts[1]);
  EXPECT_EQ("", log.withPieceOf(user));
  EXPECT_EQ("", log.withPieceOf(password));
}

// At the log's cut a character is dropped whole, an address across the cut
// is filtered whole, and one that runs past the filter's margin is left out
// whole: the filter is not shown the rest of a long message.
TEST(LogSrc, ALongMessageIsCutOnACharacterBoundaryAndShowsNoPartOfAnAddress) {
  plat::LogSrc src("Src");
  testsupport::LogCapture log("cap", "Src", 100);
  const std::string user = "usr-8f3c1a7e5b2d", password = "pw-41d9e07c3a6b";
  const std::string address = "https://" + user + ":" + password + "@h/p";
  const std::string filler(4060, 'x');  // the cut falls inside the password
  struct Case {
    const char* what;
    std::string text;
    std::string logged;
  };
  // In the first case the two-byte character would straddle byte 4095, so it is dropped whole
  // along with the address after it. In the third case the run of p continues the address past
  // what the filter is shown, so the address is left out whole and only the filler and its space
  // remain.
  const Case cases[] = {
      {"a character across the cut", std::string(4094, 'x') + "\xc3\xa9 " + address,
       std::string(4094, 'x')},
      {"an address across the cut", filler + " " + address + " tail",
       (filler + " https://<redacted>@h/p tail").substr(0, 4095)},
      {"an address past the margin",
       filler + " " + address + std::string(plat::FilterCutMargin, 'p') + " tail", filler + " "},
  };
  plat::setLogTextFilter(&largestFilteredRecorder);
  largestFiltered = 0;
  for (const Case& c : cases) src.info("%s", c.text.c_str());
  std::string huge;
  while (huge.size() < 256 * 1024) huge += "word " + address + " ";
  // About 256 KiB of repeated addresses: still logged at 4095 bytes, while the filter is shown
  // only its bounded read.
  src.info("%s", huge.c_str());
  plat::setLogTextFilter(nullptr);

  std::vector<std::string> texts = log.texts();
  ASSERT_EQ(4u, texts.size());
  for (size_t i = 0; i < 3; ++i) EXPECT_EQ(cases[i].logged, texts[i]) << cases[i].what;
  EXPECT_EQ(4095u, texts[3].size());
  EXPECT_LE(largestFiltered, 4095 + plat::FilterCutMargin);
  EXPECT_EQ("", log.withPieceOf(user));
  EXPECT_EQ("", log.withPieceOf(password));
}

// Bytes from outside reach the filter whole, with their length: a NUL
// before an address's "@" cuts neither the text nor the address.
TEST(LogSrc, BytesAreLoggedWholeWithTheirLengthANulEscaped) {
  plat::LogSrc src("Src");
  testsupport::LogCapture log("cap", "Src", 30);
  plat::setLogTextFilter(&testsupport::hideUserinfo);
  // The NUL lies inside the user part, before the @, and the trailing byte is a control character.
  const std::string bytes = std::string("audit https://usr:pw-5e1f") + '\0' + "@h/p done\x01";
  // The length carries the text past the NUL, so the filter redacts the whole user part, and
  // escaping turns the last byte into ~^A.
  src.logBytes(30, bytes.data(), bytes.size());
  // Level 100 is above the 30 given to the capture, so the test expects nothing to be logged.
  src.logBytes(100, "too detailed", 12);
  plat::setLogTextFilter(nullptr);
  EXPECT_EQ((Texts{"audit https://<redacted>@h/p done~^A"}), log.texts());
}

TEST(LogSrc, DestinationLevelCapsTheSourceLevel) {
  plat::LogSrc src("Src");
  CaptureDest low("low", 20);
  CaptureDest high("high");
  // low's own level of 20 caps the element's 100, giving min(100, 20) = 20.
  plat::setLogOverride("*:low:100");
  EXPECT_EQ(src.getLevel(), 20);
  // The source takes the higher of 20 and 50.
  plat::setLogOverride("*:low:100,*:high:50");
  EXPECT_EQ(src.getLevel(), 50);
  // min(10, 20) gives 10.
  plat::setLogOverride("*:low:10");
  EXPECT_EQ(src.getLevel(), 10);
}

TEST(LogSrc, DestroyedDestinationIsForgotten) {
  plat::LogSrc src("Src");
  {
    CaptureDest gone("gone");
    plat::setLogOverride("*:gone:100");
    plat::initLogging();
    EXPECT_EQ(src.getLevel(), 100);
  }
  // The test expects destroying gone to remove it from the source, whose level falls back to -1
  // with no destination left.
  EXPECT_EQ(src.getLevel(), -1);
  EXPECT_EQ(plat::findLogDest("gone"), nullptr);
  // With level -1 after initLogging, this info fails the level test before any destination is
  // reached.
  src.info("nowhere to go");  // must not touch the destroyed destination
}

TEST(LogSrc, ListSourcesWrapsNewestFirst) {
  plat::LogSrc a("AlphaSourceName");
  plat::LogSrc b("BravoSourceName");
  plat::LogSrc c("CharlieSourceName");

  char* buf = nullptr;
  size_t size = 0;
  // open_memstream sets buf and size on fclose; the buffer is the caller's to free.
  FILE* f = open_memstream(&buf, &size);
  plat::LogSrc::listSources(40, f);
  fclose(f);
  std::string out(buf, size);
  free(buf);

  // Width 40 leaves 38 columns: Charlie (17) leaves 19, Bravo (15) fits and leaves 2, and Alpha
  // (15) does not fit, so it starts a new indented line.
  const std::string head = "  CharlieSourceName, BravoSourceName,\n  AlphaSourceName";
  EXPECT_EQ(out.compare(0, head.size(), head), 0) << out;
  ASSERT_FALSE(out.empty());
  EXPECT_EQ(out.back(), '\n');
  std::istringstream lines(out);
  for (std::string line; std::getline(lines, line);) {
    EXPECT_LE(line.size(), 40u) << line;
    EXPECT_EQ(line.compare(0, 2, "  "), 0) << line;
  }
}

}  // namespace
