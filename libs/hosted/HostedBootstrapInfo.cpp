/*
 * Fetches the parameter named by key_ from bootstrap configurations and hands its values out one
 * at a time. On the first fetch, buildList makes a list of Bootstrap URIs: one random index per
 * base of the vendor configuration, shuffled with a seed from the host name, with a valid cached
 * source URL at the back. Each fetchTimer_ timeout then hands out the next value or fetches the
 * next URI from the back. Values from a fetched configuration are added with overrides from
 * _HostedBootstrapInfoOverride last. usedValues_ keeps a value handed out from being queued again.
 */
#include "libs/hosted/HostedBootstrapInfo.h"

#include <algorithm>
#include <climits>

#include "libs/hosted/BootstrapCache.h"
#include "libs/hosted/BootstrapProgress.h"
#include "libs/hosted/HostedClient.h"
#include "libs/hosted/HostedConfig.h"
#include "libs/hosted/VendorConfig.h"
#include "tqcore/base/io/Address.h"
#include "tqcore/base/os/SysInfo.h"
#include "tqcore/base/plat/AssertionFail.h"
#include "tqcore/base/plat/ConfigParameter.h"
#include "tqcore/base/plat/LogSrc.h"
#include "tqcore/base/plat/StrUtil.h"
#include "tqcore/base/rdr/PseudoRandomStream.h"

