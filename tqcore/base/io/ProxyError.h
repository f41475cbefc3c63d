// io::ProxyError: why a connection through a proxy failed, with a code
// word, the proxy's name and the error that led to it, and the user text
// for it. The proxy connectors (ProxyTcpConnector.h) report these.
#pragma once

#include <memory>

#include "tqcore/base/plat/Exception.h"
#include "tqcore/base/plat/String.h"

namespace io {

class ProxyError : public plat::Exception {
public:
  // The code words; codes are compared by text.
  static const char* const BadConnection;
  static const char* const ConnectionError;
  static const char* const BadProtocol;
  static const char* const AuthenticationUnsupported;
  static const char* const AuthenticationRequired;
  static const char* const AuthenticationFailed;
  static const char* const ConnectFailed;
  static const char* const ConnectDenied;

  // Message "Proxy error via <proxy>: <detail> (<code>)"; without detail
  // the code word stands in ("invalid" for a code that is none of the
  // above). cause (may be null) is copied. Type name "ProxyError".
  ProxyError(const char* code, const char* proxyName, const char* detail = nullptr,
             const plat::Exception* cause = nullptr);
  ProxyError(const ProxyError& other);

  const char* code() const { return code_; }
  bool hasCode(const char* code) const;
  const char* proxyName() const { return proxyName_.str(); }
  // The copied cause, or null.
  const plat::Exception* cause() const { return cause_.get(); }

  // "Unable to connect via <proxy>: <detail>" in the user's language; the
  // detail is "disconnected by proxy" for a cause at the end of the
  // stream, the connect error's text for a refused or unreachable proxy,
  // the lookup error's text for a failed proxy name; else defaultText or,
  // without one, the cause's message.
  plat::String localizedMessage(const char* defaultText = nullptr) const;

private:
  char code_[32];
  plat::String proxyName_;
  std::shared_ptr<plat::Exception> cause_;
};

}  // namespace io
