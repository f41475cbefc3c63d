// For the loc tests: a log destination that records the messages of the
// "Localize" source, made active for its lifetime.
#pragma once

#include <string>
#include <vector>

#include "tqcore/base/plat/LogDest.h"
#include "tqcore/base/plat/LogSrc.h"
#include "tqcore/base/plat/Mutex.h"

namespace loc {
namespace testing {

class LocLog : public plat::LogDest {
public:
  LocLog() : plat::LogDest("loctest") {
    plat::setLogOverride("Localize:loctest:110");
    plat::initLogging();
  }
  ~LocLog() override { plat::setLogOverride(""); }

  void write(int level, const char* source, const char* text) override {
    plat::MutexLock lock(mutex_);
    if (std::string(source) == "Localize") lines_.push_back({level, text});
  }

  struct Line {
    int level;
    std::string text;
  };
  std::vector<Line> lines() {
    plat::MutexLock lock(mutex_);
    return lines_;
  }
  // The texts of the recorded lines.
  std::vector<std::string> texts() {
    std::vector<std::string> out;
    for (const Line& l : lines()) out.push_back(l.text);
    return out;
  }
  // How many lines contain part.
  int count(const std::string& part) {
    int n = 0;
    for (const Line& l : lines()) n += l.text.find(part) != std::string::npos;
    return n;
  }
  void clear() {
    plat::MutexLock lock(mutex_);
    lines_.clear();
  }

private:
  plat::Mutex mutex_;
  std::vector<Line> lines_;
};

}  // namespace testing
}  // namespace loc
