/*
 * Keeps the queues of Bootstrap and Discovery URIs still to try, and the sets of those already
 * taken or dropped. addConfig expands each Bootstrap base into one URI per configuration slot and
 * appends or moves them to the back under a new generation number. It then shuffles only that new
 * tail, with a random stream seeded from the seed text, so the same text gives the same order.
 * nextBootstrap and nextDiscovery pop from the back and mark the URI used so it is never queued
 * again. blacklistCurrent and discardSiblings prune queued entries after a failure or a success.
 */
#include "libs/hosted/BootstrapProgress.h"

#include <algorithm>

#include "tqcore/base/io/RedactUrl.h"
#include "tqcore/base/plat/AssertionFail.h"
#include "tqcore/base/plat/ConfigParameter.h"
#include "tqcore/base/plat/LogSrc.h"
#include "tqcore/base/plat/StrUtil.h"

namespace hosted {

namespace {

plat::LogSrc vlog("BootstrapProgress");

// A function-local static, so the parameter exists whenever this is first called, including from
// the registration below.
plat::StringParameter& discoveryOverrideParam() {
  static plat::StringParameter param(
      "_HostedDiscoveryOverride",
      "An initial Discovery address to override the Bootstrap and Discovery addresses provided "
      "by the HostedConfig.",
      "", false, nullptr, "address");
  return param;
}
// Registered before main, so that the setting is known to the command line.
plat::StringParameter& registeredDiscoveryOverride = discoveryOverrideParam();

}  // namespace

// A null seed text hashes like the empty string.
BootstrapProgress::BootstrapProgress(const char* seedText) : seed_(plat::strHash(seedText ? seedText : "")) {}

bool BootstrapProgress::addDiscovery(const std::string& uri) {
  auto it = std::find(discoveryToTry_.begin(), discoveryToTry_.end(), uri);
  // A queued URI is moved to the back and counted as added, so it joins the shuffled tail; a used
  // URI is refused.
  if (it != discoveryToTry_.end()) {
    std::string moved = *it;
    discoveryToTry_.erase(it);
    discoveryToTry_.push_back(moved);
    return true;
  }
  if (usedDiscovery_.count(uri)) return false;
  vlog.debug("Adding Discovery URI: %s", io::redactUrl(uri).c_str());
  discoveryToTry_.push_back(uri);
  return true;
}

bool BootstrapProgress::addBootstrap(const std::string& uri, uint32_t index) {
  auto it = std::find_if(bootstrapToTry_.begin(), bootstrapToTry_.end(),
                         [&](const Entry& e) { return e.uri == uri; });
  if (it != bootstrapToTry_.end()) {
    Entry moved = *it;
    // A re-added entry takes the current generation, so nextBootstrap treats it as part of the
    // newest configuration.
    moved.generation = generation_;
    bootstrapToTry_.erase(it);
    bootstrapToTry_.push_back(moved);
    return true;
  }
  if (usedBootstrap_.count(uri)) return false;
  vlog.debug("Adding Bootstrap URI: %s", io::redactUrl(uri).c_str());
  bootstrapToTry_.push_back(Entry{uri, index, generation_});
  return true;
}

void BootstrapProgress::addConfig(const BootstrapConfig& config) {
  // Incremented first, so every entry added below carries the new generation.
  generation_++;
  maxBackoffSecs_ = config.maxBackoffSecs();
  plat::String override = discoveryOverrideParam().getValueStr();
  // A non-empty override replaces all addresses: only it is queued, and no Bootstrap URIs are
  // added.
  if (*override.str()) {
    addDiscovery(override.str());
    return;
  }
  // A fresh stream from the same seed on every call, so each configuration is shuffled with the
  // same number sequence.
  rdr::PseudoRandomStream random(seed_, true);
  size_t added = 0;
  for (const std::string& uri : config.discoveryUris())
    if (addDiscovery(uri)) added++;
  // Only the entries just added are shuffled; older entries keep their places nearer the front.
  shuffleWith(discoveryToTry_, discoveryToTry_.size() - added, discoveryToTry_.size(), random);

  added = 0;
  for (const std::string& base : config.bootstrapUris()) {
    for (int32_t i = 0; i < config.configCount(); i++)
      if (addBootstrap(base + "/" + std::to_string(i), uint32_t(i))) added++;
  }
  shuffleWith(bootstrapToTry_, bootstrapToTry_.size() - added, bootstrapToTry_.size(), random);
}

const char* BootstrapProgress::nextBootstrap(const char* preferred) {
  if (bootstrapToTry_.empty()) plat::assertionFailed(PLAT_ASSERTION("!bootstrapToTry.empty()"));
  size_t last = bootstrapToTry_.size() - 1;
  // The search walks back only over the run of entries sharing the last entry's generation, which
  // is the newest configuration's; a preferred URI of an older generation is left in place.
  if (preferred && bootstrapToTry_[last].uri != preferred) {
    uint32_t generation = bootstrapToTry_[last].generation;
    for (size_t i = last; i-- > 0;) {
      if (bootstrapToTry_[i].generation != generation) break;
      if (bootstrapToTry_[i].uri == preferred) {
        std::swap(bootstrapToTry_[i], bootstrapToTry_[last]);
        break;
      }
    }
  }
  Entry entry = bootstrapToTry_.back();
  bootstrapToTry_.pop_back();
  currentBootstrap_ = entry.uri;
  currentIndex_ = int32_t(entry.index);
  // Used URIs are refused by later addBootstrap calls.
  usedBootstrap_.insert(entry.uri);
  return currentBootstrap_.c_str();
}

const char* BootstrapProgress::nextDiscovery() {
  if (discoveryToTry_.empty()) plat::assertionFailed(PLAT_ASSERTION("!discoveryToTry.empty()"));
  currentDiscovery_ = discoveryToTry_.back();
  discoveryToTry_.pop_back();
  usedDiscovery_.insert(currentDiscovery_);
  return currentDiscovery_.c_str();
}

void BootstrapProgress::blacklistCurrent() {
  size_t n = currentBootstrap_.rfind('/');
  if (n == std::string::npos) return;
  std::string prefix = currentBootstrap_.substr(0, n);
  auto end = std::remove_if(bootstrapToTry_.begin(), bootstrapToTry_.end(), [&](const Entry& e) {
    if (e.uri.compare(0, n, prefix) != 0) return false;
    vlog.debug("Request failed, blacklisting %s", io::redactUrl(e.uri).c_str());
    usedBootstrap_.insert(e.uri);
    return true;
  });
  bootstrapToTry_.erase(end, bootstrapToTry_.end());
}

void BootstrapProgress::discardSiblings() {
  auto end = std::remove_if(bootstrapToTry_.begin(), bootstrapToTry_.end(), [&](const Entry& e) {
    // Removes entries with the same slot index from the current generation, which are the same
    // slot on the other servers.
    if (int32_t(e.index) != currentIndex_ || e.generation != generation_) return false;
    vlog.debug("Request succeeded, discarding %s", io::redactUrl(e.uri).c_str());
    usedBootstrap_.insert(e.uri);
    return true;
  });
  bootstrapToTry_.erase(end, bootstrapToTry_.end());
}

}  // namespace hosted
