/*
 * Runs Bootstrap requests for the hosted service and reports each result to a callback. A
 * BootstrapRequest waits for its timer, then either serves a cached configuration when the cache
 * holds one for the same URL, or registers with BootstrapClient. The client keeps one open request
 * per URI, shared by all its waiters. When that request completes, the client removes its record,
 * decodes and caches the body, and calls each waiter still registered; a destroyed request
 * unregisters itself first. HostedBootstrapException wraps any failure as kind Bootstrap.
 */
#include "libs/hosted/BootstrapRequest.h"

#include <algorithm>
#include <cstring>

#include "libs/hosted/BootstrapCache.h"
#include "libs/hosted/HostedClient.h"
#include "libs/hosted/HostedConfig.h"
#include "libs/hosted/VendorConfig.h"
#include "tqcore/base/plat/AssertionFail.h"
#include "tqcore/base/plat/LogSrc.h"
#include "tqcore/base/plat/StrUtil.h"
#include "tqcore/base/plat/Time.h"

namespace hosted {

namespace {

plat::LogSrc vlog("BootstrapRequest");

// Fallback texts for the two known codes; any other code gets null.
const char* defaultMessage(const char* code) {
  if (code && strcmp(code, "BTPNoBootstrap") == 0) return "No more Bootstrap servers";
  if (code && strcmp(code, "BTPBootstrapLimit") == 0) return "Gave up after too many attempts";
  return nullptr;
}

// One day in ticks of ten million per second: 86400 × 10000000.
const int64_t OneDay = 864000000000LL;

}  // namespace

// A null message falls back to defaultMessage(code).
HostedBootstrapException::HostedBootstrapException(const char* code, const char* message)
    : HostedException(Bootstrap, code, message ? message : defaultMessage(code)) {}

HostedBootstrapException::HostedBootstrapException(const HostedException& cause)
    : HostedException(Bootstrap, cause) {}

HostedBootstrapException::HostedBootstrapException(const plat::Exception& cause)
    : HostedException(Bootstrap, cause, nullptr) {}

// Only network failures and HTTP internal server errors count against a server.
bool HostedBootstrapException::failsServer(const HostedException& e) {
  return strcmp(e.code(), "Network") == 0 || strcmp(e.code(), "HTTPInternalServerError") == 0;
}

BootstrapRequest::BootstrapRequest(HostedConfig* hostedConfig, BootstrapClient* client,
                                   BootstrapRequestCallback* callback, const char* uri)
    : hostedConfig_(hostedConfig), client_(client), callback_(callback), uri_(uri ? uri : ""),
      timer_(this) {
  // The cache check and the send run later in handleTimeout, not inside the constructor.
  timer_.start(0);
}

BootstrapRequest::BootstrapRequest(HostedConfig* hostedConfig, HostedClient* client,
                                   BootstrapRequestCallback* callback, const char* uri)
    : BootstrapRequest(hostedConfig, &client->bootstrapClient(), callback, uri) {}

BootstrapRequest::~BootstrapRequest() {
  // Only a request that was sent can be waiting on the client; start false removes it, so no
  // callback reaches the destroyed object.
  if (sent_) client_->request(uri_.c_str(), this, false);
}

bool BootstrapRequest::handleTimeout(plat::Timer*) {
  BootstrapCache* cache = hostedConfig_->bootstrapCache();
  // The cache answers only when it is valid and came from the same URL; nothing is sent in that
  // case.
  if (cache && cache->isValid() && plat::strCmp(cache->sourceUrl(), uri_.c_str()) == 0) {
    vlog.debug("Serving Bootstrap response from cache");
    plat::LinkedPtr<BootstrapConfig> config = cache->config();
    callback_->bootstrapDone(this, config);
    return false;
  }
  sent_ = true;
  client_->request(uri_.c_str(), this, true);
  return false;
}

void BootstrapClient::request(const char* uri, BootstrapRequest* waiter, bool start) {
  if (!start) {
    // Besides removing the waiter, start false also nulls it in a list being delivered, so deliver
    // skips it.
    for (Record& r : requests_)
      r.waiters.erase(std::remove(r.waiters.begin(), r.waiters.end(), waiter), r.waiters.end());
    if (delivering_) std::replace(delivering_->begin(), delivering_->end(), waiter,
                                  static_cast<BootstrapRequest*>(nullptr));
    return;
  }
  auto it = std::find_if(requests_.begin(), requests_.end(),
                         [&](const Record& r) { return r.uri == uri; });
  // A second request for the same URI joins the open one instead of sending again.
  if (it != requests_.end()) {
    vlog.debug("Reusing open Bootstrap request");
  } else {
    const char* colon = strchr(uri, ':');
    // The scheme, used only for the log, is the text before the first ':', or the whole URI when
    // there is none.
    std::string scheme(uri, colon ? size_t(colon - uri) : strlen(uri));
    vlog.debug("Sending Bootstrap request via %s", scheme.c_str());
    int id = nextId_++;
    requests_.push_back(Record{id, uri, {}});
    startRequest(id, uri);
    // Searched again by id, because startRequest may already have answered and taken the record,
    // and push_back may have moved the records.
    it = std::find_if(requests_.begin(), requests_.end(), [&](const Record& r) { return r.id == id; });
    if (it == requests_.end()) return;  // already answered
  }
  // A waiter is added only once, even if it asks twice.
  if (std::find(it->waiters.begin(), it->waiters.end(), waiter) == it->waiters.end())
    it->waiters.push_back(waiter);
}

BootstrapClient::Record BootstrapClient::take(int id) {
  auto it = std::find_if(requests_.begin(), requests_.end(), [&](const Record& r) { return r.id == id; });
  if (it == requests_.end()) plat::assertionFailed(PLAT_ASSERTION("i != requests.end()"));
  Record record = *it;
  requests_.erase(it);
  return record;
}

template <typename F>
void BootstrapClient::deliver(Record& record, F deliver) {
  // The previous list is saved and restored afterwards, so a delivery started from inside a
  // callback leaves the outer one working.
  std::vector<BootstrapRequest*>* outer = delivering_;
  delivering_ = &record.waiters;
  // Walks from the back and clears each slot before its call, so a waiter removed during a
  // callback is seen as null and each waiter is called at most once.
  for (size_t i = record.waiters.size(); i-- > 0;) {
    BootstrapRequest* waiter = record.waiters[i];
    record.waiters[i] = nullptr;
    if (waiter) deliver(waiter);
  }
  delivering_ = outer;
}

void BootstrapClient::requestDone(int id, const void* body, int length) {
  // The record is taken before any callback, so a new request for the same URI during the
  // callbacks starts afresh.
  Record record = take(id);
  plat::LinkedPtr<BootstrapConfig> config;
  try {
    bool https = strncmp(record.uri.c_str(), "https://", 8) == 0;
    config.reset(new BootstrapConfig(body, length, &hostedConfig_->vendorConfig().trustManager(),
                                     record.uri.c_str(), !https));
    // A configuration that is not yet valid is only logged; it is still cached and delivered.
    if (!config->isValidNow()) {
      struct tm t;
      plat::timeToTmUtc(t, config->validFrom());
      vlog.error("Bootstrap configuration is not yet valid (valid from %04d-%02d-%02dT%02d:%02d:%02dZ)",
                 t.tm_year + 1900, t.tm_mon + 1, t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec);
    }
    if (BootstrapCache* cache = hostedConfig_->bootstrapCache()) {
      int64_t now = plat::timeNow();
      // The entry expires after maxAge, added with saturation; the last argument is one day from
      // now.
      cache->update(config, body, length, record.uri.c_str(),
                    BootstrapCache::addSaturated(now, config->maxAge()), now + OneDay);
    }
  } catch (const HostedException& e) {
    // Any failure in decoding or caching goes to every waiter as bootstrapFailed, and
    // bootstrapDone is not called.
    deliver(record, [&](BootstrapRequest* w) { w->callback()->bootstrapFailed(w, e); });
    return;
  } catch (const plat::Exception& e) {
    // Other exceptions keep their text and get no code.
    HostedException failure(HostedException::Bootstrap, nullptr, e.str());
    deliver(record, [&](BootstrapRequest* w) { w->callback()->bootstrapFailed(w, failure); });
    return;
  }
  deliver(record, [&](BootstrapRequest* w) { w->callback()->bootstrapDone(w, config); });
}

void BootstrapClient::requestFailed(int id, const plat::Exception& e) {
  // A HostedException keeps its code through the wrapping; any other exception is wrapped as kind
  // Bootstrap.
  const HostedException* hosted = dynamic_cast<const HostedException*>(&e);
  HostedBootstrapException failure = hosted ? HostedBootstrapException(*hosted)
                                            : HostedBootstrapException(e);
  Record record = take(id);
  deliver(record, [&](BootstrapRequest* w) { w->callback()->bootstrapFailed(w, failure); });
}

}  // namespace hosted
