// Fetching bootstrap configurations: one BootstrapRequest per user and URI,
// answered from the bootstrap cache when it can be, else through the
// BootstrapClient, which runs one network request per URI at a time for
// every waiter and turns each answer into a verified configuration.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "libs/hosted/BootstrapConfig.h"
#include "libs/hosted/HostedException.h"
#include "tqcore/base/plat/LinkedPtr.h"
#include "tqcore/base/plat/Timer.h"

namespace hosted {

class BootstrapClient;
class BootstrapRequest;
class HostedClient;
class HostedConfig;

// The error of the bootstrap walk: always of kind Bootstrap. A null message
// takes the default of the error name ("BTPNoBootstrap": "No more Bootstrap
// servers", "BTPBootstrapLimit": "Gave up after too many attempts").
class HostedBootstrapException : public HostedException {
public:
  HostedBootstrapException(const char* code, const char* message);
  // From a failure of one request that is already a HostedException: taken
  // over whole (kind, code, message); one of kind NoError becomes a general
  // Bootstrap error.
  explicit HostedBootstrapException(const HostedException& cause);
  // From the HTTP layer's failure of one request: the code of an
  // http::HttpError's status ("HTTPInternalServerError"), else "Network".
  explicit HostedBootstrapException(const plat::Exception& cause);

  // Whether a failed bootstrap request condemns its whole server, so that
  // no other index of the same base is asked: a network failure or an HTTP
  // 500 does, any other status (404) does not.
  static bool failsServer(const HostedException& e);
};

class BootstrapRequestCallback {
public:
  // config is shared: keep the handle to keep the configuration.
  virtual void bootstrapDone(BootstrapRequest* request, const plat::LinkedPtr<BootstrapConfig>& config) = 0;
  virtual void bootstrapFailed(BootstrapRequest* request, const HostedException& e) = 0;
  virtual ~BootstrapRequestCallback() {}
};

class BootstrapRequest : public plat::Timer::Callback {
public:
  // Starts at the next pass of the event loop. None of the pointers is owned.
  BootstrapRequest(HostedConfig* hostedConfig, BootstrapClient* client,
                   BootstrapRequestCallback* callback, const char* uri);
  // The same with the bootstrap client of client.
  BootstrapRequest(HostedConfig* hostedConfig, HostedClient* client,
                   BootstrapRequestCallback* callback, const char* uri);
  // Cancels the request for this waiter only.
  ~BootstrapRequest() override;
  BootstrapRequest(const BootstrapRequest&) = delete;
  BootstrapRequest& operator=(const BootstrapRequest&) = delete;

  bool handleTimeout(plat::Timer* timer) override;

  const char* uri() const { return uri_.c_str(); }
  // True once the request went to the network.
  bool sent() const { return sent_; }
  BootstrapRequestCallback* callback() const { return callback_; }

private:
  HostedConfig* hostedConfig_;
  BootstrapClient* client_;
  BootstrapRequestCallback* callback_;
  std::string uri_;
  plat::Timer timer_;
  bool sent_ = false;
};

// Shares one network request per URI among its waiters. The transport
// (startRequest) belongs to a subclass, which hands each answer of status
// 200 to requestDone and every failure to requestFailed.
class BootstrapClient {
public:
  explicit BootstrapClient(HostedConfig* hostedConfig) : hostedConfig_(hostedConfig) {}
  virtual ~BootstrapClient() {}
  BootstrapClient(const BootstrapClient&) = delete;
  BootstrapClient& operator=(const BootstrapClient&) = delete;

  // start: attaches waiter to the request for uri, starting one if none
  // runs; otherwise detaches waiter from every request.
  void request(const char* uri, BootstrapRequest* waiter, bool start);

  // The body of request id's answer: verified, cached when signed, and
  // handed to every waiter, the last attached first. A callback may destroy
  // any waiter; one destroyed before its turn is not called.
  void requestDone(int id, const void* body, int length);
  // e becomes a HostedBootstrapException.
  void requestFailed(int id, const plat::Exception& e);
  // Only 200 carries a configuration.
  static bool acceptStatus(int status) { return status == 200; }

protected:
  HostedConfig* hostedConfig() const { return hostedConfig_; }
  // Sends "GET uri" ("Connection: close"); the outcome goes to requestDone
  // or requestFailed with id, from a later pass of the event loop.
  virtual void startRequest(int id, const char* uri) = 0;

private:
  struct Record {
    int id;
    std::string uri;
    std::vector<BootstrapRequest*> waiters;
  };
  Record take(int id);
  // Calls deliver on each waiter of record, the last attached first,
  // skipping any that a previous callback destroyed.
  template <typename F>
  void deliver(Record& record, F deliver);

  HostedConfig* hostedConfig_;
  std::vector<Record> requests_;
  int nextId_ = 1;
  // The waiters being told of an answer; a waiter destroyed meanwhile is
  // set to null here.
  std::vector<BootstrapRequest*>* delivering_ = nullptr;
};

}  // namespace hosted
