/*
 * Tests for the "file" and "stderr" destinations: routing through the "Log" setting, both line
 * formats, escaping, the ".bak" copy, the fallback to the default log file, the manager's path
 * joining, replay of stored messages, colour, the banner, the size limit, reopening and
 * redirecting standard error. The helpers read a file back as lines and pick out one source's
 * messages by the " <source>: " marker that both line formats share. ParamScope sets a parameter
 * for one test and restores it afterwards. Because initLogDestFile builds the process-wide "file"
 * destination only on its first call, each test sets LogDir and LogFile itself, while the death
 * and replay tests run in processes of their own.
 */
#include "tqcore/base/plat/LogDestFile.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <pty.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <sstream>
#include <string>
#include <vector>

#include "testsupport/FreshProcess.h"
#include "testsupport/TempDir.h"
#include "tqcore/base/plat/Configuration.h"
#include "tqcore/base/plat/LogSrc.h"
#include "tqcore/base/plat/Time.h"

namespace {

using testsupport::TempDir;
using testsupport::readFile;
using testsupport::writeFile;
using Lines = std::vector<std::string>;

// Splits at '\n'; a trailing newline adds no empty line, and a final unterminated line is kept.
Lines linesOf(const std::string& text) {
  Lines lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

Lines fileLines(const std::string& path) { return linesOf(readFile(path)); }

// Whether text has the shape: '#' stands for any digit, other characters
// for themselves. shapeOf("12:05", "##:##") is true.
bool shapeOf(const std::string& text, const std::string& shape) {
  // The lengths must match exactly, so an extra digit fails the match.
  if (text.size() != shape.size()) return false;
  for (size_t i = 0; i < shape.size(); ++i) {
    if (shape[i] == '#' ? !isdigit((unsigned char)text[i]) : text[i] != shape[i]) return false;
  }
  return true;
}

// The part of a log line after "<source>: ", for either line form.
std::string messageOf(const std::string& line, const std::string& source) {
  // Example: in "<14> t h a[1]: Src: hi" with source "Src", the marker is found and "hi" is
  // returned, since the skip covers the space, the source, the colon and the space after it.
  size_t at = line.find(" " + source + ": ");
  // A marker string in place of the message makes a failed EXPECT_EQ show the whole line.
  if (at == std::string::npos) return "<no " + source + " in: " + line + ">";
  return line.substr(at + source.size() + 3);
}

// The messages of one source in a file, in order.
Lines messagesOf(const std::string& path, const std::string& source) {
  Lines out;
  for (const std::string& line : fileLines(path)) {
    // Lines without the marker, such as banner lines or other sources' lines, are skipped.
    if (line.find(" " + source + ": ") != std::string::npos) out.push_back(messageOf(line, source));
  }
  return out;
}

// Sets a global parameter at a priority for the scope of a test; priority 0
// gets its earlier value back, higher ones are unset.
class ParamScope {
public:
  ParamScope(const char* name, const std::string& value, int priority)
      : param_(plat::Configuration::global().getParam(name)), priority_(priority) {
    // Priority 0 holds the default value, so it is saved and written back rather than unset.
    if (priority_ == 0) old_ = param_->getValueStrAt(0).str();
    EXPECT_TRUE(param_->setParam(value.c_str(), priority_)) << name;
  }
  ~ParamScope() {
    if (priority_ == 0)
      param_->setParam(old_.c_str(), 0);
    else
      param_->unset(priority_, true);
  }

private:
  plat::ConfigParameter* param_;
  int priority_;
  std::string old_;
};

const char* const App = "logtestapp";
const char* const Host = "logtesthost";

TEST(LogDestFile, RoutingFollowsTheLogParameter) {
  TempDir dir;
  plat::LogSrc download("Download");
  plat::LogSrc other("Other");
  plat::initLogDestFile(App, Host, true);
  ParamScope logDir("LogDir", dir.path(), 10);
  ParamScope logFile("LogFile", "route.log", 10);
  // Each entry is source:destination:level. Download at 50 is above its own 30 and is dropped, and
  // Other at 101 is above 100 and is dropped.
  ParamScope log("Log", "*:file:100,Download:file:30", 10);
  plat::initLogging();

  download.log(50, "download at 50");
  download.log(30, "download at 30");
  other.log(50, "other at 50");
  other.log(101, "other at 101");

  std::string path = dir.file("route.log");
  EXPECT_EQ(messagesOf(path, "Download"), Lines{"download at 30"});
  EXPECT_EQ(messagesOf(path, "Other"), Lines{"other at 50"});
}

TEST(LogDestFile, EachDestinationTakesUpToItsOwnLevel) {
  TempDir dir;
  plat::LogSrc src("Both");
  plat::initLogDestStderr(App, Host);
  plat::initLogDestFile(App, Host, true);
  ParamScope logDir("LogDir", dir.path(), 10);
  ParamScope logFile("LogFile", "both.log", 10);
  // The stderr ceiling of 10 passes only the error, while the file takes both messages.
  ParamScope log("Log", "*:stderr:10,*:file:100", 10);
  plat::initLogging();

  testing::internal::CaptureStderr();
  src.info("information");
  src.error("failure");
  std::string err = testing::internal::GetCapturedStderr();

  EXPECT_EQ(messagesOf(dir.file("both.log"), "Both"), (Lines{"information", "failure"}));
  Lines errLines = linesOf(err);
  ASSERT_EQ(errLines.size(), 1u) << err;
  EXPECT_EQ(messageOf(errLines[0], "Both"), "failure");
}

TEST(LogDestFile, LongLinesCarryPriorityUtcTimeHostAppAndPid) {
  TempDir dir;
  plat::LogDestFile dest("fmtlong", App, Host, nullptr);
  dest.setFileName(dir.file("long.log").c_str());

  struct Case {
    int level;
    int priority;
  };
  // The levels at each severity boundary: -1 and 0 give <11>, 1 to 5 give <12>, 6 to 10 give <13>,
  // 11 to 30 give <14>, and above 30 give <15>.
  const Case cases[] = {{-1, 11}, {0, 11}, {1, 12}, {5, 12}, {6, 13}, {10, 13},
                        {11, 14}, {30, 14}, {31, 15}, {100, 15}, {110, 15}};
  int64_t before = plat::timeNow();
  for (const Case& c : cases) dest.write(c.level, "SetupComms", "connected");
  int64_t after = plat::timeNow();

  Lines lines = fileLines(dir.file("long.log"));
  ASSERT_EQ(lines.size(), sizeof(cases) / sizeof(cases[0]));
  for (size_t i = 0; i < lines.size(); ++i) {
    // "<14> 2026-01-31T14:05:09.042Z host app[4242]: SetupComms: connected"
    std::istringstream in(lines[i]);
    std::string prio, time, host, appPid, source, text, extra;
    in >> prio >> time >> host >> appPid >> source >> text >> extra;
    EXPECT_EQ(prio, "<" + std::to_string(cases[i].priority) + ">") << "level " << cases[i].level;
    ASSERT_TRUE(shapeOf(time, "####-##-##T##:##:##.###Z")) << lines[i];
    int64_t when = 0;
    ASSERT_TRUE(plat::parseIsoTime(when, time.c_str())) << lines[i];
    // The line's time has millisecond precision, so before is rounded down to a whole millisecond;
    // a write in that same millisecond then still passes.
    EXPECT_GE(when, before - before % plat::TicksPerMs);
    EXPECT_LE(when, after);
    EXPECT_EQ(host, Host);
    EXPECT_EQ(appPid, std::string(App) + "[" + std::to_string(getpid()) + "]:");
    EXPECT_EQ(source + " " + text, "SetupComms: connected");
    EXPECT_EQ(extra, "");
  }
}

TEST(LogDestFile, CompactLinesCarryLocalTimeSourceAndText) {
  // A zone far from UTC, so that a UTC time would not pass for local time.
  setenv("TZ", "XYZ-5:30", 1);
  // tzset makes the local-time conversion use the new TZ.
  tzset();
  TempDir dir;
  ParamScope compact("CompactLog", "1", 10);
  plat::LogDestFile dest("fmtcompact", App, Host, nullptr);
  dest.setFileName(dir.file("compact.log").c_str());

  int64_t now = plat::timeNow();
  dest.write(30, "SetupComms", "connected");

  Lines lines = fileLines(dir.file("compact.log"));
  ASSERT_EQ(lines.size(), 1u);
  ASSERT_TRUE(shapeOf(lines[0], "##:##:##.### SetupComms: connected")) << lines[0];
  struct tm local;
  plat::timeToTmLocal(local, now);
  int minutes = std::stoi(lines[0].substr(0, 2)) * 60 + std::stoi(lines[0].substr(3, 2));
  int expected = local.tm_hour * 60 + local.tm_min;
  // Compares minutes of the day and allows one minute of difference; the modulo handles midnight,
  // for example 00:00 against 23:59 gives (0 - 1439 + 1440) % 1440 = 1.
  EXPECT_LE((minutes - expected + 1440) % 1440, 1) << lines[0];
}

TEST(LogDestFile, ControlCharactersAndBadBytesAreEscaped) {
  TempDir dir;
  plat::LogSrc src("Escapes");
  plat::initLogDestFile(App, Host, true);
  ParamScope logDir("LogDir", dir.path(), 10);
  ParamScope logFile("LogFile", "escape.log", 10);
  ParamScope log("Log", "*:file:100", 10);
  plat::initLogging();

  // The escaping happens before write is called: '~' is doubled, control bytes become "~^" plus a
  // caret letter, and DEL becomes "~^?".
  src.info("two\nlines\tand ~ tilde\x7f");
  // Valid UTF-8 stays as it is; the lone byte 0xff becomes "~M^?".
  src.info("caf\xc3\xa9 stays, \xff does not");
  // Passed as a format argument, the text is escaped just the same.
  src.info("%s", "\x01\x1b");

  EXPECT_EQ(messagesOf(dir.file("escape.log"), "Escapes"),
            (Lines{"two~^Jlines~^Iand ~~ tilde~^?", "caf\xc3\xa9 stays, ~M^? does not", "~^A~^["}));
}

TEST(LogDestFile, OpeningKeepsThePreviousFileAsBak) {
  TempDir dir;
  std::string path = dir.file("app.log");
  // Any older ".bak" is replaced by the previous run's file.
  writeFile(path, "previous run\n");
  writeFile(path + ".bak", "older run\n");

  plat::LogDestFile dest("bak", App, Host, nullptr);
  dest.setFileName(path.c_str());
  dest.write(30, "Src", "new run");

  EXPECT_EQ(readFile(path + ".bak"), "previous run\n");
  EXPECT_EQ(messagesOf(path, "Src"), Lines{"new run"});

  // Without backups the file is only truncated.
  plat::LogDestFile plain("nobak", App, Host, nullptr);
  plain.setKeepBackup(false);
  plain.setFileName(dir.file("plain.log").c_str());
  plain.write(30, "Src", "one");
  // Clearing the name first keeps sameText from ignoring the second call, so the file is opened
  // again and truncated.
  plain.setFileName(nullptr);
  plain.setFileName(dir.file("plain.log").c_str());
  plain.write(30, "Src", "two");
  EXPECT_EQ(messagesOf(dir.file("plain.log"), "Src"), Lines{"two"});
  struct stat st;
  EXPECT_NE(stat((dir.file("plain.log") + ".bak").c_str(), &st), 0);
}

TEST(LogDestFile, UnwritableLogDirFallsBackToTheDefaultFile) {
  TempDir dir;
  writeFile(dir.file("plainfile"), "");
  std::string badDir = dir.file("plainfile") + "/sub";  // never creatable, even as root
  plat::LogSrc src("Fallback");
  plat::initLogDestFile(App, Host, true);
  // Priority-0 values are the defaults; LogDir at priority 10 makes the open fail and sends open()
  // to the joined defaults.
  ParamScope defDir("LogDir", dir.file("default"), 0);
  ParamScope defFile("LogFile", "app.log", 0);
  ParamScope logDir("LogDir", badDir, 10);
  testing::internal::CaptureStderr();
  ParamScope log("Log", "*:file:100", 10);
  plat::initLogging();
  src.info("still logged");
  src.info("once more");
  std::string err = testing::internal::GetCapturedStderr();

  std::string firstError = "[System-" + std::to_string(ENOTDIR) + "] mkDir(" + badDir + "): ";
  std::string defaultPath = dir.file("default") + "/app.log";
  Lines errLines = linesOf(err);
  // One line for the error and one for the notice, with no third line because the default file
  // opened.
  ASSERT_EQ(errLines.size(), 2u) << err;
  EXPECT_EQ(errLines[0].rfind("Error opening log file: " + firstError, 0), 0u) << err;
  EXPECT_EQ(errLines[1], "Reverting to default log file " + defaultPath);

  Lines lines = fileLines(defaultPath);
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(messageOf(lines[0], "LogDestFile: Error opening log file").rfind(firstError, 0), 0u)
      << lines[0];
  // The first open error is written into the fallback file at error severity, as "<11>".
  EXPECT_EQ(lines[0].rfind("<11> ", 0), 0u) << lines[0];
  EXPECT_EQ(messagesOf(defaultPath, "Fallback"), (Lines{"still logged", "once more"}));
}

TEST(LogDestFile, FallbackFailuresAndUnchangedDefaultsAreReported) {
  TempDir dir;
  writeFile(dir.file("plainfile"), "");
  std::string badDir = dir.file("plainfile") + "/sub";

  {
    // The default path itself is the one that fails: no fallback.
    ParamScope defDir("LogDir", badDir, 0);
    plat::LogDestFile dest("nofallback", App, Host, nullptr);
    dest.setFileName((badDir + "/x.log").c_str());
    testing::internal::CaptureStderr();
    dest.write(30, "Src", "lost");
    Lines errLines = linesOf(testing::internal::GetCapturedStderr());
    ASSERT_EQ(errLines.size(), 1u);
    EXPECT_EQ(errLines[0].rfind("Error opening log file: [System-", 0), 0u) << errLines[0];
  }
  {
    ParamScope defDir("LogDir", badDir, 0);
    // LogDir at priority 10 allows a fallback, but the defaults point into badDir, which gives
    // three lines: the error, the notice and the failure.
    ParamScope logDir("LogDir", dir.path(), 10);
    plat::LogDestFile dest("badfallback", App, Host, nullptr);
    dest.setFileName((badDir + "/y.log").c_str());
    testing::internal::CaptureStderr();
    dest.write(30, "Src", "lost");
    Lines errLines = linesOf(testing::internal::GetCapturedStderr());
    ASSERT_EQ(errLines.size(), 3u);
    EXPECT_EQ(errLines[2].rfind("Error opening default log file: [System-", 0), 0u) << errLines[2];
  }
}

TEST(LogDestFile, ManagerJoinsAndExpandsLogDirAndLogFile) {
  TempDir dir;
  setenv("LOGTEST_DIR", dir.path().c_str(), 1);
  setenv("LOGTEST_NAME", "expanded", 1);
  plat::initLogDestFile(App, Host, true);
  plat::LogDestFile* file = plat::getFileLogDest();
  ASSERT_NE(file, nullptr);

  struct Case {
    std::string logDir;
    std::string logFile;
    std::string expected;
  };
  // The cases cover a trailing slash, an absolute LogFile that ignores LogDir, and both "${...}"
  // and "$..." forms, with the subdirectories created on open.
  const Case cases[] = {
      {dir.path() + "/", "slash.log", dir.file("slash.log")},
      {dir.path(), "plain.log", dir.file("plain.log")},
      {"/nonexistent/ignored", dir.file("absolute.log"), dir.file("absolute.log")},
      {"${LOGTEST_DIR}/sub/deeper", "$LOGTEST_NAME.log", dir.file("sub/deeper/expanded.log")},
  };
  for (const Case& c : cases) {
    ParamScope logDir("LogDir", c.logDir, 10);
    ParamScope logFile("LogFile", c.logFile, 10);
    // Each ParamScope change reaches the manager, which sets the new file name; this write then
    // opens it.
    file->write(30, "Mgr", c.logFile.c_str());
    EXPECT_EQ(messagesOf(c.expected, "Mgr"), Lines{c.logFile}) << c.expected;
  }

  plat::setLogFileEnabled(false);
  EXPECT_FALSE(file->isActive());
  {
    ParamScope logDir("LogDir", dir.file("ignored"), 10);
    // While disabled, a change to LogDir sets no file name.
    EXPECT_FALSE(file->isActive());
  }
  ParamScope logDir("LogDir", dir.path(), 10);
  ParamScope logFile("LogFile", "again.log", 10);
  // Re-enabling reads the current parameters at once.
  plat::setLogFileEnabled(true);
  EXPECT_TRUE(file->isActive());
  file->write(30, "Mgr", "again");
  EXPECT_EQ(messagesOf(dir.file("again.log"), "Mgr"), Lines{"again"});
}

// The death test runs in a new run of the program, where no earlier test
// has made the file destination yet.
TEST(LogDestFile, EnablingWithoutTheFileDestinationIsFatal) {
  // The expected pattern is the text of the asserted expression.
  EXPECT_DEATH(plat::setLogFileEnabled(true), "fileMgr");
}

// Runs in a process of its own: logging must not be initialised yet, so
// that messages without a destination are stored.
TEST(LogDestFile, StoredMessagesAreReplayedIntoTheFile) {
  // Before "Log" is set, messages are stored and then replayed once it is set. 500 are stored (the
  // info message, the verbose one and floods 0 to 497), then the discard notice follows; the
  // verbose message is held back. So 499 lines plus the notice plus the start and finish lines
  // make 502.
  TQ_IN_FRESH_PROCESS({
    TempDir dir;
    plat::initLogDestFile(App, Host, true);
    ParamScope logDir("LogDir", dir.path(), 10);
    ParamScope logFile("LogFile", "replay.log", 10);

    plat::LogSrc early("Early");
    early.info("before any setting");
    early.verbose("too detailed");
    for (int i = 0; i < 600; ++i) early.debug("flood %d", i);

    ParamScope log("Log", "*:file:100", 10);

    std::string path = dir.file("replay.log");
    EXPECT_EQ(messagesOf(path, "LogDestMem"),
              (Lines{"Start replaying stored messages", "Too many messages, discarding further ones",
                     "Finished replaying stored messages"}));
    Lines lines = fileLines(path);
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(messageOf(lines.front(), "LogDestMem"), "Start replaying stored messages");
    EXPECT_EQ(messageOf(lines[lines.size() - 2], "LogDestMem"),
              "Too many messages, discarding further ones");
    // 500 stored (one of them the verbose message), the notice, two frame lines.
    EXPECT_EQ(lines.size(), 502u);
    // The replay keeps the order; the verbose message is above the setting's level.
    Lines got = messagesOf(path, "Early");
    ASSERT_FALSE(got.empty());
    EXPECT_EQ(got[0], "before any setting");
    for (size_t i = 1; i < got.size(); ++i) EXPECT_EQ(got[i], "flood " + std::to_string(i - 1));

    // What was replayed is gone; the verbose message waited for a wider setting.
    ParamScope wider("Log", "*:file:110", 30);
    Lines after = messagesOf(path, "Early");
    ASSERT_EQ(after.size(), got.size() + 1);
    EXPECT_EQ(after.back(), "too detailed");
  });
}

TEST(LogDestFile, ColourTerminalLinesAreWrappedInColourCodes) {
  int master = -1, slave = -1;
  // A pseudo-terminal makes isatty true for the slave end, and TERM names a colour terminal before
  // the destination is built.
  ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
  setenv("TERM", "xterm-256color", 1);
  // The destination does not close a stream it was given, so fclose below is still needed.
  FILE* tty = fdopen(slave, "w");
  ASSERT_NE(tty, nullptr);
  {
    plat::LogDestFile dest("colour", App, Host, tty);
    // Levels 0, 8, 30 and 100 pick each of the four colour codes in turn.
    dest.write(0, "Src", "error");
    dest.write(8, "Src", "warning");
    dest.write(30, "Src", "info");
    dest.write(100, "Src", "debug");
  }
  // Everything was written and flushed: read what is there, never wait.
  fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK);
  std::string out;
  char buf[4096];
  for (ssize_t n; (n = read(master, buf, sizeof(buf))) > 0;) out.append(buf, size_t(n));
  fclose(tty);
  close(master);
  const char* expected[][2] = {{"31;1", "error"}, {"31", "warning"}, {"36", "info"}, {"0", "debug"}};
  for (const auto& e : expected) {
    // "\033[<code>m<line>\n\033[0m", the terminal adding "\r" before "\n".
    size_t start = out.find(std::string("\x1b[") + e[0] + "m<");
    size_t text = out.find(std::string(" Src: ") + e[1] + "\r\n", start);
    ASSERT_NE(start, std::string::npos) << e[1] << " in " << out;
    ASSERT_NE(text, std::string::npos) << e[1] << " in " << out;
    // Skips the "\r\n" to reach the reset code.
    size_t reset = text + strlen(" Src: ") + strlen(e[1]) + 2;
    EXPECT_EQ(out.compare(reset, 4, "\x1b[0m"), 0) << e[1] << " in " << out;
    // No other escape code lies between the start of the line and its reset.
    EXPECT_EQ(out.find('\x1b', start + 1), reset) << e[1] << " in " << out;
  }

  // Not a terminal: no codes.
  TempDir dir;
  plat::LogDestFile plain("nocolour", App, Host, nullptr);
  plain.setFileName(dir.file("plain.log").c_str());
  plain.write(0, "Src", "error");
  // A destination without a stream has no colour, because isColourTerminal gets null.
  EXPECT_EQ(readFile(dir.file("plain.log")).find('\x1b'), std::string::npos);
}

TEST(LogDestFile, BannerStartsEveryFile) {
  TempDir dir;
  std::string words;
  // Thirty words, about 270 characters, which must wrap over several lines.
  for (int i = 0; i < 30; ++i) words += "banner" + std::to_string(i) + " ";
  plat::setLogBanner(words.c_str());
  plat::LogDestFile dest("banner", App, Host, nullptr);
  dest.setFileName(dir.file("one.log").c_str());
  dest.write(30, "Src", "first");
  dest.write(30, "Src", "second");
  dest.setFileName(dir.file("two.log").c_str());
  dest.write(30, "Src", "third");
  // Reset, so that files in other tests do not start with this banner.
  plat::setLogBanner(nullptr);

  for (const char* name : {"one.log", "two.log"}) {
    Lines lines = fileLines(dir.file(name));
    ASSERT_GE(lines.size(), 3u) << name;
    EXPECT_EQ(lines[0].rfind("banner0 banner1", 0), 0u) << name;
    std::string joined;
    size_t i = 0;
    // The lines before the first "Src: " line are the banner.
    for (; i < lines.size() && lines[i].find("Src: ") == std::string::npos; ++i) {
      EXPECT_LE(lines[i].size(), 79u) << lines[i];
      joined += lines[i] + " ";
    }
    EXPECT_GE(i, 2u) << name;  // wrapped over several lines
    EXPECT_NE(joined.find("banner29"), std::string::npos) << name;
  }
  EXPECT_EQ(messagesOf(dir.file("one.log"), "Src"), (Lines{"first", "second"}));
}

class CountLimit : public plat::LogDestFile::LimitCallback {
public:
  void logLimitReached(plat::LogDestFile&) override { ++calls; }
  int calls = 0;
};

TEST(LogDestFile, SizeLimitStopsWritingUntilReset) {
  TempDir dir;
  CountLimit limit;
  plat::LogDestFile dest("limit", App, Host, nullptr);
  dest.setLimitCallback(&limit);
  dest.setFileName(dir.file("limit.log").c_str());
  // A limit of 1 byte is reached by the first line.
  dest.setMaxSize(1);
  dest.write(30, "Src", "reaches the limit");
  dest.write(30, "Src", "dropped");
  EXPECT_EQ(limit.calls, 1);
  EXPECT_EQ(messagesOf(dir.file("limit.log"), "Src"), Lines{"reaches the limit"});

  // After the reset, the next write opens the file again and the limited file becomes
  // "limit.log.bak".
  dest.setMaxSize(0);
  dest.write(30, "Src", "after reset");
  EXPECT_EQ(messagesOf(dir.file("limit.log"), "Src"), Lines{"after reset"});
  EXPECT_EQ(messagesOf(dir.file("limit.log.bak"), "Src"), Lines{"reaches the limit"});
}

TEST(LogDestFile, ReopenIfMovedFollowsThePath) {
  TempDir dir;
  std::string path = dir.file("moved.log");
  plat::LogDestFile dest("moved", App, Host, nullptr);
  dest.setFileName(path.c_str());
  dest.write(30, "Src", "before");
  // The same device and inode are still at the path, so nothing is reopened.
  dest.reopenIfMoved();  // not moved: the same file goes on
  dest.write(30, "Src", "still");
  EXPECT_EQ(messagesOf(path, "Src"), (Lines{"before", "still"}));

  // After the rename, nothing exists at the path, so reopenIfMoved opens a new file there.
  ASSERT_EQ(rename(path.c_str(), dir.file("rotated.log").c_str()), 0);
  dest.reopenIfMoved();
  dest.write(30, "Src", "after");
  EXPECT_EQ(messagesOf(path, "Src"), Lines{"after"});
  EXPECT_EQ(messagesOf(dir.file("rotated.log"), "Src"), (Lines{"before", "still"}));
}

TEST(LogDestFile, ReopenIfMovedLeavesAFallbackFileAlone) {
  TempDir dir;
  writeFile(dir.file("plainfile"), "");
  std::string badDir = dir.file("plainfile") + "/sub";
  // Fallback setup: the open of fileName_ fails, and fallback.log in dir is opened instead.
  ParamScope defDir("LogDir", dir.path(), 0);
  ParamScope defFile("LogFile", "fallback.log", 0);
  ParamScope logDir("LogDir", badDir, 10);

  plat::LogDestFile dest("refallback", App, Host, nullptr);
  dest.setFileName((badDir + "/x.log").c_str());
  testing::internal::CaptureStderr();
  dest.write(30, "Src", "first");
  // The fallback file still exists at openPath_, so it is kept even though fileName_ names another
  // path.
  dest.reopenIfMoved();
  dest.write(30, "Src", "second");
  testing::internal::GetCapturedStderr();

  // The fallback file is still the one written to, not rotated away.
  EXPECT_EQ(messagesOf(dir.file("fallback.log"), "Src"), (Lines{"first", "second"}));
}

TEST(LogDestFile, RedirectedStderrGoesToTheLogFile) {
  TempDir dir;
  // Descriptor 2 is saved, so standard error can be restored after the redirect.
  int savedErr = dup(2);
  ASSERT_GE(savedErr, 0);
  plat::setRedirectStderr(true);
  {
    plat::LogDestFile dest("redirect", App, Host, nullptr);
    dest.setFileName(dir.file("redirect.log").c_str());
    dest.write(30, "Src", "line");
    // After dup2 in openFile, this goes into the log file, after the line already written there.
    fprintf(stderr, "from stderr\n");
    fflush(stderr);
  }
  plat::setRedirectStderr(false);
  dup2(savedErr, 2);
  close(savedErr);

  Lines lines = fileLines(dir.file("redirect.log"));
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(messageOf(lines[0], "Src"), "line");
  EXPECT_EQ(lines[1], "from stderr");
}

}  // namespace
