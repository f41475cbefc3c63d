// Where a redirect answered to a caps request leads, and whether it may be
// followed: only to https, and, when the request carries credentials (an
// "Authorization" header, or a body that is itself a credential such as a
// ticket), only to the origin of the request or of a service URL that the
// bootstrap configuration published.
#pragma once

#include <string>

#include "libs/hostedremoteaccess/CapsClient.h"

namespace hostedremoteaccess {

struct RedirectRequest {
  const char* baseUrl;     // the service base URL in use
  const char* currentUrl;  // the URL that answered with the redirect
  bool carriesCredentials;
  const BootstrapParameters* published;  // may be null
};

// True with target set to the URL to ask next: a location with a scheme as
// it is, one without appended to baseUrl unchanged ("/x" after
// "https://h/api" gives "https://h/api/x"). False with refusal set to the
// line to log: "Redirect error: <parse error>", "Redirect not secure" for a
// scheme other than https, or "Redirect would carry credentials to <url>".
bool redirectTarget(const char* location, const RedirectRequest& request, std::string& target,
                    std::string& refusal);

// Scheme, host (lower case) and port of an http or https
// URL, the port defaulting to the scheme's; throws plat::Exception on a URL
// that is malformed or of another scheme.
std::string urlOrigin(const char* url);

}  // namespace hostedremoteaccess
