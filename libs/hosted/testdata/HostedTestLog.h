// For the hosted tests: a log destination that records the messages of the
// named sources (at every level) while it lives.
#pragma once

#include <string>
#include <vector>

#include "tqcore/base/plat/LogDest.h"
#include "tqcore/base/plat/LogSrc.h"

namespace hosted {
namespace test {

class HostedTestLog : public plat::LogDest {
public:
  // sources: comma-separated source names.
  explicit HostedTestLog(const std::string& sources) : plat::LogDest("hostedtest") {
    std::string routing;
    size_t start = 0;
    while (start <= sources.size()) {
      size_t end = sources.find(',', start);
      if (end == std::string::npos) end = sources.size();
      if (!routing.empty()) routing += ",";
      routing += sources.substr(start, end - start) + ":hostedtest:100";
      start = end + 1;
    }
    plat::setLogOverride(routing.c_str());
    plat::initLogging();
  }
  ~HostedTestLog() override { plat::setLogOverride(""); }

  void write(int level, const char* source, const char* text) override {
    lines.push_back({level, source, text});
  }

  struct Line {
    int level;
    std::string source;
    std::string text;
  };
  std::vector<Line> find(const std::string& part) const {
    std::vector<Line> out;
    for (const Line& l : lines)
      if (l.text.find(part) != std::string::npos) out.push_back(l);
    return out;
  }
  std::string all() const {
    std::string out;
    for (const Line& l : lines) out += l.source + ": " + l.text + "\n";
    return out;
  }
  std::vector<Line> lines;
};

}  // namespace test
}  // namespace hosted