namespace hosted {

namespace {

plat::LogSrc vlog("HostedBootstrapInfo");

plat::StringParameter& overrideParam() {
  static plat::StringParameter param("_HostedBootstrapInfoOverride", "", "");
  return param;
}

plat::IntParameter& maxAttemptsParam() {
  static plat::IntParameter param("_HostedBootstrapMaxAttempts",
                                  "Maximum number of Bootstrap attempts before giving up.", 6, false,
                                  nullptr, 1, INT_MAX);
  return param;
}

// Registered before main, so that the settings are known to the command line.
plat::StringParameter& registeredOverride = overrideParam();
plat::IntParameter& registeredMaxAttempts = maxAttemptsParam();

// The pieces of text between the separators, empty ones included.
std::vector<std::string> split(const std::string& text, char separator) {
  std::vector<std::string> out;
  size_t start = 0;
  for (;;) {
    size_t end = text.find(separator, start);
    // Example: "a;;b" gives "a", "" and "b", and an empty text gives one empty piece.
    out.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
    if (end == std::string::npos) return out;
    start = end + 1;
  }
}

}  // namespace

int hostedBootstrapMaxAttempts() { return maxAttemptsParam().getInt(); }

HostedBootstrapInfo::HostedBootstrapInfo(HostedConfig* hostedConfig, BootstrapClient* client,
                                         HostedBootstrapInfoCallback* callback, const char* key)
    : hostedConfig_(hostedConfig),
      client_(client),
      callback_(callback),
      key_(key ? key : ""),
      seed_(plat::strHash(os::getLocalHostName().str())),
      maxBackoffSecs_(hostedConfig->vendorConfig().bootstrapConfig().maxBackoffSecs()),
      lastError_(HostedException::NoError, "GeneralError", ""),
      fetchTimer_(this) {}

HostedBootstrapInfo::HostedBootstrapInfo(HostedConfig* hostedConfig, HostedClient* client,
                                         HostedBootstrapInfoCallback* callback, const char* key)
    : HostedBootstrapInfo(hostedConfig, &client->bootstrapClient(), callback, key) {}

HostedBootstrapInfo::~HostedBootstrapInfo() { cancel(); }

void HostedBootstrapInfo::cancel() {
  request_.reset();
  fetchTimer_.cancel();
}

void HostedBootstrapInfo::fetch(const HostedException* previousError, int delayMs) {
  // fetch may only be called while idle, with no request and no timer pending.
  if (request_ || fetchTimer_.isStarted())
    plat::assertionFailed(PLAT_ASSERTION("!request.get() && !fetchTimer.isStarted()"));
  // The caller's previous error is what gets reported if the list runs out without a newer
  // failure.
  lastError_ = previousError ? *previousError
                             : HostedException(HostedException::NoError, "GeneralError", "");
  if (!listBuilt_) buildList();
  fetchTimer_.start(delayMs);
}

void HostedBootstrapInfo::buildList() {
  listBuilt_ = true;
  const BootstrapConfig& initial = hostedConfig_->vendorConfig().bootstrapConfig();
  BootstrapCache* cache = hostedConfig_->bootstrapCache();
  std::string cachedUrl;
  bool cached = cache && cache->isValid();
  if (cached) cachedUrl = cache->sourceUrl() ? cache->sourceUrl() : "";

  rdr::PseudoRandomStream random(seed_, true);
  for (const std::string& base : initial.bootstrapUris()) {
    // A base that the cached URL begins with is skipped; the cached URL takes its place at the
    // back.
    if (cached && cachedUrl.compare(0, base.size(), base) == 0) continue;
    // The random stream is seeded by the host name's hash, so the same host picks the same indices
    // on every build.
    uint32_t slot = random.readUniformU32(uint32_t(initial.configCount()));
    bootstrapToTry_.push_back(base + "/" + std::to_string(slot));
  }
  BootstrapProgress::shuffle(bootstrapToTry_, 0, bootstrapToTry_.size(), seed_);
  if (cached) bootstrapToTry_.push_back(cachedUrl);
  // Cut as written: the entries at the front stay, so a cached URL at the
  // back is dropped by the cut.
  size_t limit = size_t(std::max(1, hostedBootstrapMaxAttempts()));
  // Example: with a limit of 6 and nine entries, the three at the back go, and the cached URL is
  // among them.
  if (bootstrapToTry_.size() > limit) bootstrapToTry_.resize(limit);
}

bool HostedBootstrapInfo::handleTimeout(plat::Timer* timer) {
  if (timer != &fetchTimer_) return false;
  // With nothing left to try, the report is a ConfigPkg configuration error when no failure was
  // recorded, else the recorded failure.
  if (valuesToTry_.empty() && bootstrapToTry_.empty()) {
    if (lastErrorIsEmpty())
      callback_->bootstrapInfoFailed(HostedException(HostedException::Configuration, "ConfigPkg", nullptr));
    else
      callback_->bootstrapInfoFailed(HostedException(lastError_));
    return false;
  }
  fetchNext();
  return false;
}

void HostedBootstrapInfo::fetchNext() {
  if (valuesToTry_.empty()) {
    // Taken from the back, where the cached URL sits when it survived the cut.
    io::Address uri(bootstrapToTry_.back());
    bootstrapToTry_.pop_back();
    request_.reset();
    request_.reset(new BootstrapRequest(hostedConfig_, client_, this, uri.raw().c_str()));
    vlog.debug("Trying %s...", uri.c_str());
    return;
  }
  handOutNext();
}
void HostedBootstrapInfo::handOutNext() {
  std::string value = valuesToTry_.back();
  valuesToTry_.pop_back();
  usedValues_.insert(value);
  callback_->bootstrapInfoReady(value.c_str());
}

void HostedBootstrapInfo::reportFailure(const char* message) {
  if (!lastErrorIsEmpty())
    callback_->bootstrapInfoFailed(HostedException(lastError_));
  else
    callback_->bootstrapInfoFailed(HostedBootstrapException("BTPNoBootstrap", message));
}

void HostedBootstrapInfo::bootstrapDone(BootstrapRequest* request,
                                        const plat::LinkedPtr<BootstrapConfig>& config) {
  // A local handle keeps the configuration after request_ is reset below.
  plat::LinkedPtr<BootstrapConfig> held = config;
  // A configuration fetched over the network ends the walk over Bootstrap URIs; one answered
  // without sending leaves the rest for later.
  if (request->sent()) bootstrapToTry_.clear();
  request_.reset();
  maxBackoffSecs_ = held->maxBackoffSecs();
  parameters_ = held->parameters();

  std::vector<std::string> overrides;
  for (const std::string& item : split(overrideParam().getValueStr().str(), ';')) {
    size_t eq = item.find('=');
    // Only items whose text before the first "=" is exactly key_ count. For key "k", "k=v" counts,
    // while "kk=v" and "k" do not.
    if (eq == std::string::npos || item.compare(0, eq, key_) != 0 || eq != key_.size()) continue;
    std::string value = item.substr(eq + 1);
    if (usedValues_.count(value)) continue;
    overrides.push_back(value);
  }

  auto found = parameters_.find(key_);
  if (found != parameters_.end()) {
    size_t start = valuesToTry_.size();
    for (const std::string& item : split(found->second, ';')) {
      // Drops empty, used or overridden values, so an override is never queued twice.
      if (item.empty() || usedValues_.count(item) ||
          std::find(overrides.begin(), overrides.end(), item) != overrides.end())
        continue;
      valuesToTry_.push_back(item);
    }
    // Shuffles only the values just added, with the host seed.
    BootstrapProgress::shuffle(valuesToTry_, start, valuesToTry_.size(), seed_);
  }
  // Overrides go last, so they are handed out first.
  valuesToTry_.insert(valuesToTry_.end(), overrides.begin(), overrides.end());

  // A missing key fails even after overrides were queued; those stay in valuesToTry_.
  if (found == parameters_.end()) {
    vlog.error("Ignoring config with missing parameter %s", key_.c_str());
    reportFailure("Invalid Bootstrap config for product");
    return;
  }
  if (valuesToTry_.empty()) {
    vlog.debug("Ignoring config with no new values");
    reportFailure("No more Bootstrap servers");
    return;
  }
  handOutNext();
}

void HostedBootstrapInfo::bootstrapFailed(BootstrapRequest*, const HostedException& e) {
  HostedException failure(e);
  request_.reset();
  // Network failures are logged at debug level only.
  if (strcmp(failure.code(), "Network") == 0)
    vlog.debug("Bootstrap network failure");
  else
    vlog.error("Bootstrap failed: %s", failure.str());
  // With no URI left, this failure itself is reported instead of lastError_.
  if (bootstrapToTry_.empty()) {
    callback_->bootstrapInfoFailed(failure);
    return;
  }
  fetchNext();
}

}  // namespace hosted
