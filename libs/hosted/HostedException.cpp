/*
 * Builds the text and codes of hosted errors. Every constructor goes through init, which sets the
 * type name, the kind, the code and an empty proxy code, and starts the message with the kind's
 * name. The constructors then append a detail: the caller's, the code's standard detail, or the
 * failed HTTP status. The tables map kinds to names, codes to standard details, and HTTP statuses
 * to fixed code names.
 */
#include "libs/hosted/HostedException.h"

#include <cstring>
#include <string>

#include "tqcore/base/http/HttpError.h"
#include "tqcore/base/io/ProxyError.h"
#include "tqcore/base/plat/DString.h"

namespace hosted {

namespace {

// Indexed by HostedException::Kind, so the nine names follow the enum's order, 0 to 8.
const char* const kindNames[] = {"NoError",           "Configuration", "Bootstrap",
                                 "Discovery",         "Connection-Broker", "Rendezvous",
                                 "Data-Relay",        "Peer-to-Peer",  "Application"};

struct CodeDetail {
  const char* code;
  const char* detail;
};

const CodeDetail details[] = {
    {"Network", "Network failure"},
    {"BED", "Invalid BED"},
    {"JSON", "Invalid JSON"},
    {"ConfigPkg", "Invalid Bootstrap package"},
    {"AppData", "Handshake could not be started"},
    {"PeerAppData", "Peer sent invalid handshake"},
};

struct StatusCode {
  int status;
  const char* code;
};

const StatusCode statusCodes[] = {
    {201, "HTTPCreated"},          {202, "HTTPAccepted"},
    {204, "HTTPNoContent"},        {307, "HTTPTemporaryRedirect"},
    {308, "HTTPPermanentRedirect"}, {400, "HTTPBadRequest"},
    {401, "HTTPUnauthorized"},     {402, "HTTPPaymentRequired"},
    {403, "HTTPForbidden"},        {404, "HTTPNotFound"},
    {405, "HTTPMethodNotAllowed"}, {409, "HTTPConflict"},
    {410, "HTTPGone"},             {412, "HTTPPreconditionFailed"},
    {413, "HTTPRequestTooLarge"},  {429, "HTTPTooManyRequests"},
    {500, "HTTPInternalServerError"}, {501, "HTTPNotImplemented"},
    {503, "HTTPServiceUnavailable"},
};

void copyField(char* field, size_t size, const char* text) {
  // At most size - 1 characters are copied so the terminator fits; a 36-character code in the
  // 32-byte field keeps its first 31.
  size_t n = strnlen(text, size - 1);
  memcpy(field, text, n);
  field[n] = 0;
}

}  // namespace

const char* HostedException::kindName(int kind) {
  if (kind < 0 || kind >= int(sizeof(kindNames) / sizeof(kindNames[0]))) return "Unknown";
  return kindNames[kind];
}

const char* HostedException::standardDetail(const char* code) {
  if (!code) return nullptr;
  for (const CodeDetail& d : details)
    if (strcmp(d.code, code) == 0) return d.detail;
  return nullptr;
}

plat::String HostedException::codeForStatus(int status) {
  if (status == -1) return plat::String("Network");
  for (const StatusCode& s : statusCodes)
    if (s.status == status) return plat::String(s.code);
  // For statuses outside the table, 502 gives "HTTP" + "BadGateway". The cut to 31 characters
  // matches the code field, so 416 loses its last letter.
  std::string code = "HTTP";
  for (const char* p = http::httpStatusText(status); *p; ++p)
    if (*p != ' ') code += *p;
  return plat::String(code.substr(0, 31).c_str());
}

void HostedException::init(int kind, const char* code) {
  setTypeName("Hosted");
  kind_ = kind;
  copyField(code_, sizeof(code_), code ? code : "GeneralError");
  proxyCode_[0] = 0;
  appendMessagef("Hosted %s error", kindName(kind));
}

void HostedException::setProxyCode(const char* code) {
  copyField(proxyCode_, sizeof(proxyCode_), code ? code : "");
}

HostedException::HostedException(int kind, const char* code, const char* detail) {
  init(kind, code);
  if (!detail) detail = standardDetail(code_);
  if (detail) appendMessagef(": %s", detail);
}

HostedException::HostedException(int kind, const plat::Exception& cause, const char* detail) {
  const http::HttpError* httpError = dynamic_cast<const http::HttpError*>(&cause);
  // A proxy error is checked first and counts as a network failure, with the proxy's own code kept
  // apart.
  if (const io::ProxyError* proxyError = dynamic_cast<const io::ProxyError*>(&cause)) {
    init(kind, "Network");
    setProxyCode(proxyError->code());
  } else {
    init(kind, httpError ? codeForStatus(httpError->status()).str() : "Network");
  }
  if (!detail) detail = standardDetail(code_);
  if (detail)
    appendMessagef(": %s", detail);
  else
    appendMessagef(": HTTP %s", http::httpStatusText(httpError->status()));
  // Other causes append their own message, since an HTTP error's status already appears.
  if (!httpError) appendMessagef(": %s", cause.str());
}

HostedException::HostedException(int kind, const HostedException& other) : plat::Exception(other) {
  if (other.kind_ == NoError) {
    // Clears the copied message so that init starts it afresh.
    msg_[0] = 0;
    init(kind, nullptr);
    return;
  }
  // The given kind is dropped: the other error's kind, code and message stand.
  kind_ = other.kind_;
  memcpy(code_, other.code_, sizeof(code_));
  memcpy(proxyCode_, other.proxyCode_, sizeof(proxyCode_));
}

}  // namespace hosted
