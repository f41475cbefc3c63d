// The transport of the bootstrap client: each bootstrap fetch is one
// unauthenticated hosted request "GET <uri>" with "Connection: close",
// answered to hosted::BootstrapClient (only status 200 carries a
// configuration; every other status fails the fetch with its code). The
// hosted client makes and owns one.
#pragma once

#include <memory>
#include <vector>

#include "libs/hosted/BootstrapRequest.h"
#include "libs/hosted/HostedRequest.h"
#include "tqcore/base/plat/Timer.h"

namespace hosted {

class HostedClient;

class HostedBootstrapClient : public BootstrapClient,
                              public HostedRequestCallback,
                              public plat::Timer::Callback {
public:
  // Neither pointer is owned; both must outlive this client.
  HostedBootstrapClient(HostedClient* client, HostedConfig* hostedConfig);
  // Aborts the requests still running; their waiters hear nothing.
  ~HostedBootstrapClient() override;

  void requestDone(HostedRequest* request, const plat::MBuf<unsigned char>& body,
                   const char* contentType) override;
  void requestFailed(HostedRequest* request, const plat::Exception& error) override;
  bool acceptStatus(HostedRequest* request, int status) override;
  bool handleTimeout(plat::Timer* timer) override;

protected:
  // A URI the HTTP client refuses fails from the next pass of the loop.
  void startRequest(int id, const char* uri) override;

private:
  struct Running {
    int id;
    std::unique_ptr<HostedRequest> request;
  };
  struct Refused {
    int id;
    HostedBootstrapException error;
  };
  // Takes the record of request out; its id, or 0 when unknown.
  int take(HostedRequest* request, std::unique_ptr<HostedRequest>* owner);

  HostedClient* client_;
  std::vector<Running> running_;
  std::vector<Refused> refused_;
  plat::Timer refusedTimer_;
};

}  // namespace hosted
