// The file and standard-error log destinations, the manager that follows
// "LogDir" and "LogFile", and the process-wide banner and redirect switch.
#include "tqcore/base/plat/LogDestFile.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <map>
#include <memory>
#include <string>

#include "tqcore/base/plat/AssertionFail.h"
#include "tqcore/base/plat/ConfigParameter.h"
#include "tqcore/base/plat/Dir.h"
#include "tqcore/base/plat/Exception.h"
#include "tqcore/base/plat/FilePtr.h"
#include "tqcore/base/plat/LogSrc.h"
#include "tqcore/base/plat/Path.h"
#include "tqcore/base/plat/Time.h"

namespace plat {

namespace {

// Read on every line written, so changing it switches the format of the next line without
// reopening the file.
BoolParameter compactLog("CompactLog",
                         "Whether to produce more compact logging lines for readability.  "
                         "Also produces times in local timezone instead of UTC",
                         false, true);
// These two feed expandAndJoin; open() also reads their values at default priority to build the
// fallback path.
StringParameter logDir("LogDir", DescKey("plat_param_logdir"), "");
StringParameter logFile("LogFile", DescKey("plat_param_logfile"), "");

// Guards the banner text, which any destination's writer reads.
Mutex& bannerMutex() {
  // Allocated and never deleted, so the mutex is still valid when file destinations are destroyed
  // at exit.
  static Mutex* m = new Mutex;
  return *m;
}
// A null banner means none; each destination records in bannerWritten_ whether it has written this
// banner to its current file.
String banner;
// Read by openFile without a lock; it only affects files opened after it changes.
bool redirectStderr = false;

// The source name under which open() writes the first open error into the fallback file, so the
// file itself records why it is in use.
const char* const defaultsSource = "LogDestFile: Error opening log file";

// Severity of the syslog protocol for a log level.
int severity(int level) {
  // Worked example: level -1 or 0 gives 3, level 8 gives 5, level 31 gives 7.
  if (level <= 0) return 3;
  if (level <= 5) return 4;
  if (level <= 10) return 5;
  if (level <= 30) return 6;
  return 7;
}

// ANSI SGR codes: bold red up to level 5, red up to 10, cyan up to 30, and the reset code above
// that.
const char* colourCode(int level) {
  if (level <= 5) return "31;1";
  if (level <= 10) return "31";
  if (level <= 30) return "36";
  return "0";
}

// Colour needs both a terminal descriptor and a TERM value containing one of the three words; a
// null stream gives no colour.
bool isColourTerminal(FILE* stream) {
  if (!stream || !isatty(fileno(stream))) return false;
  const char* term = getenv("TERM");
  if (!term) return false;
  return strstr(term, "xterm") || strstr(term, "ansi") || strstr(term, "color");
}

String expandEnv(const char* text) {
  DString out;
  out.expandVars(text, {}, false, true);
  return String::adopt(out.release());
}

// The path of a directory and a file name, each with its environment
// variables expanded; an absolute file name stands alone.
String expandAndJoin(const char* dir, const char* file) {
  String d = expandEnv(dir);
  String f = expandEnv(file);
  // Example: dir "/var/log" with file "app.log" gives the joined path, while file "/tmp/x.log"
  // ignores dir entirely.
  return pathIsAbsolute(f.str()) ? f : pathJoin(d.str(), f.str());
}

// Follows "LogDir" and "LogFile" while enabled, giving the file destination
// their joined path.
class LogDestFileMgr : public ParameterChangedCallback {
public:
  explicit LogDestFileMgr(LogDestFile& dest) : dest_(dest), enabled_(false) {}

  // Fired on each change of either parameter; ignored while disabled, so a disabled destination
  // stays without a file name.
  void parameterChanged(ConfigParameter*, int) override {
    if (enabled_) apply();
  }

  void apply() {
    String path = expandAndJoin(logDir.getValue().str(), logFile.getValue().str());
    dest_.setFileName(path.str());
  }

