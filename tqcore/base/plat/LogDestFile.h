// The file log destinations: "file" (a log file named by the "LogDir" and
// "LogFile" parameters, opened lazily, the previous one kept as ".bak") and
// "stderr" (the process's standard error), with their line formats.
#pragma once

#include <cstdint>
#include <cstdio>

#include "tqcore/base/plat/DString.h"
#include "tqcore/base/plat/LogDest.h"
#include "tqcore/base/plat/Mutex.h"
#include "tqcore/base/plat/String.h"

namespace plat {

class LogDestFile : public LogDest {
public:
  // Told when the size limit is reached; the file is closed by then.
  class LimitCallback {
  public:
    virtual ~LimitCallback() {}
    virtual void logLimitReached(LogDestFile& dest) = 0;
  };

  // A null stream makes a destination that opens its file (setFileName) on
  // the first write; a given stream is written to and never closed. Colour
  // codes are written when the stream is a terminal and TERM names one that
  // takes them ("xterm", "ansi" or "color"). name is referenced, appName
  // and hostName (os::getLocalHostName(), handed in by start-up as the
  // application name is) copied.
  LogDestFile(const char* name, const char* appName, const char* hostName, FILE* stream);
  ~LogDestFile() override;

  // Writes one line (opening the file first when needed); dropped once the
  // size limit was reached or when no file can be opened. Never throws.
  //   <14> 2026-01-31T14:05:09.042Z host app[4242]: SetupComms: connected
  // or, with "CompactLog" on, in local time:
  //   14:05:09.042 SetupComms: connected
  void write(int level, const char* source, const char* text) override;
  // True when a file name is set or a stream is open.
  bool isActive() override;

  // When name differs from the current one: closes the file and keeps a copy
  // of name; the next write opens it (and writes the banner again).
  void setFileName(const char* name);
  // A size limit in bytes (0: none); clears the limit-reached state.
  void setMaxSize(int64_t bytes);
  // Whether opening the file first renames an existing one to "<name>.bak".
  void setKeepBackup(bool on);
  // Called when the size limit is reached; null for none. Not owned.
  void setLimitCallback(LimitCallback* callback);
  // When the open file is no longer the file at the path it was opened from
  // (moved or removed), opens the file again and writes the banner again.
  void reopenIfMoved();

private:
  bool open();
  void openFile(const char* path);
  void writeLine(int level, const char* source, const char* text);
  void closeFile();

  String appName_;
  String hostName_;
  Mutex mutex_;
  String fileName_;
  // The path of the file open now (the fallback file when that was used).
  String openPath_;
  DString timeText_;
  FILE* stream_;
  bool ownsStream_;
  bool limitReached_;
  int64_t maxSize_;
  LimitCallback* limitCallback_;
  bool keepBackup_;
  bool bannerWritten_;
  bool colour_;
};

// Stores a copy of the banner that every file destination writes, wrapped to
// 79 columns, before its first line (and again after a new file name).
void setLogBanner(const char* text);

// Whether an opened log file also takes descriptor 2 (standard error).
void setRedirectStderr(bool on);

// Builds the "stderr" destination once per process; later calls do nothing.
// hostName is the one the lines show (os::getLocalHostName()).
void initLogDestStderr(const char* appName, const char* hostName);

// Builds the "file" destination once per process and has it follow "LogDir"
// and "LogFile"; with enable the file name is set from them at once. Later
// calls do nothing. hostName as for initLogDestStderr.
void initLogDestFile(const char* appName, const char* hostName, bool enable);

// Turns following "LogDir" and "LogFile" on (the file name is set from them)
// or off (the file is closed). initLogDestFile must have run (fatal
// assertion otherwise).
void setLogFileEnabled(bool on);

// The "file" destination, or null before initLogDestFile.
LogDestFile* getFileLogDest();

}  // namespace plat
