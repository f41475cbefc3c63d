#include "tqcore/base/plat/LogDest.h"

#include <strings.h>

#include <climits>

#include "tqcore/base/plat/LogSrc.h"

namespace plat {

namespace {
// Named destinations, newest first. Zero-initialised before any constructor
// runs, so static destinations may register in any order.
LogDest* destList = nullptr;
}  // namespace

LogDest::LogDest(const char* name) : name_(name), next_(nullptr), level_(INT_MAX) {
  if (name_) {
    next_ = destList;
    destList = this;
  }
}

LogDest::~LogDest() {
  detachFromSources();
  for (LogDest** p = &destList; *p; p = &(*p)->next_) {
    if (*p == this) {
      *p = next_;
      break;
    }
  }
}

bool LogDest::isActive() { return true; }

void LogDest::detachFromSources() { LogSrc::forgetDest(this); }

LogDest* findLogDest(const char* name) {
  if (!name) return nullptr;
  for (LogDest* d = destList; d; d = d->next_) {
    if (strcasecmp(d->name_, name) == 0) return d;
  }
  return nullptr;
}

void listLogDests(FILE* stream) {
  for (LogDest* d = destList; d; d = d->next_) fprintf(stream, "  %s\n", d->name_);
}

}  // namespace plat
