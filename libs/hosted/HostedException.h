// The error of every request to the hosted service: a kind (the stage that
// failed), a code (the error name) and, when a proxy refused the connection,
// the proxy's error code. The message reads "Hosted <kind name> error",
// then ": " and the detail.
#pragma once

#include "tqcore/base/plat/Exception.h"
#include "tqcore/base/plat/String.h"

namespace hosted {

class HostedException : public plat::Exception {
public:
  enum Kind {
    NoError = 0,
    Configuration = 1,
    Bootstrap = 2,
    Discovery = 3,
    ConnectionBroker = 4,
    Rendezvous = 5,
    DataRelay = 6,
    PeerToPeer = 7,
    Application = 8,
  };

  // code null: "GeneralError"; detail null: the code's standard detail, if any.
  HostedException(int kind, const char* code, const char* detail);
  // From the failure of a request: an http::HttpError gives the code of its
  // status (codeForStatus) and, without a standard detail, ": HTTP <reason>";
  // anything else gives "Network" and ends with ": <cause's message>"; an
  // io::ProxyError's code becomes the proxy error code. A refused 404 under
  // kind Bootstrap reads "Hosted Bootstrap error: HTTP Not Found".
  HostedException(int kind, const plat::Exception& cause, const char* detail);
  // Takes over another one; one of kind NoError becomes a general error of kind.
  HostedException(int kind, const HostedException& other);

  int kind() const { return kind_; }
  const char* code() const { return code_; }
  const char* proxyErrorCode() const { return proxyCode_; }

  // The name of a kind ("Configuration"), "Unknown" outside the table.
  static const char* kindName(int kind);
  // The standard detail of a code ("Network" -> "Network failure"), or null.
  static const char* standardDetail(const char* code);
  // The code of an HTTP status: the fixed names (404 "HTTPNotFound"), -1
  // "Network", else "HTTP" and the reason phrase without blanks, cut to 31
  // characters (502 "HTTPBadGateway", 418 "HTTPUnknownError").
  static plat::String codeForStatus(int status);

protected:
  HostedException() : kind_(0) { code_[0] = proxyCode_[0] = 0; }
  void init(int kind, const char* code);
  void setProxyCode(const char* code);

private:
  int kind_;
  char code_[32];
  char proxyCode_[64];
};

}  // namespace hosted
