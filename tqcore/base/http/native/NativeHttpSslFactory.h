// http::NativeHttpSslFactory: what supplies TLS to the native HTTP client.
// The client holds one factory and asks it, for every HTTPS connection, to
// wrap the connector of the plain connection (TCP or through a proxy).
#pragma once

namespace io {
class IoConnector;
}

namespace http {

class NativeHttpSslFactory {
public:
  virtual ~NativeHttpSslFactory() {}
  // A new connector, owned by the caller, that runs TLS over the connection
  // inner (taken over) yields. endpoint "host:port" names the server for
  // the TLS engine, or is null when the host is a numeric address.
  virtual io::IoConnector* makeConnector(io::IoConnector* inner, const char* endpoint) = 0;
};

}  // namespace http
