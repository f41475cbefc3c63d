// The "http_" message catalogue: the connection type of the HTTP CONNECT
// connector, the descriptions of the proxy settings and the refusals of
// request text (http::IllegalRequestText), in the five built-in languages.
#pragma once

namespace http {

// Registers the "http_" rows with loc::Localize on the first call only.
void registerMessages();

}  // namespace http
