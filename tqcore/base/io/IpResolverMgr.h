// io::IpResolverMgr: the process-wide keeper of asynchronous resolvers. It
// hands out the least busy one, creates up to three (each with its own
// worker thread), and retires idle ones beyond the first after a minute.
// It belongs to the thread that first asked for a resolver.
#pragma once

#include <memory>
#include <vector>

#include "tqcore/base/io/FdHandler.h"
#include "tqcore/base/plat/Timer.h"

namespace io {

class FdManager;
class IpResolver;

class IpResolverMgr : public plat::Timer::Callback, public FdHandler {
public:
  // The resolver for the next request (see the .cpp for the choice). The
  // manager is built on first use and destroyed at exit.
  static IpResolver* getResolver();
  // The process-wide manager.
  static IpResolverMgr& instance();

  // How long resolvers wait idle before they may be retired (60000 ms);
  // tests shorten it.
  static void setRetireIntervalMs(int ms);

  // Unregisters from the creating thread's manager if it still exists and
  // destroys the resolvers.
  ~IpResolverMgr() override;

  int resolverCount() const { return int(resolvers_.size()); }

  // The retire timer.
  bool handleTimeout(plat::Timer* timer) override;
  void fdReadable() override {}
  // The loop thread's manager is ending: its resolvers end with it.
  void fdManagerGone() override;

private:
  IpResolverMgr();
  IpResolver* choose();
  void registerWith(FdManager* manager);

  std::vector<std::unique_ptr<IpResolver>> resolvers_;
  plat::Timer retireTimer_;
  FdManager* fdManager_ = nullptr;
};

}  // namespace io
