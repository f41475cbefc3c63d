// For the TLS tests: a log destination that records the messages of the
// TLS layer's sources while it lives.
#pragma once

#include <string>
#include <vector>

#include "tqcore/base/plat/LogDest.h"
#include "tqcore/base/plat/LogSrc.h"
#include "tqcore/base/plat/Mutex.h"

namespace ssl {
namespace testing {

class SslLog : public plat::LogDest {
public:
  SslLog() : plat::LogDest("ssltest") {
    plat::setLogOverride("SslEngine:ssltest:100,SslTrustManager:ssltest:100,"
                         "MacCertificateStore:ssltest:100");
    plat::initLogging();
  }
  ~SslLog() override { plat::setLogOverride(""); }

  void write(int level, const char* source, const char* text) override {
    plat::MutexLock lock(mutex_);
    lines_.push_back({level, source, text});
  }

  struct Line {
    int level;
    std::string source;
    std::string text;
  };
  // The lines of source that contain part.
  std::vector<Line> find(const std::string& source, const std::string& part) {
    plat::MutexLock lock(mutex_);
    std::vector<Line> out;
    for (const Line& l : lines_) {
      if (l.source == source && l.text.find(part) != std::string::npos)
        out.push_back(l);
    }
    return out;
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
}  // namespace ssl
