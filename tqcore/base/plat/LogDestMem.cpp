#include "tqcore/base/plat/LogDestMem.h"

#include <pthread.h>

#include <algorithm>
#include <string>

#include "tqcore/base/plat/LogSrc.h"
#include "tqcore/base/plat/LogTextFilter.h"

namespace plat {

namespace {

// The process-wide store. Plain pointer and a static mutex that is never
// destroyed, so a message written while other static objects are torn down
// at exit still finds a store (a new one) instead of a destroyed one.
LogDestMem* memStore = nullptr;
pthread_mutex_t memStoreLock = PTHREAD_MUTEX_INITIALIZER;

struct MemStoreReaper {
  ~MemStoreReaper() {
    pthread_mutex_lock(&memStoreLock);
    LogDestMem* m = memStore;
    memStore = nullptr;
    pthread_mutex_unlock(&memStoreLock);
    delete m;
  }
} memStoreReaper;

// Clears a flag when the scope ends, also on an exception.
class FlagScope {
public:
  explicit FlagScope(bool& flag) : flag_(flag) { flag_ = true; }
  ~FlagScope() { flag_ = false; }
  FlagScope(const FlagScope&) = delete;
  FlagScope& operator=(const FlagScope&) = delete;

private:
  bool& flag_;
};

const char* const memSource = "LogDestMem";

}  // namespace

LogDestMem::LogDestMem() : LogDest(nullptr), replaying_(false) {}

LogDestMem& LogDestMem::instance() {
  pthread_mutex_lock(&memStoreLock);
  if (!memStore) memStore = new LogDestMem;
  LogDestMem* m = memStore;
  pthread_mutex_unlock(&memStoreLock);
  return *m;
}

void LogDestMem::write(int level, const char* source, const char* text) {
  MutexLock lock(mutex_);
  size_t held = records_.size();
  if (held > size_t(MaxRecords) || replaying_) return;
  try {
    if (held == size_t(MaxRecords))
      records_.push_back(Record{0, memSource, "Too many messages, discarding further ones"});
    else
      records_.push_back(Record{level, source ? source : "", text ? text : ""});
  } catch (const std::exception&) {
    // Out of memory: the message is lost, the caller must not fail.
  }
}

void LogDestMem::replay(LogDest& dest, int level) {
  MutexLock lock(mutex_);
  FlagScope replaying(replaying_);
  bool started = false;
  // By index: the destination may log while we replay, but writes to this
  // store are dropped meanwhile, so the records do not move.
  for (size_t i = 0; i < records_.size(); ++i) {
    const Record& r = records_[i];
    if (r.level > level) continue;
    if (!started) {
      dest.write(level, memSource, "Start replaying stored messages");
      started = true;
    }
    // Kept before the log text filter was installed, maybe.
    std::string text = filterLogText(r.text.c_str());
    dest.write(r.level, r.source.c_str(), text.c_str());
  }
  if (started) dest.write(level, memSource, "Finished replaying stored messages");
}

void LogDestMem::discardUpTo(int level) {
  MutexLock lock(mutex_);
  records_.erase(std::remove_if(records_.begin(), records_.end(),
                                [level](const Record& r) { return r.level <= level; }),
                 records_.end());
}

void LogDestMem::clear() {
  MutexLock lock(mutex_);
  records_.clear();
}

}  // namespace plat
