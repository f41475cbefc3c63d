/*
 * Builds the exception for a failed proxy connection. A code string from a fixed set names the
 * kind of failure, the message is composed once at construction, and an optional cause is copied
 * as its concrete exception type. localizedMessage later inspects that cause by dynamic_cast to
 * choose the text shown to the user, so keeping the cause's kind while copying is what makes the
 * specific texts reachable.
 */
#include "tqcore/base/io/ProxyError.h"

#include <cstring>

#include "tqcore/base/io/IoTranslations.h"
#include "tqcore/base/io/IpInfo.h"
#include "tqcore/base/io/TcpConnector.h"
#include "tqcore/base/loc/FormatArgs.h"
#include "tqcore/base/loc/Localize.h"

namespace io {

const char* const ProxyError::BadConnection = "BadConnection";
const char* const ProxyError::ConnectionError = "ConnectionError";
const char* const ProxyError::BadProtocol = "BadProtocol";
const char* const ProxyError::AuthenticationUnsupported = "AuthenticationUnsupported";
const char* const ProxyError::AuthenticationRequired = "AuthenticationRequired";
const char* const ProxyError::AuthenticationFailed = "AuthenticationFailed";
const char* const ProxyError::ConnectFailed = "ConnectFailed";
const char* const ProxyError::ConnectDenied = "ConnectDenied";

namespace {

// Compares text, so a code equal to one of the constants counts as known even if it comes from a
// different pointer.
bool knownCode(const char* code) {
  for (const char* c :
       {ProxyError::BadConnection, ProxyError::ConnectionError, ProxyError::BadProtocol,
        ProxyError::AuthenticationUnsupported, ProxyError::AuthenticationRequired,
        ProxyError::AuthenticationFailed, ProxyError::ConnectFailed, ProxyError::ConnectDenied})
    if (strcmp(c, code) == 0)
      return true;
  return false;
}

// A copy that keeps the kinds the user text looks at.
plat::Exception* copyCause(const plat::Exception& e) {
  // The first cast that fits picks the copy's type; any other exception becomes a plain
  // plat::Exception, so localizedMessage can only fall back to its text.
  if (auto* p = dynamic_cast<const rdr::EndOfStream*>(&e))
    return new rdr::EndOfStream(*p);
  if (auto* p = dynamic_cast<const GetAddrInfoException*>(&e))
    return new GetAddrInfoException(*p);
  if (auto* p = dynamic_cast<const plat::SystemException*>(&e))
    return new plat::SystemException(*p);
  if (auto* p = dynamic_cast<const ProxyError*>(&e))
    return new ProxyError(*p);
  return new plat::Exception(e);
}

}  // namespace

ProxyError::ProxyError(const char* code, const char* proxyName, const char* detail,
                       const plat::Exception* cause)
    : proxyName_(proxyName) {
  // A null code becomes "", and a code longer than code_ is cut to fit.
  snprintf(code_, sizeof code_, "%s", code ? code : "");
  // Example: no detail with code "ConnectDenied" gives "Proxy error via p: ConnectDenied
  // (ConnectDenied)"; an unknown code "x" gives "invalid (x)".
  const char* shown = detail ? detail : knownCode(code_) ? code_ : "invalid";
  appendMessagef("Proxy error via %s: %s (%s)", proxyName_.str(), shown, code_);
  setTypeName("ProxyError");
  if (cause)
    cause_.reset(copyCause(*cause));
}

ProxyError::ProxyError(const ProxyError& other)
    : plat::Exception(other), proxyName_(other.proxyName_), cause_(other.cause_) {
  // code_ is an array, so it is copied byte for byte rather than in the initializer list.
  memcpy(code_, other.code_, sizeof code_);
}

bool ProxyError::hasCode(const char* code) const {
  return strcmp(code_, code) == 0;
}

plat::String ProxyError::localizedMessage(const char* defaultText) const {
  // Translations are registered before the LOC_TR lookups below.
  registerTranslations(0);
  plat::String detail;
  const plat::Exception* c = cause_.get();
  const plat::SystemException* sys = dynamic_cast<const plat::SystemException*>(c);
  const char* connectText = sys ? tcpConnectErrorText(sys->errorNumber()) : nullptr;
  // First match wins: end of stream; a connect error text for BadConnection when
  // tcpConnectErrorText knows the system error number; a name-lookup text; the caller's default;
  // the cause's text; finally this exception's own message.
  if (c && dynamic_cast<const rdr::EndOfStream*>(c))
    detail.assign(LOC_TR("io_error_proxy_disconnected"));
  else if (hasCode(BadConnection) && connectText)
    detail.assign(connectText);
  else if (auto* gai = dynamic_cast<const GetAddrInfoException*>(c))
    detail.assign(getAddrInfoErrorText(*gai));
  else if (defaultText)
    detail.assign(defaultText);
  else if (c)
    detail.assign(c->str());
  else
    detail.assign(str());
  // Fills the general proxy template with the proxy name and the chosen detail.
  loc::FormatArgs args;
  args.addText(proxyName_.str()).addText(detail.str());
  return loc::formatArgs(LOC_TR_RAW("io_error_proxy_general"), args);
}

}  // namespace io
