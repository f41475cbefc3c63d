// tqSetup::Download fetches one installer file with a single HTTP "GET" and
// tells its owner (a package) how far it got once a second. The body stays
// in the request's memory until the owner takes it when the request is
// done; nothing is written here.
#pragma once

#include <cstdint>
#include <memory>

#include "tqcore/base/http/HttpClient.h"
#include "tqcore/base/plat/Timer.h"

namespace tqSetup {

class Download : public http::HttpCallback, public plat::Timer::Callback {
public:
  // The owner's interface: the request's outcome as http::HttpCallback
  // (acceptStatus is answered by the download itself) and the progress.
  class Callback : public http::HttpCallback {
  public:
    // Every second while the request runs: the body bytes received so far
    // and the declared total, negative when the server gave no length.
    virtual void requestProgress(http::HttpRequest* request, int64_t received,
                                 int64_t total) = 0;
  };

  // The largest body held in memory: one gibibyte. A larger one fails the
  // request with "Maximum body size of 1073741824 bytes exceeded".
  static const int MaxBodySize = 1073741824;
  static const int ProgressIntervalMs = 1000;

  // Starts a "GET" of uri on httpClient at once, without a time-out of its
  // own, and the progress timer. owner (not owned) hears the outcome;
  // errors of createRequest (a bad or unsupported URI) pass on.
  Download(Callback* owner, http::HttpClient& httpClient, const char* uri);
  // Abandons a running request and stops the timer; no callback follows.
  ~Download() override;
  Download(const Download&) = delete;
  Download& operator=(const Download&) = delete;

  // True only for status 200; anything else fails the request.
  bool acceptStatus(http::HttpRequest* request, int status) override;
  // Stop the timer, then tell the owner; the owner may delete this object
  // inside the call.
  void requestDone(http::HttpRequest* request) override;
  void requestFailed(http::HttpRequest* request, const plat::Exception& error) override;
  // Reports the progress and keeps the timer running (the owner may delete
  // this object inside the call).
  bool handleTimeout(plat::Timer* timer) override;

  http::HttpRequest* request() const { return request_.get(); }

private:
  Callback* callback_;
  plat::Timer timer_;
  std::unique_ptr<http::HttpRequest> request_;
  // Set while the owner hears of the progress: the destructor marks it, so
  // that the timer is not restarted on a deleted object.
  bool* deleted_ = nullptr;
};

}  // namespace tqSetup
