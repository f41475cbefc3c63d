#include "tqcore/base/http/native/NativeHttpClient.h"
#include "tqcore/base/io/TcpConnector.h"

namespace http {

// Direct TCP; the proxy settings choose the connector here once the proxy
// connectors of the foundation are in place.
io::IoConnector* NativeHttpClient::makeTcpConnector(const char* host, int port) {
  return new io::TcpConnector(host, port);
}

}  // namespace http
