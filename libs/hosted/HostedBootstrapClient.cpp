/*
 * Runs each fetch as a HostedRequest kept in running_ under the id that BootstrapClient gave it,
 * and maps the hosted request's outcome back to that id. A request that cannot even be built is
 * queued in refused_ and failed from refusedTimer_, so requestFailed never reaches the waiters
 * from inside startRequest.
 */
#include "libs/hosted/HostedBootstrapClient.h"

#include "libs/hosted/HostedConfig.h"

namespace hosted {

HostedBootstrapClient::HostedBootstrapClient(HostedClient* client, HostedConfig* hostedConfig)
    : BootstrapClient(hostedConfig), client_(client), refusedTimer_(this) {}

HostedBootstrapClient::~HostedBootstrapClient() {}

void HostedBootstrapClient::startRequest(int id, const char* uri) {
  std::unique_ptr<HostedRequest> request;
  try {
    request.reset(new HostedRequest(client_, uri, this, HostedCredentials(*hostedConfig()), false,
                                    "GET", plat::MBuf<unsigned char>(),
                                    HostedRequest::BedContentType));
    request->setHeader("Connection", "close");
  } catch (const plat::Exception& e) {
    // HostedBootstrapException(e) gives the code Network unless e is an HTTP error.
    refused_.push_back(Refused{id, HostedBootstrapException(e)});
    refusedTimer_.start(0);
    return;
  }
  HostedRequest* started = request.get();
  // The record moves into running_ before start, so take can find it whenever the outcome arrives.
  running_.push_back(Running{id, std::move(request)});
  started->start();
}

int HostedBootstrapClient::take(HostedRequest* request, std::unique_ptr<HostedRequest>* owner) {
  for (auto it = running_.begin(); it != running_.end(); ++it) {
    if (it->request.get() != request) continue;
    int id = it->id;
    *owner = std::move(it->request);
    running_.erase(it);
    return id;
  }
  return 0;
}

void HostedBootstrapClient::requestDone(HostedRequest* request,
                                        const plat::MBuf<unsigned char>& body, const char*) {
  // Deleted when this returns, after the waiters have been told.
  std::unique_ptr<HostedRequest> finished;
  // finished takes ownership away from running_, keeping the request alive while the waiters are
  // told.
  int id = take(request, &finished);
  BootstrapClient::requestDone(id, body.data(), body.length());
}

void HostedBootstrapClient::requestFailed(HostedRequest* request, const plat::Exception& error) {
  std::unique_ptr<HostedRequest> finished;
  int id = take(request, &finished);
  BootstrapClient::requestFailed(id, error);
}

bool HostedBootstrapClient::acceptStatus(HostedRequest*, int status) {
  return BootstrapClient::acceptStatus(status);
}

bool HostedBootstrapClient::handleTimeout(plat::Timer*) {
  std::vector<Refused> refused;
  // Swapped out first, so a failure queued during this loop waits for the timer's next run instead
  // of changing the vector being walked.
  refused.swap(refused_);
  for (const Refused& r : refused) BootstrapClient::requestFailed(r.id, r.error);
  return false;
}

}  // namespace hosted
