// Hands out, one at a time, the values of one named parameter of the hosted
// service's bootstrap configuration (a ";"-separated list such as a
// service's addresses). Each value is handed out once; the configuration is
// fetched from the Bootstrap URIs of the initial configuration, or served by
// the bootstrap cache. Every answer comes from the event loop.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "libs/hosted/BootstrapRequest.h"
#include "libs/hosted/HostedException.h"
#include "tqcore/base/plat/Timer.h"

namespace hosted {

class HostedClient;
class HostedConfig;

class HostedBootstrapInfoCallback {
public:
  // value is valid during the call only.
  virtual void bootstrapInfoReady(const char* value) = 0;
  virtual void bootstrapInfoFailed(const HostedException& e) = 0;
  virtual ~HostedBootstrapInfoCallback() {}
};

class HostedBootstrapInfo : public plat::Timer::Callback, public BootstrapRequestCallback {
public:
  // None of the pointers is owned. client runs the network requests.
  HostedBootstrapInfo(HostedConfig* hostedConfig, BootstrapClient* client,
                      HostedBootstrapInfoCallback* callback, const char* key);
  // The same with the bootstrap client of client.
  HostedBootstrapInfo(HostedConfig* hostedConfig, HostedClient* client,
                      HostedBootstrapInfoCallback* callback, const char* key);
  ~HostedBootstrapInfo() override;
  HostedBootstrapInfo(const HostedBootstrapInfo&) = delete;
  HostedBootstrapInfo& operator=(const HostedBootstrapInfo&) = delete;

  // Asks for the next value after delayMs; previousError (may be null) is
  // reported when nothing is left. Exactly one callback follows. Calling it
  // while a fetch is pending is a fatal assertion.
  void fetch(const HostedException* previousError, int delayMs);
  void cancel();
  uint32_t maxBackoffSecs() const { return maxBackoffSecs_; }
  // The parameters of the last configuration received.
  const std::map<std::string, std::string>& parameters() const { return parameters_; }
  // Counts value as handed out, so that it is not handed out again (an
  // address the user already tried without asking).
  void markUsed(const char* value) { usedValues_.insert(value); }

  bool handleTimeout(plat::Timer* timer) override;
  void bootstrapDone(BootstrapRequest* request, const plat::LinkedPtr<BootstrapConfig>& config) override;
  void bootstrapFailed(BootstrapRequest* request, const HostedException& e) override;

private:
  void buildList();
  void fetchNext();
  // Hands the last value to try to the callback and counts it as used.
  void handOutNext();
  void reportFailure(const char* message);
  bool lastErrorIsEmpty() const { return lastError_.kind() == HostedException::NoError; }

  HostedConfig* hostedConfig_;
  BootstrapClient* client_;
  HostedBootstrapInfoCallback* callback_;
  std::string key_;
  uint64_t seed_;
  bool listBuilt_ = false;
  uint32_t maxBackoffSecs_;
  std::map<std::string, std::string> parameters_;
  std::vector<std::string> valuesToTry_;
  std::set<std::string> usedValues_;
  std::vector<std::string> bootstrapToTry_;
  HostedException lastError_;
  std::unique_ptr<BootstrapRequest> request_;
  plat::Timer fetchTimer_;
};

// "_HostedBootstrapMaxAttempts": the most Bootstrap requests of one walk.
int hostedBootstrapMaxAttempts();

}  // namespace hosted
