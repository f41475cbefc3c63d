// Named log sources, the message levels, and the "Log" setting that routes
// each source's messages to log destinations ("<log>:<target>:<level>,...").
// Every component that logs owns a static plat::LogSrc.
#pragma once

#include <cstdarg>
#include <cstdio>
#include <map>
#include <string>

#include "tqcore/base/plat/LogTextFilter.h"

namespace plat {

class LogDest;

// Message levels: a larger number is more detailed.
enum LogLevel : int {
  LogLevelError = 0,
  LogLevelInfo = 30,
  LogLevelDebug = 100,
  LogLevelVerbose = 110,
};

class LogSrc {
public:
  // Builds a source named name (referenced, normally a literal) and puts it
  // at the front of the process-wide list of sources.
  explicit LogSrc(const char* name);
  // Takes the source out of the list of sources.
  virtual ~LogSrc();
  LogSrc(const LogSrc&) = delete;
  LogSrc& operator=(const LogSrc&) = delete;

  // printf-style; written when level <= the source's level, or when logging
  // is not initialised yet. Never throws.
  void log(int level, const char* fmt, ...) __attribute__((format(printf, 3, 4)));
  // The same at the fixed levels 0, 30, 100 and 110.
  void error(const char* fmt, ...) __attribute__((format(printf, 2, 3)));
  void info(const char* fmt, ...) __attribute__((format(printf, 2, 3)));
  void debug(const char* fmt, ...) __attribute__((format(printf, 2, 3)));
  void verbose(const char* fmt, ...) __attribute__((format(printf, 2, 3)));

  // Formats the message and writes it as write() does, filtered and cut to
  // 4095 bytes by plat::filterAndCut; no level test of its own.
  void vwrite(int level, const char* fmt, va_list args) __attribute__((format(printf, 3, 0)));
  // With the level test of log(): writes each non-empty line of text as a
  // message of its own.
  void writeLines(int level, const char* text);
  // With the level test of log(): length bytes as one message, every byte
  // kept, a NUL or other control character among them escaped as write()
  // escapes it. For bytes from outside (a command's output): "%.*s" stops
  // at a NUL, and the filter would see a text cut short.
  void logBytes(int level, const char* bytes, size_t length);
  // The message path: passes the text through the installed log text
  // filter (LogTextFilter.h), escapes control characters with "~", writes
  // to every active destination that takes the level, else keeps the
  // message in the memory store. No level test of its own.
  void write(int level, const char* text);

  // The source's level becomes the highest level any of its destinations
  // takes (each capped by the destination's own level); -1 with none.
  virtual void recomputeLevel();
  // recomputeLevel() on every source.
  static void recomputeAllLevels();

  // Prints the names of all sources, newest first, wrapped for width
  // columns and indented by two spaces; a newline ends the list.
  static void listSources(int width, FILE* stream);

  const char* getName() const { return name_; }
  // The cached level: the most detailed level any destination takes.
  int getLevel() const { return level_; }

private:
  friend void applyLogSetting();
  friend class LogDest;

  // write() over length bytes that may hold any byte, filtered and cut to
  // limit bytes by plat::filterAndCut.
  void write(int level, const char* bytes, size_t length, size_t limit);
  // Drops dest from every source's destinations (a destination going away).
  static void forgetDest(LogDest* dest);

  const char* name_;
  int level_;
  std::map<LogDest*, int> destinations_;
  LogSrc* next_;
  unsigned char constructed_;
};

// One element of the "Log" setting, as parsed.
struct LogElement {
  std::string pattern;
  std::string destName;
  int level = 0;
  LogDest* dest = nullptr;  // none: the element is ignored
};

// Parses "<pattern>:<destination>:<level>". A malformed element or an
// unknown destination is reported on standard error and gives no
// destination; an empty element or destination name gives none silently.
LogElement parseLogElement(const char* text);

// Applies the setting text (the override, else the "Log" parameter's value)
// to every source and replays the memory store to the destinations of the
// elements whose pattern is "*".
void applyLogSetting();

// Starts level testing, replays the memory store and empties it. Called once
// by the application loop before it runs.
void initLogging();

// Makes text take the place of the "Log" parameter's value (null gives the
// parameter back) and applies the setting, even when unchanged.
void setLogOverride(const char* text);

}  // namespace plat
