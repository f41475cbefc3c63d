// io::loggedValue: a named value as a log line, the HAR file or the hosted
// request dump may show it, the one rule of every place that writes a name
// and its value: a header (http::loggedHeaderValue), a member of a dumped
// body, a setting on the privileged helper's log line, an option on the
// launch line:
//   io::loggedValue("X-Api-Key", "k1") gives "<redacted>"
//   io::loggedValue("Proxy", "u:pw@proxy:3128") gives "<redacted>@proxy:3128"
//   io::loggedValue("Color", "#00ff00") gives "#00ff00"
#pragma once

#include <string>

#include "tqcore/base/io/RedactUrl.h"

namespace io {

// RedactedMarker, whatever the value, when io::isSecretName(name) holds;
// otherwise the value as io::redactAddressesInValue gives it (its words
// kept, every address in it without what it carries). A value it wrote
// comes back unchanged.
std::string loggedValue(const std::string& name, const std::string& value);

}  // namespace io
