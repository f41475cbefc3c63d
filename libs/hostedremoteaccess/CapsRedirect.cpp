#include "libs/hostedremoteaccess/CapsRedirect.h"

#include <cctype>
#include <cstring>

#include "tqcore/base/io/EndpointName.h"
#include "tqcore/base/io/EndpointUri.h"
#include "tqcore/base/io/RedactUrl.h"
#include "tqcore/base/plat/Exception.h"

namespace hostedremoteaccess {

namespace {

bool samePublishedOrigin(const std::string& origin, const BootstrapParameters* published) {
  if (!published) return false;
  for (unsigned i = 0; i < CapsClient::ServiceCount; i++) {
    auto found = published->find(CapsClient::serviceKey(i));
    if (found == published->end()) continue;
    const std::string& list = found->second;
    // The `<=` test also visits the segment after the last ';', even when it is empty.
    for (size_t start = 0; start <= list.size();) {
      size_t end = list.find(';', start);
      if (end == std::string::npos) end = list.size();
      std::string url = list.substr(start, end - start);
      start = end + 1;
      if (url.empty()) continue;
      try {
        if (urlOrigin(url.c_str()) == origin) return true;
      } catch (const plat::Exception&) {
        // A published value that is no URL names no origin.
      }
    }
  }
  return false;
}

}  // namespace

std::string urlOrigin(const char* url) {
  io::EndpointUri uri;
  uri.parse(url);
  std::string scheme = uri.scheme.str();
  int defaultPort = scheme == "https" ? 443 : scheme == "http" ? 80 : -1;
  if (defaultPort < 0) throw plat::ExceptionFmt("Illegal scheme '%s'", scheme.c_str());
  plat::String host;
  int port = 0;
  io::parseEndpointName(uri.endpoint.str(), host, &port, defaultPort);
  std::string name = host.str();
  for (char& c : name) c = char(tolower((unsigned char)c));
  return scheme + "://" + name + ":" + std::to_string(port);
}

bool redirectTarget(const char* location, const RedirectRequest& request, std::string& target,
                    std::string& refusal) {
  std::string origin;
  try {
    io::EndpointUri uri;
    uri.parse(location);
    target = uri.scheme.isNull() ? std::string(request.baseUrl) + location : std::string(location);
    uri.parse(target.c_str());
    if (strcmp(uri.scheme.str(), "https") != 0) {
      refusal = "Redirect not secure";
      return false;
    }
    origin = urlOrigin(target.c_str());
  } catch (const plat::Exception& e) {
    refusal = std::string("Redirect error: ") + e.str();
    return false;
  }
  // Without credentials, any https target is followed.
  if (!request.carriesCredentials) return true;
  bool sameOrigin = false;
  try {
    // A current URL that fails to parse counts as a different origin, leaving only the published
    // check.
    sameOrigin = urlOrigin(request.currentUrl) == origin;
  } catch (const plat::Exception&) {
  }
  if (sameOrigin || samePublishedOrigin(origin, request.published)) return true;
  refusal = "Redirect would carry credentials to " + io::redactUrl(target);
  return false;
}

}  // namespace hostedremoteaccess
