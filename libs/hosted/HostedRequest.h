// One call to the hosted service: hosted::HostedRequest is an HTTP request
// of the hosted client (HostedClient.h) with the service's headers (bearer
// or Basic authorisation, "Tessaly-Business-Operation-ID", a fresh
// "Tessaly-API-Action-ID" and an "Accept" that prefers BED bodies); the
// answer's body and content type go to a hosted::HostedRequestCallback. The
// bootstrap client and the caps requests are its users.
//
// With "_HostedRequestDump" at 1 (requests or answers with a body) or 2
// (every request and answer, with headers; other values dump nothing) the
// exchange is logged on
// "HostedRequest" at level 30. Header values are written as
// http::loggedHeaderValue gives them (credential headers "<redacted>", the
// addresses of "Location" and the like redacted); in bodies, the value of a
// secret member (isSecretMember), object or array included, is written
// io::RedactedMarker at any depth, and every other text as io::loggedValue
// writes a value of its member's name (every address in it, with or
// without a scheme, redacted).
#pragma once

#include <cstdint>
#include <memory>

#include "tqcore/base/http/HttpClient.h"
#include "tqcore/base/plat/MBuf.h"
#include "tqcore/base/plat/String.h"

namespace plat {
class Exception;
class IntParameter;
}  // namespace plat

namespace hosted {

class HostedClient;
class HostedConfig;
class HostedRequest;

// Implemented by the holder of a hosted request. Exactly one of requestDone
// and requestFailed is called, once, from the event loop; the holder may
// delete the request inside either of them (not inside acceptStatus).
class HostedRequestCallback {
public:
  virtual ~HostedRequestCallback() {}
  // The answer; body is empty for an empty answer, contentType null when
  // the answer had none.
  virtual void requestDone(HostedRequest* request, const plat::MBuf<unsigned char>& body,
                           const char* contentType) = 0;
  // The HTTP layer's failure unchanged (transport, TLS, proxy, parse), or
  // http::HttpError for a status acceptStatus refused. Turn it into a
  // HostedException with HostedException(kind, error, detail).
  virtual void requestFailed(HostedRequest* request, const plat::Exception& error) = 0;
  // True hands the answer of this status to requestDone.
  virtual bool acceptStatus(HostedRequest* request, int status) = 0;
};

// Turns a body into text for the request dump. Never throws.
class HostedFormatCallback {
public:
  virtual ~HostedFormatCallback() {}
  virtual plat::String format(const char* contentType, const plat::MBuf<unsigned char>& body) = 0;
};

// The readable BED text of the body with secret members redacted and
// texts as io::loggedValue writes a value of their key, or
// "<not BED-encoded data: <why>>".
class BedFormatCallback : public HostedFormatCallback {
public:
  plat::String format(const char* contentType, const plat::MBuf<unsigned char>& body) override;
  static BedFormatCallback& instance();
};

// JSON bodies (no content type, or one containing "json") as indented JSON
// text with secret members and addresses redacted as BedFormatCallback
// does, or "<not JSON-encoded data: <why>>";
// every other body goes to BedFormatCallback.
class JsonFormatCallback : public HostedFormatCallback {
public:
  plat::String format(const char* contentType, const plat::MBuf<unsigned char>& body) override;
};

// Whether a body member of this name holds a secret the dump must not show:
// the names io::isSecretName takes ("cloud/my-secret",
// "cloud/principal-password", "apiKey", "credentials", ...), and for JSON
// also "value" (the token a ticket redemption answers with).
bool isSecretMember(const char* name, bool json);

// The credentials a request is built with: views of texts that must live
// through the constructor only. A hosted configuration converts to it.
struct HostedCredentials {
  HostedCredentials() {}
  HostedCredentials(const HostedConfig& config);  // NOLINT: converts on purpose
  const char* user = nullptr;
  const char* password = nullptr;
  const char* bearerToken = nullptr;
  const char* operationId = nullptr;
};

class HostedRequest : public http::HttpCallback {
public:
  // BED bodies' media type, first in every "Accept".
  static const char* const BedContentType;

  // A request of client's HTTP client for method and url, answered to
  // callback (not owned). With authenticate, a bearer token gives
  // "Authorization: Bearer <token>" (":" and the Base64 of the password
  // follow when there is one), else a password gives Basic authorisation;
  // an authenticated url must begin with "https://" (internal assertion
  // "isSecure() || !authenticate", thrown). A non-empty body is sent with
  // contentType. The time-out is "HostedRequestTimeout" seconds.
  // createRequest's exceptions (bad URI, scheme) pass on.
  HostedRequest(HostedClient* client, const char* url, HostedRequestCallback* callback,
                const HostedCredentials& credentials, bool authenticate, const char* method,
                const plat::MBuf<unsigned char>& body, const char* contentType);
  // Aborts the HTTP request; no callback follows.
  ~HostedRequest() override;
  HostedRequest(const HostedRequest&) = delete;
  HostedRequest& operator=(const HostedRequest&) = delete;

  // Dumps the request (see above) and starts it; once only.
  void start();

  // Forwarded to the HTTP request.
  void setCredentials(const char* user, const char* password);
  void setHeader(const char* name, const char* value);
  void setCloseConnection();
  // The time-out ms + min(ms / 4, 15000) + 15000, for calls the service may
  // itself hold up to ms.
  void setTimeoutWithGrace(int ms);
  // Milliseconds since the request was sent (truncated).
  int64_t elapsedMs();

  const char* url() const { return url_.str(); }
  bool isSecure() const;
  // The HTTP request, for its status and response headers.
  http::HttpRequest& httpRequest() { return *request_; }

  bool acceptStatus(http::HttpRequest* request, int status) override;
  void requestDone(http::HttpRequest* request) override;
  void requestFailed(http::HttpRequest* request, const plat::Exception& error) override;

  // "HostedRequestTimeout" (seconds, default 15) and "_HostedRequestDump"
  // (default 0).
  static plat::IntParameter& timeoutParam();
  static plat::IntParameter& dumpParam();
  // The time-out in ms for a number of seconds: 2147483647 from 2147484 on.
  // The caps client waits as long for a "Retry-After" in seconds.
  static int timeoutMs(int seconds);

private:
  void dump(const char* title, const http::HeaderMap& headers, const char* contentType,
            const plat::MBuf<unsigned char>& body);

  std::unique_ptr<http::HttpRequest> request_;
  HostedFormatCallback* formatCallback_;
  HostedRequestCallback* callback_;
  plat::String url_;
};

// The name unchanged when it is made of ASCII letters and digits only, else
// "_" and the URL-safe Base64 of its bytes without padding: "a.b" gives
// "_YS5i". A null name is an internal assertion "principal" (thrown).
plat::String encodePrincipal(const char* name);

}  // namespace hosted
