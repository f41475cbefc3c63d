// hosted::HostedBootstrap walks the chain of bootstrap servers until it can
// hand its user a Discovery URI: it starts from the vendor's initial
// bootstrap configuration, asks the Bootstrap URIs one after another (each
// answer adds a configuration with more URIs), reports each Discovery URI it
// learns and gives up after "_HostedBootstrapMaxAttempts" requests. It runs
// on the event loop; every report comes from one of its timers, never from
// inside start or next.
#pragma once

#include <memory>

#include "libs/hosted/BootstrapConfig.h"
#include "libs/hosted/BootstrapProgress.h"
#include "libs/hosted/BootstrapRequest.h"
#include "libs/hosted/HostedException.h"
#include "tqcore/base/plat/Timer.h"

namespace hosted {

class HostedClient;
class HostedConfig;

// Implemented by the user of a walk.
class HostedBootstrapCallback {
public:
  virtual ~HostedBootstrapCallback() {}
  // A Discovery URI to try (valid during the call only); when it does not
  // work, call HostedBootstrap::next.
  virtual void discovered(const char* uri) = 0;
  // The walk ended without a further URI: the last request's error,
  // HostedBootstrapException "BTPNoBootstrap" when no request failed, or
  // "BTPBootstrapLimit" when the attempts ran out.
  virtual void failed(const HostedException& e) = 0;
};

class HostedBootstrap : public plat::Timer::Callback, public BootstrapRequestCallback {
public:
  // None of the pointers is owned; client runs the network requests. The
  // order of the URIs is seeded with the configuration's user text (the
  // empty text when it has none), so it repeats for the same installation.
  HostedBootstrap(HostedConfig* hostedConfig, BootstrapClient* client,
                  HostedBootstrapCallback* callback);
  // The same with the bootstrap client of client.
  HostedBootstrap(HostedConfig* hostedConfig, HostedClient* client,
                  HostedBootstrapCallback* callback);
  // Cancels the timers and the request in flight; no callback follows.
  ~HostedBootstrap() override;
  HostedBootstrap(const HostedBootstrap&) = delete;
  HostedBootstrap& operator=(const HostedBootstrap&) = delete;

  // Begins a walk with a fresh count of attempts.
  void start();
  // The reported Discovery URI did not work: report another one, fetching
  // more configurations when none is left. The count of attempts goes on.
  void next();
  // Forgets the bootstrap cache of the hosted configuration, if it has one.
  void clearCache();
  uint32_t maxBackoffSecs() const { return progress_.maxBackoffSecs(); }

  bool handleTimeout(plat::Timer* timer) override;
  void bootstrapDone(BootstrapRequest* request,
                     const plat::LinkedPtr<BootstrapConfig>& config) override;
  void bootstrapFailed(BootstrapRequest* request, const HostedException& e) override;

private:
  void proceed();
  void scheduleAttempt(int delayMs);
  void attempt();
  bool lastErrorIsEmpty() const { return lastError_.kind() == HostedException::NoError; }

  HostedConfig* hostedConfig_;
  BootstrapConfig config_;
  BootstrapClient* client_;
  HostedBootstrapCallback* callback_;
  BootstrapProgress progress_;
  int attempts_ = 0;
  HostedException lastError_;
  std::unique_ptr<BootstrapRequest> request_;
  plat::Timer discoveryTimer_;
  plat::Timer failureTimer_;
  plat::Timer attemptTimer_;
};

}  // namespace hosted
