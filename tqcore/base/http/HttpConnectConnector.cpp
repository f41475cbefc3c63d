#include "tqcore/base/http/HttpConnectConnector.h"

#include <cstring>
#include <ctime>

#include "tqcore/base/http/HeaderTokenizer.h"
#include "tqcore/base/http/HttpError.h"
#include "tqcore/base/http/HttpHeaderParser.h"
#include "tqcore/base/http/HttpMessages.h"
#include "tqcore/base/http/RequestHead.h"
#include "tqcore/base/http/UserAgent.h"
#include "tqcore/base/io/EndpointName.h"
#include "tqcore/base/io/ProxyFetcherConnector.h"
#include "tqcore/base/loc/FormatArgs.h"
#include "tqcore/base/loc/Localize.h"
#include "tqcore/base/plat/Base64.h"
#include "tqcore/base/plat/DString.h"
#include "tqcore/base/plat/StrUtil.h"
#include "tqcore/base/plat/Time.h"
#include "tqcore/base/rdr/InStream.h"
#include "tqcore/base/rdr/OutStream.h"

namespace http {

namespace {

// A proxy error whose message also names the scheme the proxy offered.
class OfferedSchemeError : public io::ProxyError {
public:
  OfferedSchemeError(const char* code, const char* proxyName, const char* offered)
      : io::ProxyError(code, proxyName) {
    appendMessagef(" [Proxy-Authenticate:%s]", offered);
  }
};

io::ProxyTcpConnector* makeConnector(const char* targetHost, int targetPort,
                                     const char* proxyName, io::ProxyPasswdPrompt* prompt) {
  return new HttpConnectConnector(targetHost, targetPort, proxyName, nullptr, prompt);
}

}  // namespace

void registerHttpConnectConnector() {
  io::ProxyFetcherConnector::setHttpConnectFactory(makeConnector);
}

HttpConnectConnector::HttpConnectConnector(const char* targetHost, int targetPort,
                                           const char* proxyName, io::Io* io,
                                           io::ProxyPasswdPrompt* prompt)
    : io::ProxyTcpConnector(targetHost, targetPort, proxyName, io, prompt) {
  registerMessages();
  method_ = plat::String::format("Direct TCP via HTTP CONNECT proxy %s", proxyName_.str());
  loc::FormatArgs args;
  args.addText(proxyName_.str());
  localizedMethod_ = loc::formatArgs(LOC_TR_RAW("http_httpconnect_connection_type"), args);
}

HttpConnectConnector::~HttpConnectConnector() {
  if (passwdPrompt_)
    passwdPrompt_->withdraw(this);
  passwdPrompt_ = nullptr;
  parser_.reset();
  authorization_.assign(nullptr);
}

void HttpConnectConnector::resetHandshake() {
  struct tm tm;
  plat::timeToTmUtc(tm, plat::timeNow());
  plat::DString date;
  plat::formatTime(date, "%a, %d %b %Y %H:%M:%S GMT", tm);
  plat::String agent = userAgent();
  // "host:port", an IPv6 address in brackets as the authority form needs.
  plat::String target = io::formatEndpointName(targetHost_.str(), targetPort_);
  // Nothing is written when a text handed in would break the request apart.
  checkRequestTarget(target.str());
  checkHeaderValue(agent.str());
  plat::String request = plat::String::format(
      "CONNECT %s HTTP/1.1\r\nHost: %s\r\nDate: %s\r\nProxy-Connection: keep-alive\r\n"
      "User-Agent: %s\r\nContent-Length: 0\r\n",
      target.str(), target.str(), date.str(), agent.str());
  out_->writeBytes(request.str(), int(request.length()));
  if (!authorization_.empty())
    out_->writeBytes(authorization_.str(), int(strlen(authorization_.str())));
  out_->writeBytes("\r\n", 2);
  out_->flush();
  authorization_.assign(nullptr);
  setState([this] { return newResponse(); });
}

bool HttpConnectConnector::newResponse() {
  parser_.reset(new HttpResponseHeaderParser(in_));
  setState([this] { return readStatus(); });
  return true;
}

bool HttpConnectConnector::readStatus() {
  parser_->readHeaders();
  int status = parser_->status();
  bodyStarted_ = false;
  if (status == 407) {
    authRequested_ = true;
    setState([this] { return authenticate(); });
  } else if (status >= 200 && status <= 299) {
    authRequested_ = false;
    setState([this] { return finish(); });
  } else {
    throw HttpError(status);
  }
  return true;
}

// Skips the answer's body, then sends CONNECT again after a 407 or hands
// the tunnel over.
bool HttpConnectConnector::finish() {
  if (!bodyStarted_) {
    bodyStarted_ = true;
    long length = 0;
    if (const char* value = parser_->getHeader("Content-Length")) {
      length = parseContentLength(value, MaxBodyLength);
      if (length < 0)
        throw plat::ExceptionFmt("Bad Content-Length header (%s)", value);
    }
    bodySkipper_.reset();
    bodySkipper_.init(in_, int(length));
  }
  bodySkipper_.skip(true);
  bodySkipper_.reset();
  if (authRequested_) {
    resetHandshake();
    return true;
  }
  in_->setCheckpoint();
  proxyConnected();
  return false;
}

bool HttpConnectConnector::authenticate() {
  if (credentialsSent_)
    throw io::ProxyError(io::ProxyError::AuthenticationFailed, proxyName_.str());
  bool stored = !user_.empty() && !password_.empty();
  if (!passwdPrompt_ && !stored)
    throw io::ProxyError(io::ProxyError::AuthenticationRequired, proxyName_.str());
  const char* offered = parser_->getHeader("Proxy-Authenticate");
  if (!offered)
    throw io::ProxyError(io::ProxyError::BadProtocol, proxyName_.str());
  if (!plat::strCaseStr(offered, "basic"))
    throw OfferedSchemeError(io::ProxyError::AuthenticationUnsupported, proxyName_.str(),
                             offered);

  setState([this] { return finish(); });
  if (HeaderTokenizer::hasToken(parser_->getHeader("Connection"), "close")) {
    parser_.reset();
    dropConnection();
    setState(nullptr);
  } else {
    io_->setHandler(this, false);
  }

  if (stored) {
    setCredentials(user_.str(), password_.str());
    return io_ != nullptr;
  }
  handshakeTimer_.cancel();
  passwdPrompt_->askCredentials(proxyName_.str(), this);
  return false;
}

void HttpConnectConnector::setCredentials(const char* user, const char* password) {
  size_t userLen = strlen(user), passwordLen = strlen(password);
  plat::SecureString joined;
  joined.adopt(new char[userLen + passwordLen + 2]);
  memcpy(joined.get(), user, userLen);
  joined.get()[userLen] = ':';
  memcpy(joined.get() + userLen + 1, password, passwordLen + 1);
  plat::SecureString encoded;
  encoded.adopt(plat::base64Encode(reinterpret_cast<const unsigned char*>(joined.str()),
                                   int(userLen + passwordLen + 1))
                    .release());
  joined.assign(nullptr);
  static const char prefix[] = "Proxy-Authorization: Basic ";
  size_t encodedLen = strlen(encoded.str());
  char* line = new char[sizeof prefix + encodedLen + 2];
  memcpy(line, prefix, sizeof prefix - 1);
  memcpy(line + sizeof prefix - 1, encoded.str(), encodedLen);
  memcpy(line + sizeof prefix - 1 + encodedLen, "\r\n", 3);
  authorization_.adopt(line);

  credentialsSent_ = true;
  passwdPrompt_ = nullptr;
  if (io_) {
    io_->setHandler(this, true);
    io_->markReadable();
  } else {
    reconnect();
  }
  handshakeTimer_.start(HandshakeTimeoutMs);
}

bool HttpConnectConnector::processHandshake() {
  try {
    return io::ProxyTcpConnector::processHandshake();
  } catch (HttpParseException& e) {
    throw io::ProxyError(io::ProxyError::BadProtocol, proxyName_.str(), e.str());
  } catch (HttpError& e) {
    int status = e.status();
    const char* code = io::ProxyError::BadProtocol;
    if ((status == 403 || status == 407) && credentialsSent_)
      throw io::ProxyError(io::ProxyError::AuthenticationFailed, proxyName_.str());
    if (status == 403)
      code = io::ProxyError::ConnectDenied;
    else if (status == 404 || status == 502 || status == 503 || status == 504)
      code = io::ProxyError::ConnectFailed;
    else if (status == 407)
      code = io::ProxyError::AuthenticationUnsupported;
    throw io::ProxyError(code, proxyName_.str(), e.str());
  }
}

}  // namespace http
