/*
 * Keeps the last working base URL for each of the three services, indexed 0 to 2 and named in the
 * bootstrap data by fixed "enterprise/..." keys. Each method that takes an index checks it first,
 * and an index out of range is a fatal assertion. recordNewUrl replaces the URL, the back-off and
 * the published parameters together, then notifies the listeners. The back-off starts at the
 * bootstrap configuration's maximum and is replaced by each recorded value.
 */
#include "libs/hostedremoteaccess/CapsClient.h"

#include <strings.h>

#include <algorithm>

#include "libs/hosted/BootstrapConfig.h"
#include "libs/hosted/VendorConfig.h"
#include "tqcore/base/io/RedactUrl.h"
#include "tqcore/base/plat/AssertionFail.h"
#include "tqcore/base/plat/LogSrc.h"

namespace hostedremoteaccess {

namespace {

plat::LogSrc vlog("CapsClient");

// Ordered like the Service enum (Auth, Directory, Presence); both serviceKey and serviceIndex map
// through this table.
const char* const keys[CapsClient::ServiceCount] = {
    "enterprise/auth-uris", "enterprise/directory-uris", "enterprise/presence-uris"};

// The parameter is unsigned, so a negative int passed in becomes a large value and fails here too.
void checkIndex(unsigned index) {
  if (index >= CapsClient::ServiceCount) plat::assertionFailed(PLAT_ASSERTION("key"));
}

}  // namespace

CapsClient::CapsClient(const plat::LinkedPtr<hosted::HostedConfig>& hostedConfig,
                       hosted::HostedClient* hostedClient)
    : hostedConfig_(hostedConfig),
      hostedClient_(hostedClient),
      maxBackoffSecs_(hostedConfig->vendorConfig().bootstrapConfig().maxBackoffSecs()) {}

CapsClient::~CapsClient() {}

const char* CapsClient::serviceKey(unsigned index) {
  checkIndex(index);
  return keys[index];
}

unsigned CapsClient::serviceIndex(const char* key) {
  // The `key &&` test ends the loop at once for a null key, so it reaches the assertion without
  // calling strcasecmp.
  for (unsigned i = 0; key && i < ServiceCount; i++)
    if (strcasecmp(key, keys[i]) == 0) return i;
  plat::assertionFailed(PLAT_ASSERTION("i != -1"));
}

void CapsClient::setListener(CapsClientListener* listener, bool add) {
  // Only the first occurrence is removed, so calling with add set moves a listener to the end
  // instead of duplicating it; with add clear it only removes.
  auto found = std::find(listeners_.begin(), listeners_.end(), listener);
  if (found != listeners_.end()) listeners_.erase(found);
  if (add) listeners_.push_back(listener);
}

const char* CapsClient::recordedUrl(unsigned index) const {
  checkIndex(index);
  return recordedUrl_[index].empty() ? nullptr : recordedUrl_[index].c_str();
}

void CapsClient::forgetUrl(unsigned index) {
  checkIndex(index);
  recordedUrl_[index].clear();
}

void CapsClient::recordNewUrl(unsigned index, const char* url, uint32_t maxBackoffSecs,
                              const BootstrapParameters& parameters) {
  checkIndex(index);
  vlog.debug("Recording new URL for %s: %s", keys[index], io::redactUrl(url).c_str());
  if (recordedUrl_[index] != url) recordedUrl_[index] = url;
  maxBackoffSecs_ = maxBackoffSecs;
  published_ = parameters;
  // A listener may remove itself while being told.
  std::vector<CapsClientListener*> listeners = listeners_;
  // The loop runs over the copy. A listener removed by an earlier listener's callback is still
  // told this time, and one added during the loop is not.
  for (CapsClientListener* listener : listeners) listener->newUrlRecorded(parameters);
}

}  // namespace hostedremoteaccess
