#include "tqcore/base/http/native/NativeHttpClient.h"

#include <cstring>
#include <string>

#include "tqcore/base/http/HarDocument.h"
#include "tqcore/base/http/ProxySettings.h"
#include "tqcore/base/http/native/NativeHttpRequest.h"
#include "tqcore/base/io/EndpointName.h"
#include "tqcore/base/io/EndpointUri.h"
#include "tqcore/base/io/IpInfo.h"
#include "tqcore/base/io/ProxyFetcherConnector.h"
#include "tqcore/base/io/TcpConnector.h"
#include "tqcore/base/os/PersistentStore.h"
#include "tqcore/base/plat/AssertionFail.h"
#include "tqcore/base/plat/ConfigParameter.h"
#include "tqcore/base/plat/Exception.h"
#include "tqcore/base/plat/FilePtr.h"
#include "tqcore/base/plat/LogSrc.h"
#include "tqcore/base/plat/Time.h"

namespace http {

namespace {

plat::LogSrc& logSrc() {
  static plat::LogSrc src("HttpClient");
  return src;
}
// Binding these at namespace scope makes the log source and the parameter exist from static
// initialisation on, not only from their first use.
plat::LogSrc& registeredSrc = logSrc();
plat::BoolParameter& registeredParam = NativeHttpClient::harDump();

// Any scheme other than "https" gets 80. Both callers only reach this with "http" or "https".
int defaultPort(const char* scheme) {
  return strcmp(scheme, "https") == 0 ? 443 : 80;
}

}  // namespace

const char* const NativeHttpClient::HarFileName = "httpRequests.har";

plat::BoolParameter& NativeHttpClient::harDump() {
  static plat::BoolParameter param("_HttpHarDump", "", false);
  return param;
}

NativeHttpClient::NativeHttpClient(NativeHttpSslFactory* sslFactory)
    : sslFactory_(sslFactory), pool_(this, MaxIdlePerEndpoint, MaxIdleMs),
      created_(plat::timeNow()) {}

NativeHttpClient::~NativeHttpClient() {}

void NativeHttpClient::setAllowedSchemes(const char* list) {
  // Both flags start false, so only the listed schemes end up allowed. A null or empty list allows
  // neither.
  httpAllowed_ = httpsAllowed_ = false;
  std::string items(list ? list : "");
  size_t start = 0;
  for (;;) {
    size_t comma = items.find(',', start);
    // Items are compared exactly, with no trimming or case folding. In "https, http" the second
    // item is " http", which allows nothing.
    std::string item = items.substr(start, comma == std::string::npos ? comma : comma - start);
    if (item == "http")
      httpAllowed_ = true;
    else if (item == "https")
      httpsAllowed_ = true;
    if (comma == std::string::npos)
      break;
    start = comma + 1;
  }
}

HttpRequest* NativeHttpClient::createRequest(const char* method, const char* uri) {
  io::EndpointUri parts;
  parts.parse(uri);
  const char* scheme = parts.scheme.get();
  if (!scheme || (strcmp(scheme, "http") != 0 && strcmp(scheme, "https") != 0))
    throw plat::Exception("unsupported scheme");
  if (!parts.fragment.isNull())
    throw plat::Exception("should not send request with fragment");
  // The scheme is known to be "http" or "https" here, so the other branch is https.
  bool allowed = strcmp(scheme, "http") == 0 ? httpAllowed_ : httpsAllowed_;
  PLAT_ASSERT(allowed);

  // The port is always written, also the scheme's default one.
  plat::String host;
  int port = 0;
  io::parseEndpointName(parts.endpoint.str(), host, &port, defaultPort(scheme));
  plat::String endpoint = io::formatEndpointName(io::unbracketHost(host.str()).str(), port);
  plat::String key = plat::String::format("%s://%s", scheme, endpoint.str());
  plat::String target = io::makeUriPathQuery(parts.path.str(), parts.query.str());
  plat::String fullUri = plat::String::format("%s%s", key.str(), target.str());

  NativeHttpRequest* request =
      new NativeHttpRequest(this, fullUri.str(), endpoint.str(), key.str(), parts.path.str(),
                            parts.query.str(), method);
  // Credentials are set only when the URI has both a user and a password. A user alone adds no
  // header.
  if (!parts.user.isNull() && parts.password.get())
    request->setCredentials(parts.user.str(), parts.password.str());
  return request;
}

io::IoConnector* NativeHttpClient::makeConnector(const char* connectionKey) {
  io::EndpointUri parts;
  parts.parse(connectionKey);
  // The key was built by createRequest, so it parses back into its scheme, host and port.
  const char* scheme = parts.scheme.str();
  bool https = strcmp(scheme, "https") == 0;
  if (strcmp(scheme, "http") != 0 && !https)
    return nullptr;
  if (https && !sslFactory_.get())
    plat::assertionFailed(PLAT_ASSERTION("sslFactory.get()"));
  plat::String host;
  int port = 0;
  io::parseEndpointName(parts.endpoint.str(), host, &port, defaultPort(scheme));
  plat::String bare = io::unbracketHost(host.str());
  io::IoConnector* tcp = makeTcpConnector(bare.str(), port);
  if (!https)
    return tcp;
  // The TLS engine checks the server's certificate against this name; an
  // address is checked against the connection's peer address instead.
  bool numeric = true;
  // fromNumericHost throws for a host name, and that throw is what marks the host as not numeric.
  try {
    io::IpInfo::fromNumericHost(bare.str(), port);
  } catch (const plat::Exception&) {
    numeric = false;
  }
  plat::String endpoint = io::formatEndpointName(bare.str(), port);
  return sslFactory_->makeConnector(tcp, numeric ? nullptr : endpoint.str());
}

io::IoConnector* NativeHttpClient::makeTcpConnector(const char* host, int port) {
  try {
    return makeProxyConnector(proxySettingsSource(), host, port, nullptr);
  } catch (plat::Exception& e) {
    logSrc().error("Unable to read proxy settings: %s", e.str());
    return new io::TcpConnector(host, port);
  }
}

void NativeHttpClient::logRequest(HttpRequest* request) {
  if (!harDump().getValue())
    return;
  // The log is for diagnosis: failing to write it must not fail the request.
  try {
    HarDocument& document = HarDocument::instance();
    // Each client adds one page, stamped with the client's creation time, on its first logged
    // request. Its later requests join that page.
    if (harPage_.isNull())
      harPage_ = document.addPage(created_);
    document.addEntry(harPage_.str(), request);
    // The whole shared document, with every page's entries, is rewritten on each logged request.
    plat::String text = document.toString();
    // The requests' headers and bodies are the user's alone.
    os::PersistentStoreFile::getDefault().write(HarFileName, text.str(), strlen(text.str()),
                                                plat::FilePtr::FlagPrivate);
  } catch (plat::Exception& e) {
    logSrc().error("Unable to write %s: %s", HarFileName, e.str());
  }
}

NativeHttpClient* createPlainHttpClient() {
  // The client is built without a TLS factory, so it has no https connector even if https were
  // allowed.
  NativeHttpClient* client = new NativeHttpClient();
  client->setAllowedSchemes("http");
  return client;
}

}  // namespace http
