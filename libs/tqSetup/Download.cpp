#include "libs/tqSetup/Download.h"

namespace tqSetup {

Download::Download(Callback* owner, http::HttpClient& httpClient, const char* uri)
    : callback_(owner), timer_(this) {
  request_.reset(httpClient.createRequest("GET", uri));
  // An installer may take long over a slow line: the download runs until
  // the owner gives up.
  request_->setTimeout(-1);
  request_->setMaxBodySize(MaxBodySize);
  request_->start(this);
  timer_.start(ProgressIntervalMs);
}

Download::~Download() {
  if (deleted_)
    *deleted_ = true;
  timer_.cancel();
  request_.reset();
}

bool Download::acceptStatus(http::HttpRequest*, int status) {
  return status == 200;
}

void Download::requestDone(http::HttpRequest* request) {
  timer_.cancel();
  callback_->requestDone(request);
}

void Download::requestFailed(http::HttpRequest* request, const plat::Exception& error) {
  timer_.cancel();
  callback_->requestFailed(request, error);
}

bool Download::handleTimeout(plat::Timer*) {
  int total = -1;
  int received = request_->getProgress(&total);
  // Marks whether the owner deleted this object during its call.
  struct DeleteWatch {
    explicit DeleteWatch(bool*& s) : slot(s) { slot = &deleted; }
    ~DeleteWatch() {
      if (!deleted)
        slot = nullptr;
    }
    bool*& slot;
    bool deleted = false;
  } watch(deleted_);
  callback_->requestProgress(request_.get(), int64_t(received), int64_t(total));
  return !watch.deleted;
}

}  // namespace tqSetup
