// One bootstrap configuration of the hosted service, decoded from its BED
// document: the Bootstrap and Discovery addresses, cache and back-off times
// and the named product values.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace ssl {
class SslTrustManager;
}

namespace hosted {

class BootstrapConfig {
public:
  // Decodes and checks body. trustManager and sourceUrl may be null. Every
  // failure is a HostedException of kind Bootstrap.
  BootstrapConfig(const void* body, int length, ssl::SslTrustManager* trustManager,
                  const char* sourceUrl, bool requireSignature);

  int32_t configCount() const { return configCount_; }
  const std::vector<std::string>& bootstrapUris() const { return bootstrapUris_; }
  const std::vector<std::string>& discoveryUris() const { return discoveryUris_; }
  int64_t validFrom() const { return validFrom_; }
  int64_t maxAge() const { return maxAge_; }
  uint32_t maxBackoffSecs() const { return maxBackoffSecs_; }
  const std::map<std::string, std::string>& parameters() const { return parameters_; }
  // The value of a named parameter, or null.
  const char* parameter(const char* name) const;
  bool isSigned() const { return isSigned_; }
  // True when validFrom is at most one hour ahead of the current time.
  bool isValidNow() const;

private:
  void decode(const void* body, int length, ssl::SslTrustManager* trustManager,
              const char* sourceUrl, bool requireSignature);

  int32_t configCount_ = 0;
  std::vector<std::string> bootstrapUris_;
  std::vector<std::string> discoveryUris_;
  int64_t validFrom_ = 0;
  int64_t maxAge_ = 0;
  uint32_t maxBackoffSecs_ = 300;
  std::map<std::string, std::string> parameters_;
  bool isSigned_ = false;
};

}  // namespace hosted
