#include "tqcore/base/io/IpResolverMgr.h"

#include "tqcore/base/io/FdManager.h"
#include "tqcore/base/io/IpResolverIpc.h"
#include "tqcore/base/plat/AssertionFail.h"

namespace io {

namespace {

const int MaxResolvers = 3;
int retireIntervalMs = 60000;

}  // namespace

IpResolverMgr::IpResolverMgr() : retireTimer_(this) {}

IpResolverMgr::~IpResolverMgr() {
  retireTimer_.cancel();
  if (fdManager_)
    fdManager_->registerHandler(this, false);
  fdManager_ = nullptr;
  resolvers_.clear();
}

IpResolverMgr& IpResolverMgr::instance() {
  static IpResolverMgr mgr;
  return mgr;
}

IpResolver* IpResolverMgr::getResolver() {
  return instance().choose();
}

void IpResolverMgr::setRetireIntervalMs(int ms) {
  retireIntervalMs = ms;
}

void IpResolverMgr::registerWith(FdManager* manager) {
  if (fdManager_ == manager)
    return;
  PLAT_ASSERT(manager);
  // A manager that went away has told us already; one still here is left.
  if (fdManager_)
    fdManager_->registerHandler(this, false);
  manager->registerHandler(this, true);
  fdManager_ = manager;
}

// The least busy resolver (the first on a tie) when it is idle; else a new
// one while fewer than three exist; else the least busy.
IpResolver* IpResolverMgr::choose() {
  FdManager* fdMgr = FdManager::current();
  registerWith(fdMgr);
  IpResolver* best = nullptr;
  int bestCount = 0;
  for (const std::unique_ptr<IpResolver>& r : resolvers_) {
    int n = r->pendingCount();
    if (!best || n < bestCount) {
      best = r.get();
      bestCount = n;
    }
  }
  if (!best || (bestCount > 0 && int(resolvers_.size()) < MaxResolvers)) {
    resolvers_.emplace_back(new IpResolverViaThread());
    best = resolvers_.back().get();
  }
  retireTimer_.start(retireIntervalMs);
  return best;
}

bool IpResolverMgr::handleTimeout(plat::Timer*) {
  if (resolvers_.size() < 2)
    return false;
  for (size_t i = 0; i < resolvers_.size() && resolvers_.size() >= 2;) {
    if (resolvers_[i]->pendingCount() == 0)
      resolvers_.erase(resolvers_.begin() + long(i));
    else
      ++i;
  }
  return resolvers_.size() >= 2;
}

void IpResolverMgr::fdManagerGone() {
  fdManager_ = nullptr;
  retireTimer_.cancel();
  resolvers_.clear();
}

}  // namespace io
