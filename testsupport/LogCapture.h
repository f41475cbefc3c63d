// A log destination for tests: while it lives, the sources it is routed to
// write to it (through the "Log" override "<sources>:<name>:<level>") and it
// keeps every record. Include it only from tests that link plat.
//   testsupport::LogCapture log("capfile", "FilePtr", 0);
//   ...; EXPECT_EQ(1, log.count("fclose"));
#pragma once

#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "testsupport/LogRecord.h"
#include "tqcore/base/plat/LogDest.h"
#include "tqcore/base/plat/LogTextFilter.h"
#include "tqcore/base/plat/LogSrc.h"

namespace testsupport {

class LogCapture : public plat::LogDest {
public:
  // name must be unique among the program's destinations; sources is the
  // source part of a "Log" entry ("*" for all).
  LogCapture(const char* name, const std::string& sources, int level) : plat::LogDest(name) {
    route(sources, level);
    plat::initLogging();
  }
  ~LogCapture() override { plat::setLogOverride(nullptr); }

  // Routes sources (one pattern, or several separated by commas) to this
  // destination up to level instead.
  void route(const std::string& sources, int level) {
    std::string setting, tail = ":" + std::string(getName()) + ":" + std::to_string(level);
    size_t start = 0;
    for (size_t comma; (comma = sources.find(',', start)) != std::string::npos; start = comma + 1)
      setting += sources.substr(start, comma - start) + tail + ",";
    setting += sources.substr(start) + tail;
    plat::setLogOverride(setting.c_str());
  }

  void write(int level, const char* source, const char* text) override {
    std::lock_guard<std::mutex> lock(mutex_);
    records_.push_back({level, source ? source : "", text ? text : ""});
  }

  std::vector<LogRecord> records() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return records_;
  }
  // The texts of the records, in order.
  std::vector<std::string> texts() const {
    std::vector<std::string> out;
    for (const LogRecord& r : records()) out.push_back(r.text);
    return out;
  }
  // "<level> <text>" of each record, in order.
  std::vector<std::string> levelTexts() const {
    std::vector<std::string> out;
    for (const LogRecord& r : records()) out.push_back(std::to_string(r.level) + " " + r.text);
    return out;
  }
  // The records of source whose text holds part.
  std::vector<LogRecord> find(const std::string& source, const std::string& part) const {
    std::vector<LogRecord> out;
    for (const LogRecord& r : records())
      if (r.source == source && r.text.find(part) != std::string::npos) out.push_back(r);
    return out;
  }
  // Whether a record's text is exactly text.
  bool contains(const std::string& text) const {
    for (const LogRecord& r : records())
      if (r.text == text) return true;
    return false;
  }
  // How many records hold part in their text.
  int count(const std::string& part) const {
    int n = 0;
    for (const LogRecord& r : records()) n += r.text.find(part) != std::string::npos;
    return n;
  }
  // The first record text that holds a piece of secret (any minPiece bytes
  // of it in a row); "" when none. A secret counts as leaked by any part.
  std::string withPieceOf(const std::string& secret, size_t minPiece = 6) const {
    for (const LogRecord& r : records())
      for (size_t i = 0; i + minPiece <= secret.size(); ++i)
        if (r.text.find(secret.data() + i, 0, minPiece) != std::string::npos) return r.text;
    return "";
  }
  // "<source>: <text>" of each record, a line each (for failure messages).
  std::string all() const {
    std::string out;
    for (const LogRecord& r : records()) out += r.source + ": " + r.text + "\n";
    return out;
  }
  void clear() {
    std::lock_guard<std::mutex> lock(mutex_);
    records_.clear();
  }

private:
  mutable std::mutex mutex_;
  std::vector<LogRecord> records_;
};

// Stands in, in plat's tests, for the program's address filter (which lives
// above plat): in a word holding "://", what lies between it and an "@"
// becomes "<redacted>". A word ends where the real filter's does
// (plat::isWordEnd). Without its "@" the same part reads as a host and
// stays, as with the real filter.
inline std::string hideUserinfo(std::string_view text) {
  std::string out(text);
  for (size_t at = out.find("://"); at != std::string::npos; at = out.find("://", at + 3)) {
    size_t end = at;
    while (end < out.size() && !plat::isWordEnd(out[end])) end++;
    size_t sign = out.find('@', at);
    if (sign != std::string::npos && sign < end) out.replace(at + 3, sign - at - 3, "<redacted>");
  }
  return out;
}

}  // namespace testsupport
