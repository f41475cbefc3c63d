// One log record as a test destination captured it, comparable and
// printable so that a failing test shows the whole record.
#pragma once

#include <ostream>
#include <string>

namespace testsupport {

struct LogRecord {
  int level;
  std::string source;
  std::string text;
  bool operator==(const LogRecord& o) const {
    return level == o.level && source == o.source && text == o.text;
  }
};

inline std::ostream& operator<<(std::ostream& os, const LogRecord& r) {
  return os << "{" << r.level << ", " << r.source << ", " << r.text << "}";
}

}  // namespace testsupport
