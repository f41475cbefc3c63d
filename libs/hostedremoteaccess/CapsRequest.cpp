/*
 * Drives one caps request across nodes. start() takes the recorded node or asks
 * HostedBootstrapInfo, whose bootstrapInfoReady checks and records the address before attempt()
 * sends. Every answer arrives in requestDone or requestFailed. From there it retries on a timer at
 * the same URL, moves to another node through moveToNewNode, follows a redirect, or ends in
 * finish(). hostedRequest_ holds the one attempt in flight. attempts_, retries_ and redirects_
 * bound the three kinds of repetition. finish() is the single exit and reads nothing from the
 * object after the callback runs.
 */
#include "libs/hostedremoteaccess/CapsRequest.h"

#include <climits>
#include <cstring>

#include "libs/hosted/HostedClient.h"
#include "libs/hosted/HostedConfig.h"
#include "libs/hostedremoteaccess/CapsException.h"
#include "libs/hostedremoteaccess/CapsRedirect.h"
#include "libs/hostedremoteaccess/CapsRetry.h"
#include "tqcore/base/http/HttpError.h"
#include "tqcore/base/io/EndpointName.h"
#include "tqcore/base/io/EndpointUri.h"
#include "tqcore/base/io/RedactUrl.h"
#include "tqcore/base/plat/AssertionFail.h"
#include "tqcore/base/plat/ConfigParameter.h"
#include "tqcore/base/plat/LogSrc.h"

