// One HTTPS call to an application service of the hosted service
// (authentication, directory or presence) that survives the service's
// ordinary misbehaviour: it finds a node through the bootstrap information
// (or starts at the node that answered last), waits when the service asks
// it to ("Retry-After", at most 60 s, twice), moves to another node when one
// fails, follows a bounded number of redirects, and reports exactly one
// outcome to its hostedremoteaccess::CapsRequestCallback from the event
// loop. Ticket redemption is its user.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "libs/hosted/HostedBootstrapInfo.h"
#include "libs/hosted/HostedException.h"
#include "libs/hosted/HostedRequest.h"
#include "libs/hostedremoteaccess/CapsClient.h"
#include "tqcore/base/http/HttpClient.h"
#include "tqcore/base/http/HttpHeaders.h"
#include "tqcore/base/plat/MBuf.h"
#include "tqcore/base/plat/String.h"
#include "tqcore/base/plat/Timer.h"

namespace plat {
class IntParameter;
}

namespace hostedremoteaccess {

class CapsRequest;

// Implemented by the user of a caps request. Exactly one of requestDone and
// requestFailed follows each start; the user may delete the request inside
// either. None of the three may throw.
class CapsRequestCallback {
public:
  // The answer of a status acceptStatus took; contentType is null when the
  // answer had none. Both are valid during the call only.
  virtual void requestDone(CapsRequest* request, const plat::MBuf<unsigned char>& body,
                           const char* contentType) = 0;
  // Every failure: the bootstrap information's, the network's, a status
  // acceptStatus refused (its hosted::HostedException, "HTTPBadRequest"...),
  // or a CapsException.
  virtual void requestFailed(CapsRequest* request, const hosted::HostedException& error) = 0;
  virtual bool acceptStatus(CapsRequest* request, int status) = 0;
  virtual ~CapsRequestCallback() {}
};

// Supplies the credentials of authenticated caps requests and hears how
// they ended.
class CapsCredProvider {
public:
  explicit CapsCredProvider(CapsClient* capsClient) : capsClient(capsClient) {}
  virtual ~CapsCredProvider() {}
  // True with the bearer token to send.
  virtual bool getBearerToken(plat::SecureString& token) = 0;
  // True with the user and password of Basic authorisation.
  virtual bool getBasicCredentials(plat::SecureString& user, plat::SecureString& password) = 0;
  // An attempt that carried these credentials ended the request.
  virtual void authenticatedRequestSucceeded(CapsRequest*) {}
  virtual void authenticatedRequestFailed(CapsRequest*, const hosted::HostedException&) {}

  CapsClient* capsClient;  // not owned
};

class CapsRequest : public hosted::HostedBootstrapInfoCallback,
                    public hosted::HostedRequestCallback,
                    public plat::Timer::Callback {
public:
  // Fixed credentials, set through setBearerToken or setBasicCredentials.
  class DummyCapsCredProvider : public CapsCredProvider {
  public:
    explicit DummyCapsCredProvider(CapsClient* capsClient) : CapsCredProvider(capsClient) {}
    // The token, when set.
    bool getBearerToken(plat::SecureString& token) override;
    // Both texts, when both are set.
    bool getBasicCredentials(plat::SecureString& user, plat::SecureString& password) override;

    plat::SecureString token;
    plat::SecureString user;
    plat::SecureString password;
  };

  // A request to service (CapsClient::Service) at the service's base URL
  // followed by path, without credentials. None of the pointers is owned;
  // body is copied and sent as "application/json".
  CapsRequest(CapsClient* capsClient, unsigned service, const char* path,
              CapsRequestCallback* callback, const char* method = "GET",
              const plat::MBuf<unsigned char>& body = plat::MBuf<unsigned char>());
  // The same with the credentials of provider (its caps client is used);
  // when credentialsRequired and the provider has none, nothing is sent and
  // the request fails with "CAPSNoCreds".
  CapsRequest(CapsCredProvider* provider, unsigned service, const char* path,
              CapsRequestCallback* callback, bool credentialsRequired,
              const char* method = "GET",
              const plat::MBuf<unsigned char>& body = plat::MBuf<unsigned char>());
  // Cancels whatever is in flight; no callback follows.
  ~CapsRequest() override;
  CapsRequest(const CapsRequest&) = delete;
  CapsRequest& operator=(const CapsRequest&) = delete;

  // Credentials the request requires, once, on a request made without a
  // provider (fatal assertion "!credPdr" otherwise).
  void setBearerToken(const char* token);
  void setBasicCredentials(const char* user, const char* password);
  // The body is itself a credential (a ticket): like an "Authorization"
  // header it is not carried by a redirect to another origin than the
  // request's or a published service URL's.
  void setBodyIsCredential() { bodyIsCredential_ = true; }

  // Begins: at the node that answered last, else at an address of the
  // bootstrap information. A path the HTTP client refuses throws.
  void start();
  // One attempt at base followed by path.
  void sendTo(const char* base, const char* path);

  // The last answer's header (name ignoring case), or null.
  const char* responseHeader(const char* name) const;
  // The last answer's status, -1 before one arrived.
  int status() const { return status_; }
  const char* currentUrl() const { return currentUrl_.c_str(); }
  // Local time minus the last answer's "Date", in 100-ns ticks.
  int64_t serverClockSkew() const { return serverClockSkew_; }

  void bootstrapInfoReady(const char* url) override;
  void bootstrapInfoFailed(const hosted::HostedException& error) override;
  void requestDone(hosted::HostedRequest* request, const plat::MBuf<unsigned char>& body,
                   const char* contentType) override;
  void requestFailed(hosted::HostedRequest* request, const plat::Exception& error) override;
  // Every status reaches requestDone.
  bool acceptStatus(hosted::HostedRequest*, int) override { return true; }
  bool handleTimeout(plat::Timer* timer) override;

  // "_HostedCapsMaxAttempts": the most nodes one request tries (default 6).
  static plat::IntParameter& maxAttemptsParam();
  // The longest wait for a "Retry-After".
  static const int MaxRetryDelayMs = 60000;

private:
  // Makes and starts the attempt at url; the HTTP client's refusal throws.
  void attempt(const std::string& url);
  // attempt; a refusal finishes the request with it.
  void attemptOrFinish(const std::string& url);
  // Forgets the node and asks the bootstrap information for the next one.
  void moveToNewNode(const hosted::HostedException& error);
  bool followRedirect(const char* location);
  // The one exit: the callback hears the outcome. Touches no field after
  // calling it.
  void finish(bool success, const hosted::HostedException& error);

  CapsClient* capsClient_;
  unsigned serviceIndex_;
  std::string path_;
  std::string method_;
  plat::MBuf<unsigned char> body_;
  CapsRequestCallback* callback_;
  CapsCredProvider* credProvider_ = nullptr;
  DummyCapsCredProvider dummyProvider_;
  bool credentialsRequired_ = false;
  bool bodyIsCredential_ = false;
  hosted::HostedBootstrapInfo bootstrapInfo_;
  std::unique_ptr<hosted::HostedRequest> hostedRequest_;
  std::string baseUrl_;
  std::string currentUrl_;
  plat::Timer retryTimer_;
  plat::Timer noCredsTimer_;
  bool authenticated_ = false;
  int attempts_ = 0;
  int retries_ = 0;
  int redirects_ = 0;
  http::HeaderMap responseHeaders_;
  int status_ = -1;
  http::SharedBody responseBody_;
  int64_t serverClockSkew_ = 0;
};

}  // namespace hostedremoteaccess
