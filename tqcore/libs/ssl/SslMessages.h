// The "ssl_" message catalogue: the descriptions of the TLS layer's
// settings in the five built-in languages.
#pragma once

namespace ssl {

// Registers the "ssl_" rows with loc::Localize on the first call only.
void registerMessages();

}  // namespace ssl
