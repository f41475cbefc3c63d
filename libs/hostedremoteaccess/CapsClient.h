// The process-wide holder of what the caps requests share: the hosted
// configuration, the hosted client and the last working base URL of each
// application service (authentication, directory, presence), so that the
// next request starts at the node that answered last.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "libs/hosted/HostedConfig.h"
#include "tqcore/base/plat/LinkedPtr.h"

namespace hosted {
class HostedClient;
}

namespace hostedremoteaccess {

// The bootstrap parameters (name -> value) that published a URL.
typedef std::map<std::string, std::string> BootstrapParameters;

// Told each time a caps request records a new base URL.
class CapsClientListener {
public:
  virtual void newUrlRecorded(const BootstrapParameters& parameters) = 0;
  virtual ~CapsClientListener() {}
};

class CapsClient {
public:
  // The service indexes.
  enum Service { Auth = 0, Directory = 1, Presence = 2 };
  static const unsigned ServiceCount = 3;

  // Shares the configuration; hostedClient is not owned and must outlive
  // this object and its requests.
  CapsClient(const plat::LinkedPtr<hosted::HostedConfig>& hostedConfig,
             hosted::HostedClient* hostedClient);
  virtual ~CapsClient();
  CapsClient(const CapsClient&) = delete;
  CapsClient& operator=(const CapsClient&) = delete;

  // The bootstrap key of a service: serviceKey(0) is "enterprise/auth-uris".
  // An index above 2 is a fatal assertion ("key").
  static const char* serviceKey(unsigned index);
  // The index of a key, ignoring case; an unknown or null key is a fatal
  // assertion ("i != -1").
  static unsigned serviceIndex(const char* key);

  // Removes the listener's first occurrence, then appends it when add is set.
  void setListener(CapsClientListener* listener, bool add);

  // The base URL that last worked for a service, or null.
  const char* recordedUrl(unsigned index) const;
  void forgetUrl(unsigned index);
  // Keeps url as the service's base URL, takes the maximum back-off
  // published with it, and tells every listener (in order) the parameters.
  void recordNewUrl(unsigned index, const char* url, uint32_t maxBackoffSecs,
                    const BootstrapParameters& parameters);

  // The parameters of the last recorded URL: the service URLs the bootstrap
  // configuration published, to which credentials may be redirected.
  const BootstrapParameters& publishedParameters() const { return published_; }

  hosted::HostedConfig* hostedConfig() const { return hostedConfig_.get(); }
  const plat::LinkedPtr<hosted::HostedConfig>& hostedConfigHandle() const { return hostedConfig_; }
  hosted::HostedClient* hostedClient() const { return hostedClient_; }
  uint32_t maxBackoffSecs() const { return maxBackoffSecs_; }

private:
  plat::LinkedPtr<hosted::HostedConfig> hostedConfig_;
  hosted::HostedClient* hostedClient_;
  std::vector<CapsClientListener*> listeners_;
  std::string recordedUrl_[ServiceCount];
  uint32_t maxBackoffSecs_;
  BootstrapParameters published_;
};

}  // namespace hostedremoteaccess
