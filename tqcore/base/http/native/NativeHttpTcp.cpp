#include "tqcore/base/http/native/NativeHttpClient.h"
#include "tqcore/base/plat/Exception.h"

namespace http {

// The TCP connector of the foundation is not there yet: until it is, new
// connections fail with this error, which the request reports as a
// connect failure.
io::IoConnector* NativeHttpClient::makeTcpConnector(const char* host, int port) {
  throw plat::ExceptionFmt("No TCP connector for %s:%d", host, port);
}

}  // namespace http