namespace hostedremoteaccess {

namespace {

plat::LogSrc vlog("CapsRequest");

// Registered before main, so that the setting is known to the command line.
plat::IntParameter& registeredMaxAttempts = CapsRequest::maxAttemptsParam();

// Compares a HostedException's code string, such as "HTTPServiceUnavailable", which the
// status-to-error mapping below produces.
bool is(const hosted::HostedException& e, const char* code) { return strcmp(e.code(), code) == 0; }

// Failures of the proxy that no other node can mend.
bool isProxyRefusal(const char* proxyCode) {
  // A network failure whose proxy code is one of these ends the request at once. Any other code,
  // for example from a proxy 502, may still move to another node.
  static const char* const codes[] = {"AuthenticationUnsupported", "BadProtocol", "ConnectDenied",
                                      "AuthenticationFailed", "AuthenticationRequired"};
  for (const char* code : codes)
    if (strcmp(proxyCode, code) == 0) return true;
  return false;
}

// A service address must be an https URL with a usable host and port.
void checkServiceUrl(const char* url) {
  // parseEndpointName is called only for its check of the endpoint. The host and port it yields
  // are discarded, with 443 assumed when the URL has no port.
  io::EndpointUri uri;
  uri.parse(url);
  if (strcmp(uri.scheme.str(), "https") != 0)
    throw plat::ExceptionFmt("Illegal service scheme '%s'", uri.scheme.str());
  plat::String host;
  int port = 0;
  io::parseEndpointName(uri.endpoint.str(), host, &port, 443);
}

}  // namespace

// A function-local static, so it is built on first use. The namespace-scope reference above forces
// that before main. Its range is 1 to INT_MAX and its default is 6.
plat::IntParameter& CapsRequest::maxAttemptsParam() {
  static plat::IntParameter param("_HostedCapsMaxAttempts", "", 6, false, nullptr, 1, INT_MAX);
  return param;
}

bool CapsRequest::DummyCapsCredProvider::getBearerToken(plat::SecureString& out) {
  // An empty token counts as none, so getBasicCredentials is tried next.
  if (token.empty()) return false;
  out.assign(token.str());
  return true;
}

bool CapsRequest::DummyCapsCredProvider::getBasicCredentials(plat::SecureString& outUser,
                                                             plat::SecureString& outPassword) {
  // Both user and password must be set. Either one alone gives no Basic credentials.
  if (user.empty() || password.empty()) return false;
  outUser.assign(user.str());
  outPassword.assign(password.str());
  return true;
}

// A null path becomes "" and a null method becomes "GET". The bootstrap information is keyed by
// the service, so each service gets its own addresses, and its callbacks come back to this
// request.
CapsRequest::CapsRequest(CapsClient* capsClient, unsigned service, const char* path,
                         CapsRequestCallback* callback, const char* method,
                         const plat::MBuf<unsigned char>& body)
    : capsClient_(capsClient),
      serviceIndex_(service),
      path_(path ? path : ""),
      method_(method ? method : "GET"),
      body_(body),
      callback_(callback),
      dummyProvider_(capsClient),
      bootstrapInfo_(capsClient->hostedConfig(), &capsClient->hostedClient()->bootstrapClient(), this,
                     CapsClient::serviceKey(service)),
      retryTimer_(this),
      noCredsTimer_(this) {}

CapsRequest::CapsRequest(CapsCredProvider* provider, unsigned service, const char* path,
                         CapsRequestCallback* callback, bool credentialsRequired,
                         const char* method, const plat::MBuf<unsigned char>& body)
    : CapsRequest(provider->capsClient, service, path, callback, method, body) {
  // Set after delegation, because the delegated constructor leaves credProvider_ null.
  credProvider_ = provider;
  credentialsRequired_ = credentialsRequired;
}

CapsRequest::~CapsRequest() {}

void CapsRequest::setBearerToken(const char* token) {
  // Both setters and the provider constructor fill the same slot, so a second setting is fatal
  // rather than silently replacing the first.
  if (credProvider_) plat::assertionFailed(PLAT_ASSERTION("!credPdr"));
  dummyProvider_.token.assign(token);
  credProvider_ = &dummyProvider_;
  // Required, so an empty value fails rather than sending nothing. setBearerToken("") makes
  // getBearerToken return false and getBasicCredentials return false, which ends the request in
  // "CAPSNoCreds".
  credentialsRequired_ = true;
}

void CapsRequest::setBasicCredentials(const char* user, const char* password) {
  if (credProvider_) plat::assertionFailed(PLAT_ASSERTION("!credPdr"));
  dummyProvider_.user.assign(user);
  dummyProvider_.password.assign(password);
  credProvider_ = &dummyProvider_;
  credentialsRequired_ = true;
}

void CapsRequest::start() {
  const char* recorded = capsClient_->recordedUrl(serviceIndex_);
  baseUrl_ = recorded ? recorded : "";
  // The first node counts as attempt 1. With the setting at 2, exactly one move to another node is
  // allowed.
  attempts_ = 1;
  if (recorded) {
    // A recorded URL is used directly, and a throw from attempt here reaches start()'s caller.
    // With no recorded URL, the bootstrap information is fetched with no error and no delay.
    bootstrapInfo_.markUsed(recorded);
    attempt(baseUrl_ + path_);
  } else {
    bootstrapInfo_.fetch(nullptr, 0);
  }
}

void CapsRequest::sendTo(const char* base, const char* path) {
  // A null base or path counts as empty. baseUrl_ and the counters are left as they are.
  attempt(std::string(base ? base : "") + (path ? path : ""));
}

const char* CapsRequest::responseHeader(const char* name) const {
  auto found = responseHeaders_.find(name ? name : "");
  return found == responseHeaders_.end() ? nullptr : found->second.c_str();
}

void CapsRequest::attempt(const std::string& url) {
  // The previous attempt is destroyed before the next is built, so at most one HostedRequest
  // exists at a time.
  hostedRequest_.reset();
  hostedRequest_.reset(new hosted::HostedRequest(
      capsClient_->hostedClient(), url.c_str(), this,
      hosted::HostedCredentials(*capsClient_->hostedConfig()), false, method_.c_str(), body_,
      "application/json"));
  // Recorded before sending. The retry timer repeats exactly this URL, and a redirect is judged
  // relative to it.
  currentUrl_ = url;
  if (credProvider_) {
    // Credentials are only ever put on an https attempt. Anything else is a fatal assertion.
    if (!hostedRequest_->isSecure()) plat::assertionFailed(PLAT_ASSERTION("request->isSecure()"));
    // Provisionally true, and cleared below when the provider has nothing. finish() and redirects
    // rely on it meaning that this attempt really carries credentials.
    authenticated_ = true;
    plat::SecureString token, user, password;
    if (credProvider_->getBearerToken(token)) {
      plat::SecureString header;
      // The buffer holds the 7 characters of "Bearer " plus the token plus the terminator. Token
      // "tok-1" gives 7 + 5 + 1 = 13 bytes.
      header.adopt(new char[strlen(token.str()) + 8]);
      strcpy(header.get(), "Bearer ");
      strcat(header.get(), token.str());
      hostedRequest_->setHeader("Authorization", header.str());
    } else if (credProvider_->getBasicCredentials(user, password)) {
      hostedRequest_->setCredentials(user.str(), password.str());
    } else {
      authenticated_ = false;
      if (credentialsRequired_) {
        // Nothing is sent. The failure is reported through a zero-delay timer, so the callback
        // runs from the event loop after start() has returned, not inside it.
        hostedRequest_.reset();
        noCredsTimer_.start(0);
        return;
      }
    }
  }
  hostedRequest_->start();
}

void CapsRequest::attemptOrFinish(const std::string& url) {
  try {
    attempt(url);
  } catch (const plat::Exception& e) {
    hostedRequest_.reset();
    // The HTTP client's refusal of the URL becomes an Application "GeneralError" failure instead
    // of escaping to the event loop.
    finish(false, hosted::HostedException(hosted::HostedException::Application, "GeneralError", e.str()));
  }
}

void CapsRequest::bootstrapInfoReady(const char* value) {
  std::string url(value);
  try {
    checkServiceUrl(url.c_str());
  } catch (const plat::Exception& e) {
    // Not a usable address: the next one at once, without counting this.
    hosted::HostedException error(hosted::HostedException::Bootstrap, "GeneralError", e.str());
    // An unusable address is skipped immediately, with no delay and no attempt counted. The error
    // is passed along so the bootstrap information can report it if no address is left.
    bootstrapInfo_.fetch(&error, 0);
    return;
  }
  baseUrl_ = url;
  // Recorded only after the check, so the next request's start() begins here. An address that
  // fails the check is never recorded.
  capsClient_->recordNewUrl(serviceIndex_, url.c_str(), bootstrapInfo_.maxBackoffSecs(),
                            bootstrapInfo_.parameters());
  attemptOrFinish(baseUrl_ + path_);
}

void CapsRequest::bootstrapInfoFailed(const hosted::HostedException& error) {
  hosted::HostedException failure(error);
  finish(false, failure);
}

void CapsRequest::moveToNewNode(const hosted::HostedException& error) {
  // retries_ is not reset here, so the two "Retry-After" waits are shared by all nodes of one
  // request. redirects_ is reset, so each node gets its own five.
  vlog.debug("Retrying request for %s with a new node, request failed: %s", path_.c_str(), error.str());
  attempts_++;
  redirects_ = 0;
  // Forgotten so that no later request starts at the failing node. The next address is fetched
  // with a delay argument of 100, unlike the 0 used for an unusable address.
  capsClient_->forgetUrl(serviceIndex_);
  bootstrapInfo_.fetch(&error, 100);
}

void CapsRequest::requestDone(hosted::HostedRequest* request, const plat::MBuf<unsigned char>&,
                              const char*) {
  http::HttpRequest& http = request->httpRequest();
  int status = http.getStatus();
  // The status becomes an error code, for example 503 becomes "HTTPServiceUnavailable". This
  // happens even for 200; whether that counts as failure is left to acceptStatus in finish().
  hosted::HostedException error(hosted::HostedException::Application, http::HttpError(status), nullptr);
  // Deleted when this answer has been dealt with.
  std::unique_ptr<hosted::HostedRequest> finished(std::move(hostedRequest_));
  const http::HeaderMap& headers = http.getResponseHeaders();
  auto header = [&headers](const char* name) -> const char* {
    auto found = headers.find(name);
    return found == headers.end() ? nullptr : found->second.c_str();
  };
  serverClockSkew_ = clockSkew(header("Date"));

  if ((is(error, "HTTPTooManyRequests") || is(error, "HTTPServiceUnavailable")) && retries_ < 2) {
    // A negative wait means the header is missing or unusable ("-5", "soon"). Then 429 falls
    // through to the user, and 503 tries another node. "Retry-After: 120" asks for 120000 ms and
    // is cut to 60000.
    int wait = retryAfterMs(header("Retry-After"), serverClockSkew_);
    if (wait >= 0) {
      int delay = wait < MaxRetryDelayMs ? wait : MaxRetryDelayMs;
      vlog.debug("Retrying request for %s in %dms", path_.c_str(), delay);
      retries_++;
      retryTimer_.start(delay);
      return;
    }
  }
  // This is also reached by a 503 whose waits are used up or whose "Retry-After" was unusable.
  // With the setting at 2, the first node fails at attempts_ 1 and moves on; the second fails at 2
  // and is reported.
  if ((is(error, "HTTPInternalServerError") || is(error, "HTTPServiceUnavailable")) &&
      attempts_ < maxAttemptsParam().getInt()) {
    moveToNewNode(error);
    return;
  }

  // Here success only means an answer arrived. A 400 or a third 429 still passes through
  // acceptStatus, which the test user refuses, so it ends in requestFailed with its HTTP code.
  bool success = true;
  // Only 307 and 308 are followed. Other redirect statuses reach acceptStatus like any answer. A
  // refused redirect skips acceptStatus.
  if (is(error, "HTTPTemporaryRedirect") || is(error, "HTTPPermanentRedirect")) {
    if (followRedirect(header("Location"))) return;
    error = CapsException("CAPSBadRedirect");
    success = false;
  }
  if (is(error, "HTTPPaymentRequired")) {
    error = CapsException("CAPSObsolete");
    success = false;
  }
  // Stored on failure too, so status() and responseHeader() describe the last answer whichever
  // callback follows.
  responseBody_ = http.getResponseBody();
  responseHeaders_ = headers;
  status_ = status;
  finish(success, error);
}

void CapsRequest::requestFailed(hosted::HostedRequest*, const plat::Exception& cause) {
  hosted::HostedException error(hosted::HostedException::Application, cause, nullptr);
  std::unique_ptr<hosted::HostedRequest> finished(std::move(hostedRequest_));
  // Only plain network failures move on. A proxy refusal, or running out of attempts, reports the
  // failure.
  if (!isProxyRefusal(error.proxyErrorCode()) && is(error, "Network") &&
      attempts_ < maxAttemptsParam().getInt()) {
    moveToNewNode(error);
    return;
  }
  finish(false, error);
}

bool CapsRequest::handleTimeout(plat::Timer* timer) {
  if (timer == &retryTimer_) {
    // The wait asked for by "Retry-After" is over, so the same URL, possibly a redirect target, is
    // asked again. A refusal to build it ends the request.
    attemptOrFinish(currentUrl_);
  } else if (timer == &noCredsTimer_) {
    finish(false, CapsException("CAPSNoCreds"));
  }
  return false;
}

bool CapsRequest::followRedirect(const char* location) {
  if (!location) {
    vlog.error("Redirect missing Location header");
    return false;
  }
  // At most five redirects per node, since moveToNewNode resets the count.
  if (redirects_ >= 5) {
    vlog.error("Too many redirects");
    return false;
  }
  // Credentials count as carried only if this attempt really sent them (authenticated_), or if the
  // body itself is one. A provider that supplied nothing does not restrict redirects.
  RedirectRequest request = {baseUrl_.c_str(), currentUrl_.c_str(),
                             (credProvider_ && authenticated_) || bodyIsCredential_,
                             &capsClient_->publishedParameters()};
  std::string target, refusal;
  if (!redirectTarget(location, request, target, refusal)) {
    // The refusal text already names the target in redacted form, so it is logged as it is.
    vlog.error("%s", refusal.c_str());
    return false;
  }
  vlog.debug("Following redirect to %s", io::redactUrl(location).c_str());
  redirects_++;
  try {
    // A target the HTTP client refuses is logged and reported as a bad redirect by requestDone.
    attempt(target);
  } catch (const plat::Exception& e) {
    hostedRequest_.reset();
    vlog.error("Redirect error: %s", e.str());
    return false;
  }
  return true;
}

void CapsRequest::finish(bool success, const hosted::HostedException& error) {
  // The provider hears the outcome only when credentials went out on the final attempt. A request
  // that failed for lack of credentials is not reported to it.
  if (authenticated_ && credProvider_) {
    if (success)
      credProvider_->authenticatedRequestSucceeded(this);
    else
      credProvider_->authenticatedRequestFailed(this, error);
  }
  // The callback may delete this request. The callback pointer, the shared body and the content
  // type are copied into locals first, so the arguments stay valid and no member is read
  // afterwards.
  CapsRequestCallback* callback = callback_;
  if (success && callback->acceptStatus(this, status_)) {
    http::SharedBody body = responseBody_;
    auto type = responseHeaders_.find("Content-Type");
    std::string contentType = type == responseHeaders_.end() ? "" : type->second;
    bool hasType = type != responseHeaders_.end();
    plat::MBuf<unsigned char> empty;
    // With no body an empty buffer is passed. With no "Content-Type" header a null type is passed.
    callback->requestDone(this, body ? *body : empty, hasType ? contentType.c_str() : nullptr);
    return;
  }
  callback->requestFailed(this, error);
}

}  // namespace hostedremoteaccess
