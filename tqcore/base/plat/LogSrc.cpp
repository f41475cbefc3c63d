#include "tqcore/base/plat/LogSrc.h"

#include <climits>
#include <cstdint>
#include <cstring>
#include <vector>

#include "tqcore/base/plat/AssertionFail.h"
#include "tqcore/base/plat/ConfigParameter.h"
#include "tqcore/base/plat/LogDest.h"
#include "tqcore/base/plat/LogDestMem.h"
#include "tqcore/base/plat/NumParse.h"
#include "tqcore/base/plat/StrUtil.h"
#include "tqcore/base/plat/String.h"
#include "tqcore/base/plat/Utf8.h"

namespace plat {

namespace {

// Sources, newest first. Zero-initialised before any constructor runs, so
// static sources may register from any translation unit in any order.
LogSrc* sourceList = nullptr;
// False until initLogging(): until then every message passes the level test.
bool loggingInitialised = false;
// The text that takes the place of the "Log" parameter, when set.
String* logOverride = nullptr;

// The longest message the formatting functions write, in bytes.
const size_t MessageLimit = 4095;

// A message needs escaping when it holds a control character, "~", DEL or
// any non-ASCII byte.
bool needsEscape(const std::string& text) {
  for (char c : text) {
    unsigned char u = static_cast<unsigned char>(c);
    if (u < 0x20 || u >= 0x7e) return true;
  }
  return false;
}

// The setting: "<log>:<target>:<level>[,...]". Products replace the empty
// default at priority 0 ("*:file:100" and the like).
StringParameter logParameter("Log", DescKey("plat_param_log"), "");

// Applies the setting on every change of "Log", at any priority.
class LogParameterChangedCallback : public ParameterChangedCallback {
public:
  void parameterChanged(ConfigParameter*, int) override { applyLogSetting(); }
};

// Lives as long as the process, as the parameter keeps a pointer to it;
// kept in a global that is never read so that leak checkers see it held.
__attribute__((used)) LogParameterChangedCallback* logParameterListener = [] {
  LogParameterChangedCallback* listener = new LogParameterChangedCallback;
  logParameter.addListener(listener);
  return listener;
}();

String settingText() {
  if (logOverride) return *logOverride;
  return logParameter.getValue();
}

LogElement parseElement(const char* text, bool report);

// Splits the setting at ","; empty elements are kept and give no destination.
// report: malformed elements and unknown destinations go to standard error.
std::vector<LogElement> parseSetting(const char* setting, bool report) {
  std::vector<LogElement> elements;
  const char* p = setting ? setting : "";
  for (;;) {
    const char* comma = strchr(p, ',');
    std::string element(p, comma ? size_t(comma - p) : strlen(p));
    elements.push_back(parseElement(element.c_str(), report));
    if (!comma) break;
    p = comma + 1;
  }
  return elements;
}

// Replays the memory store to the destination of every element whose
// pattern is "*", then drops what was replayed.
void replayStore(const std::vector<LogElement>& elements) {
  LogDestMem& store = LogDestMem::instance();
  int maxLevel = -1;
  bool any = false;
  for (const LogElement& e : elements) {
    if (!e.dest || e.pattern != "*" || !e.dest->isActive()) continue;
    store.replay(*e.dest, e.level);
    if (!any || e.level > maxLevel) maxLevel = e.level;
    any = true;
  }
  if (any) store.discardUpTo(maxLevel);
}

}  // namespace

LogSrc::LogSrc(const char* name)
    : name_(name), level_(INT_MAX), next_(sourceList), constructed_(1) {
  sourceList = this;
}

LogSrc::~LogSrc() {
  for (LogSrc** p = &sourceList; *p; p = &(*p)->next_) {
    if (*p == this) {
      *p = next_;
      break;
    }
  }
  // A static source may still be written to by another static object's
  // destructor at exit: leave it without destinations rather than broken.
  destinations_.clear();
  level_ = -1;
}

void LogSrc::log(int level, const char* fmt, ...) {
  if (loggingInitialised && level > level_) return;
  va_list args;
  va_start(args, fmt);
  vwrite(level, fmt, args);
  va_end(args);
}

#define PLAT_LOGSRC_SHORT_FORM(fn, fixedLevel)               \
  void LogSrc::fn(const char* fmt, ...) {                    \
    if (loggingInitialised && (fixedLevel) > level_) return; \
    va_list args;                                            \
    va_start(args, fmt);                                     \
    vwrite((fixedLevel), fmt, args);                         \
    va_end(args);                                            \
  }

PLAT_LOGSRC_SHORT_FORM(error, LogLevelError)
PLAT_LOGSRC_SHORT_FORM(info, LogLevelInfo)
PLAT_LOGSRC_SHORT_FORM(debug, LogLevelDebug)
PLAT_LOGSRC_SHORT_FORM(verbose, LogLevelVerbose)

#undef PLAT_LOGSRC_SHORT_FORM

void LogSrc::vwrite(int level, const char* fmt, va_list args) {
  // Formatted once, as far as filterAndCut reads: the filter must see an
  // address that runs across the cut whole, and formatting a long message
  // again would count all of it once more.
  char buf[filterAndCutReads(MessageLimit) + 1];
  int count = vsnprintf(buf, sizeof(buf), fmt, args);
  if (count < 0) buf[0] = 0;
  size_t length = count < 0 || size_t(count) < sizeof(buf) ? strlen(buf) : sizeof(buf) - 1;
  write(level, buf, length, MessageLimit);
}

void LogSrc::writeLines(int level, const char* text) {
  if (loggingInitialised && level > level_) return;
  if (!text) return;
  const char* p = text;
  while (*p) {
    const char* nl = strchr(p, '\n');
    size_t len = nl ? size_t(nl - p) : strlen(p);
    if (len > 0) write(level, p, len, SIZE_MAX);
    if (!nl) break;
    p = nl + 1;
  }
}

void LogSrc::write(int level, const char* text) {
  write(level, text, text ? strlen(text) : 0, SIZE_MAX);
}

void LogSrc::logBytes(int level, const char* bytes, size_t length) {
  if (loggingInitialised && level > level_) return;
  write(level, bytes, bytes ? length : 0, SIZE_MAX);
}

void LogSrc::write(int level, const char* bytes, size_t length, size_t limit) {
  // A static source written to before its constructor ran.
  if (!constructed_) assertionFailed(PLAT_ASSERTION("constructed"));
  if (destinations_.empty() && loggingInitialised) return;

  std::string text = filterAndCut(bytes, length, limit);

  String escaped;
  const char* out = text.c_str();
  if (needsEscape(text)) {
    escaped = escapeControlChars(text.data(), text.size(), '~');
    out = escaped.str();
  }

  bool written = false;
  for (const auto& entry : destinations_) {
    LogDest* dest = entry.first;
    if (entry.second < level || !dest->isActive()) continue;
    dest->write(level, name_, out);
    written = true;
  }
  if (!written) LogDestMem::instance().write(level, name_, out);
}

void LogSrc::recomputeLevel() {
  int level = -1;
  for (const auto& entry : destinations_) {
    int l = entry.second < entry.first->getLevel() ? entry.second : entry.first->getLevel();
    if (l > level) level = l;
  }
  level_ = level;
}

void LogSrc::recomputeAllLevels() {
  for (LogSrc* s = sourceList; s; s = s->next_) s->recomputeLevel();
}

void LogSrc::forgetDest(LogDest* dest) {
  for (LogSrc* s = sourceList; s; s = s->next_) {
    if (s->destinations_.erase(dest)) s->recomputeLevel();
  }
}

void LogSrc::listSources(int width, FILE* stream) {
  int room = width - 2;
  for (LogSrc* s = sourceList; s; s = s->next_) {
    int len = int(strlen(s->name_));
    if (s == sourceList) {
      fputs("  ", stream);
    } else if (len < room) {
      fputs(", ", stream);
    } else {
      fputs(",\n  ", stream);
      room = width - 2;
    }
    fputs(s->name_, stream);
    room -= len + 2;
  }
  fputs("\n", stream);
}

namespace {

LogElement parseElement(const char* text, bool report) {
  LogElement element;
  if (!text || !*text) return element;

  const char* colon1 = strchr(text, ':');
  const char* colon2 = colon1 ? strchr(colon1 + 1, ':') : nullptr;
  bool levelOk = false;
  if (colon2) {
    const char* levelText = colon2 + 1;
    const char* end = levelText;
    int level = 0;
    // The whole text, decimal, within 32 bits and not negative. The parser also
    // takes leading blanks and a sign; a plain digit must come first.
    levelOk = *levelText >= '0' && *levelText <= '9' && strToInt(level, end, 10) && *end == 0;
    element.level = levelOk ? level : 0;
  }
  if (!levelOk) {
    if (report) fprintf(stderr, "Failed to parse log param element: '%s'\n", text);
    return element;
  }

  element.pattern.assign(text, colon1 - text);
  element.destName.assign(colon1 + 1, colon2 - colon1 - 1);
  if (element.destName.empty()) return element;

  element.dest = findLogDest(element.destName.c_str());
  if (!element.dest && report)
    fprintf(stderr, "No LogDest found: '%s'\n", element.destName.c_str());
  return element;
}

}  // namespace

LogElement parseLogElement(const char* text) { return parseElement(text, true); }

void applyLogSetting() {
  for (LogSrc* s = sourceList; s; s = s->next_) {
    s->destinations_.clear();
    s->level_ = -1;
  }

  String setting = settingText();
  std::vector<LogElement> elements = parseSetting(setting.str(), true);
  for (const LogElement& e : elements) {
    if (!e.dest) continue;
    for (LogSrc* s = sourceList; s; s = s->next_) {
      if (globMatch(e.pattern.c_str(), s->name_, false)) s->destinations_[e.dest] = e.level;
    }
  }

  replayStore(elements);
  LogSrc::recomputeAllLevels();
}

void initLogging() {
  loggingInitialised = true;
  String setting = settingText();
  replayStore(parseSetting(setting.str(), false));
  LogDestMem::instance().clear();
}

void setLogOverride(const char* text) {
  if (text) {
    if (!logOverride) logOverride = new String;
    logOverride->assign(text);
  } else {
    delete logOverride;
    logOverride = nullptr;
  }
  applyLogSetting();
}

}  // namespace plat
