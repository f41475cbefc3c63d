/*
 * Drives the walk over bootstrap servers. proceed either reports the next known Discovery URI
 * through discoveryTimer_ or schedules a fetch of another Bootstrap URI through attemptTimer_, and
 * every end of the walk goes through failureTimer_, so each callback comes from handleTimeout.
 * Each fetch is one BootstrapRequest held in request_. A successful answer adds its configuration
 * to progress_ and resumes proceed; a failure clears the bootstrap cache, may blacklist the server
 * and retries after 100 ms. lastError_ keeps the newest failure for the final report, with kind
 * NoError meaning none.
 */
#include "libs/hosted/HostedBootstrap.h"

#include "libs/hosted/BootstrapCache.h"
#include "libs/hosted/HostedBootstrapInfo.h"
#include "libs/hosted/HostedClient.h"
#include "libs/hosted/HostedConfig.h"
#include "libs/hosted/VendorConfig.h"
#include "tqcore/base/io/Address.h"
#include "tqcore/base/plat/LogSrc.h"

namespace hosted {

namespace {

plat::LogSrc& logSrc() {
  static plat::LogSrc src("HostedBootstrap");
  return src;
}
// Creates the log source during static initialisation, before any walk logs.
plat::LogSrc& registeredSrc = logSrc();

}  // namespace

HostedBootstrap::HostedBootstrap(HostedConfig* hostedConfig, BootstrapClient* client,
                                 HostedBootstrapCallback* callback)
    : hostedConfig_(hostedConfig),
      config_(hostedConfig->vendorConfig().bootstrapConfig()),
      client_(client),
      callback_(callback),
      progress_(hostedConfig->user()),
      lastError_(HostedException::NoError, "GeneralError", ""),
      discoveryTimer_(this),
      failureTimer_(this),
      attemptTimer_(this) {
  // The vendor's initial configuration gives progress_ its first Bootstrap URIs; unlike in
  // bootstrapDone, nothing here catches an exception from addConfig.
  progress_.addConfig(config_);
}

HostedBootstrap::HostedBootstrap(HostedConfig* hostedConfig, HostedClient* client,
                                 HostedBootstrapCallback* callback)
    : HostedBootstrap(hostedConfig, &client->bootstrapClient(), callback) {}

HostedBootstrap::~HostedBootstrap() {
  discoveryTimer_.cancel();
  failureTimer_.cancel();
  attemptTimer_.cancel();
  // Destroying the request detaches this walk as its waiter, so neither bootstrapDone nor
  // bootstrapFailed can arrive afterwards.
  request_.reset();
}

void HostedBootstrap::start() {
  attempts_ = 0;
  proceed();
}

void HostedBootstrap::next() { proceed(); }

void HostedBootstrap::clearCache() {
  if (BootstrapCache* cache = hostedConfig_->bootstrapCache())
    cache->clear();
}

void HostedBootstrap::proceed() {
  if (progress_.hasDiscovery())
    discoveryTimer_.start(0);
  else
    scheduleAttempt(0);
}

void HostedBootstrap::scheduleAttempt(int delayMs) {
  // One fetch at a time. Both request callbacks reset request_ before they call in here, since
  // otherwise this would return at once.
  if (request_)
    return;
  // With the default limit of 6, calls one to six start the timer and the seventh records
  // BTPBootstrapLimit instead.
  if (attempts_ < hostedBootstrapMaxAttempts()) {
    attempts_++;
    attemptTimer_.start(delayMs);
    return;
  }
  lastError_ = HostedBootstrapException("BTPBootstrapLimit", nullptr);
  failureTimer_.start(0);
}

bool HostedBootstrap::handleTimeout(plat::Timer* timer) {
  if (timer == &discoveryTimer_) {
    callback_->discovered(progress_.nextDiscovery());
  } else if (timer == &failureTimer_) {
    callback_->failed(HostedException(HostedException::Bootstrap, lastError_));
  } else if (timer == &attemptTimer_) {
    attempt();
  }
  return false;
}

void HostedBootstrap::attempt() {
  BootstrapCache* cache = hostedConfig_->bootstrapCache();
  // A preferred cache's source URL is passed to nextBootstrap as the preferred URI; otherwise null
  // is passed.
  const char* preferred = cache && cache->isPreferred() ? cache->sourceUrl() : nullptr;
  if (!progress_.hasBootstrap()) {
    logSrc().info("Bootstrap failed");
    if (lastErrorIsEmpty())
      lastError_ = HostedBootstrapException("BTPNoBootstrap", nullptr);
    failureTimer_.start(0);
    return;
  }
  io::Address uri(progress_.nextBootstrap(preferred));
  request_.reset(new BootstrapRequest(hostedConfig_, client_, this, uri.raw().c_str()));
  logSrc().debug("Trying %s...", uri.c_str());
}

void HostedBootstrap::bootstrapDone(BootstrapRequest*,
                                    const plat::LinkedPtr<BootstrapConfig>& config) {
  progress_.discardSiblings();
  // Cleared before proceed, which would otherwise be blocked by the check in scheduleAttempt.
  request_.reset();
  lastError_ = HostedException(HostedException::NoError, "GeneralError", "");
  try {
    progress_.addConfig(*config);
    proceed();
    return;
  } catch (const HostedException& e) {
    lastError_ = e;
  } catch (const plat::Exception& e) {
    lastError_ = HostedException(HostedException::Bootstrap, nullptr, e.str());
  }
  logSrc().debug("%s", lastError_.str());
  clearCache();
  scheduleAttempt(0);
}

void HostedBootstrap::bootstrapFailed(BootstrapRequest*, const HostedException& e) {
  lastError_ = e;
  logSrc().info("%s", lastError_.str());
  request_.reset();
  clearCache();
  if (HostedBootstrapException::failsServer(lastError_))
    progress_.blacklistCurrent();
  // Failed requests retry after 100 ms, while rejected configurations retry after 0 ms.
  scheduleAttempt(100);
}

}  // namespace hosted