  void setEnabled(bool on) {
    // Repeating the current state does nothing, so enabling twice does not reset the file name.
    if (enabled_ == on) return;
    enabled_ = on;
    if (on)
      apply();
    else
      dest_.setFileName(nullptr);
  }

private:
  LogDestFile& dest_;
  bool enabled_;
};

// Destroyed at exit; the manager stays with the process, as it is a
// listener of two parameters that outlive this file's statics.
std::unique_ptr<LogDestFile> stderrDest;
std::unique_ptr<LogDestFile> fileDest;
// Never deleted; it holds a reference to *fileDest and stays a listener of both parameters.
LogDestFileMgr* fileMgr = nullptr;

bool sameText(const String& a, const char* b) {
  // Two nulls count as equal and one null as different; otherwise the bytes are compared.
  if (a.isNull() || !b) return a.isNull() && !b;
  return strcmp(a.str(), b) == 0;
}

}  // namespace

// A null appName or hostName becomes an empty string; colour is decided once, from the stream
// given here.
LogDestFile::LogDestFile(const char* name, const char* appName, const char* hostName, FILE* stream)
    : LogDest(name),
      appName_(appName ? appName : ""),
      hostName_(hostName ? hostName : ""),
      stream_(stream),
      ownsStream_(false),
      limitReached_(false),
      maxSize_(0),
      limitCallback_(nullptr),
      keepBackup_(true),
      bannerWritten_(false),
      colour_(isColourTerminal(stream)) {}

LogDestFile::~LogDestFile() {
  // Detaching before taking mutex_ keeps sources from writing while the file is being closed.
  detachFromSources();
  MutexLock lock(mutex_);
  closeFile();
}

bool LogDestFile::isActive() {
  MutexLock lock(mutex_);
  // Active as soon as a file name is set, even before the first write has opened the file.
  return !fileName_.isNull() || stream_;
}

void LogDestFile::write(int level, const char* source, const char* text) {
  MutexLock lock(mutex_);
  // Once the limit is reached, every write is dropped until setMaxSize clears the flag; the file
  // is already closed by then.
  if (limitReached_) return;
  try {
    // The file is opened lazily; a failed open drops this message, and the next write tries to
    // open it again.
    if (!stream_ && !open()) return;
    writeLine(level, source ? source : "", text ? text : "");
  } catch (...) {
    // Writing to a log never fails its caller.
  }
}

void LogDestFile::writeLine(int level, const char* source, const char* text) {
  {
    MutexLock lock(bannerMutex());
    // Taken while mutex_ is held, so the lock order is mutex_ first, then bannerMutex; the banner
    // goes out once per file.
    if (!banner.isNull() && !bannerWritten_) {
      DString wrapped;
      wrapped.append(banner.str());
      wrapped.wordWrap(79, 0);
      fprintf(stream_, "%s\n", wrapped.str());
      bannerWritten_ = true;
    }
  }
  if (colour_) fprintf(stream_, "\033[%sm", colourCode(level));

  int64_t now = timeNow();
  if (compactLog.getValue()) {
    struct tm tm;
    timeToTmLocal(tm, now);
    // The milliseconds within the current second, from ticks through TicksPerMs.
    int millis = int((now / TicksPerMs) % 1000);
    fprintf(stream_, "%02d:%02d:%02d.%03d %s: %s\n", tm.tm_hour, tm.tm_min, tm.tm_sec, millis,
            source, text);
  } else {
    formatIsoTimeUtc(timeText_, now, true);
    // Example: level 30 gives severity 6 and "<14>", which is the syslog PRI value for facility 1
    // (user) at that severity.
    fprintf(stream_, "<%d> %s %s %s[%lld]: %s: %s\n", 8 + severity(level), timeText_.str(),
            hostName_.str(), appName_.str(), (long long)getpid(), source, text);
  }

  if (colour_) fprintf(stream_, "\033[%sm", "0");
  fflush(stream_);

  if (maxSize_ > 0) {
    struct stat st;
    // Checked after writing, so the line that crosses the limit is kept; with a limit of 1 the
    // very first line reaches it.
    if (fstat(fileno(stream_), &st) == 0 && st.st_size >= maxSize_) {
      limitReached_ = true;
      closeFile();
      // Called with mutex_ held and with the file already closed.
      if (limitCallback_) limitCallback_->logLimitReached(*this);
    }
  }
}

bool LogDestFile::open() {
  // Without a file name nothing is opened, and the message is dropped.
  if (fileName_.empty()) return false;
  try {
    openFile(fileName_.str());
  } catch (const Exception& e) {
    String firstError = e.displayText();
    fprintf(stderr, "Error opening log file: %s\n", firstError.str());
    fflush(stderr);
    // When both parameters are at default priority, the path that failed is already the default
    // one, so there is nothing to fall back to.
    if (logDir.getPriority() == ConfigParameter::PriorityDefault &&
        logFile.getPriority() == ConfigParameter::PriorityDefault)
      return false;

    const int defaults = ConfigParameter::PriorityDefault;
    // Example: default LogDir "/x/default" and default LogFile "app.log" give
    // "/x/default/app.log".
    String path = expandAndJoin(logDir.getValues().at(defaults).str(),
                                logFile.getValues().at(defaults).str());
    fprintf(stderr, "Reverting to default log file %s\n", path.str());
    try {
      openFile(path.str());
      // Written through writeLine while mutex_ is already held, as an error line under
      // defaultsSource.
      writeLine(LogLevelError, defaultsSource, firstError.str());
    } catch (const Exception& e2) {
      fprintf(stderr, "Error opening default log file: %s\n", e2.displayText().str());
    }
    fflush(stderr);
  }
  // True when either attempt left a stream open.
  return stream_ != nullptr;
}

void LogDestFile::openFile(const char* path) {
  // A failure here or in opening the file throws an Exception, which open() catches.
  mkDirRecursive(pathDirName(path).str());
  if (keepBackup_) {
    std::string backup = std::string(path) + ".bak";
    // Replaces any older ".bak"; a failed rename, for example when no file exists yet, is ignored.
    rename(path, backup.c_str());
  }
  limitReached_ = false;

  // Opened before the old stream is closed, so a throw here leaves the current stream in place.
  FilePtr file(path, FilePtr::ModeWrite);
  closeFile();
  // Only a stream that FilePtr owned is closed later by closeFile.
  ownsStream_ = file.isOwned();
  stream_ = file.release();
  openPath_.assign(path);
  // Descriptor 2 becomes a copy of the log file's descriptor; closeFile does not undo this.
  if (redirectStderr) dup2(fileno(stream_), 2);
}

void LogDestFile::closeFile() {
  // The log cannot report its own failure; standard error can.
  if (stream_ && ownsStream_ && fclose(stream_) != 0)
    fprintf(stderr, "Error closing log file: %s\n", strerror(errno));
  // Cleared even when fclose fails.
  stream_ = nullptr;
  ownsStream_ = false;
  openPath_.reset();
}

void LogDestFile::setFileName(const char* name) {
  MutexLock lock(mutex_);
  // The same name, including two nulls, keeps the open file and the banner state.
  if (sameText(fileName_, name)) return;
  closeFile();
  fileName_ = String(name);
  bannerWritten_ = false;
}

void LogDestFile::setMaxSize(int64_t bytes) {
  MutexLock lock(mutex_);
  maxSize_ = bytes;
  // Any new limit, including 0, lets writing resume; the next write opens the file again, moving
  // the old one to ".bak".
  limitReached_ = false;
}

void LogDestFile::setKeepBackup(bool on) {
  MutexLock lock(mutex_);
  keepBackup_ = on;
}

void LogDestFile::setLimitCallback(LimitCallback* callback) {
  MutexLock lock(mutex_);
  limitCallback_ = callback;
}

void LogDestFile::reopenIfMoved() {
  MutexLock lock(mutex_);
  // openPath_ is the path actually opened, so a fallback file is compared against its own path
  // rather than against fileName_.
  if (fileName_.isNull() || !stream_ || openPath_.isNull()) return;
  struct stat held, atPath;
  // The same device and inode at the path means the file has not moved.
  if (fstat(fileno(stream_), &held) != 0) return;
  if (stat(openPath_.str(), &atPath) == 0 && atPath.st_dev == held.st_dev &&
      atPath.st_ino == held.st_ino)
    return;
  closeFile();
  open();
  // Cleared after open(), so the next writeLine puts the banner at the top of the new file.
  bannerWritten_ = false;
}

void setLogBanner(const char* text) {
  MutexLock lock(bannerMutex());
  // An unchanged text is skipped; a new text does not reset bannerWritten_, so it appears only in
  // files that start after this call.
  if (sameText(banner, text)) return;
  banner = String(text);
}

void setRedirectStderr(bool on) { redirectStderr = on; }

void initLogDestStderr(const char* appName, const char* hostName) {
  if (stderrDest) return;
  stderrDest.reset(new LogDestFile("stderr", appName, hostName, stderr));
}

void initLogDestFile(const char* appName, const char* hostName, bool enable) {
  if (fileDest) return;
  fileDest.reset(new LogDestFile("file", appName, hostName, nullptr));
  // Registered as a listener before enabling, so later parameter changes are followed.
  fileMgr = new LogDestFileMgr(*fileDest);
  logDir.addListener(fileMgr);
  logFile.addListener(fileMgr);
  // Without enable, the destination has no file name until setLogFileEnabled(true) is called.
  if (enable) fileMgr->setEnabled(true);
}

void setLogFileEnabled(bool on) {
  PLAT_ASSERT(fileMgr);
  fileMgr->setEnabled(on);
}

LogDestFile* getFileLogDest() { return fileDest.get(); }

}  // namespace plat
