/*
 * Sends requests to the hosted services over a HostedClient's HTTP client and hands each outcome
 * to a HostedRequestCallback. The constructor builds the request with its timeout, authorization
 * and identifying headers. start dumps the request when the dump setting asks for it, then starts
 * it with this object as the HTTP callback. requestDone dumps the response and lets the callback
 * either accept its status or have it turned into an http::HttpError. Dumped bodies go through the
 * format callbacks, which decode BED or JSON and redact secret members and addresses before
 * anything is logged.
 */
#include "libs/hosted/HostedRequest.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <string>

#include "libs/hosted/BedReader.h"
#include "libs/hosted/BedText.h"
#include "libs/hosted/BedValue.h"
#include "libs/hosted/BedWriter.h"
#include "libs/hosted/HostedClient.h"
#include "libs/hosted/HostedConfig.h"
#include "tqcore/base/crypto/RandomUuid.h"
#include "tqcore/base/http/HttpError.h"
#include "tqcore/base/http/LoggedHeader.h"
#include "tqcore/base/http/native/NativeHttpClient.h"
#include "tqcore/base/io/LoggedValue.h"
#include "tqcore/base/io/RedactUrl.h"
#include "tqcore/base/io/SecretName.h"
#include "tqcore/base/plat/AssertionFail.h"
#include "tqcore/base/plat/Base64.h"
#include "tqcore/base/plat/ConfigParameter.h"
#include "tqcore/base/plat/LogSrc.h"
#include "tqcore/base/plat/StrUtil.h"
#include "tqcore/base/plat/Time.h"
#include "tqcore/base/rdr/JsonValue.h"

namespace hosted {

namespace {

plat::LogSrc vlog("HostedRequest");

// Registered before main, so that the settings are known to the command line.
plat::IntParameter& registeredTimeout = HostedRequest::timeoutParam();
plat::IntParameter& registeredDump = HostedRequest::dumpParam();

// value, the value of the member named name ("" for an array's element
// and the root), with its secret members and addresses redacted in
// place; a string that holds an address is answered with its redacted copy.
// A secret member (isSecretMember) is io::RedactedMarker whatever it holds;
// a text is written as io::loggedValue writes a value of its name, with
// addresses of every shape (absolute or not, "u:pw@proxy:3128", a path with
// a query) redacted, since answers may hand out addresses that carry
// tickets, sign-in states or passwords.
plat::JsonPtr redactJson(const plat::JsonPtr& value, const char* name) {
  // Objects and arrays are changed in place and returned as they are; a string that needs
  // redacting comes back as a new value.
  if (plat::JsonObject* object = dynamic_cast<plat::JsonObject*>(value.get())) {
    for (plat::JsonObject::Property& p : object->properties) {
      // Checked before descending, so a secret member that holds an object or an array is replaced
      // whole.
      if (isSecretMember(p.name.str(), true)) {
        p.value.reset(new plat::JsonString(io::RedactedMarker));
      } else {
        plat::JsonPtr redacted = redactJson(p.value, p.name.str());
        if (redacted.get() != p.value.get()) p.value = redacted;
      }
    }
  } else if (plat::JsonArray* array = dynamic_cast<plat::JsonArray*>(value.get())) {
    for (plat::JsonPtr& element : array->elements) {
      plat::JsonPtr redacted = redactJson(element, "");
      if (redacted.get() != element.get()) element = redacted;
    }
  } else if (plat::JsonString* text = dynamic_cast<plat::JsonString*>(value.get())) {
    std::string redacted = io::loggedValue(name, text->str());
    if (redacted != text->str()) return plat::JsonPtr(new plat::JsonString(redacted.c_str()));
  }
  return value;
}

// Declared ahead because redactBed and redactNestedDocument call each other.
BedPtr redactBed(const BedPtr& value, const char* key);

// A nested document ("any/application-data") redacted and encoded again;
// one that does not decode is kept (its text shows only the failure).
BedPtr redactNestedDocument(const BedPtr& value) {
  const plat::MBuf<unsigned char>& bytes = value->asOpaque().bytes();
  BedPtr root;
  try {
    BedReader reader(bytes.data(), bytes.length());
    root = reader.read(bedContentType, true);
  } catch (const plat::Exception&) {
    return value;
  }
  BedPtr redacted = redactBed(root, nullptr);
  // A pointer comparison: redactBed returns its input when nothing changed, so an unchanged
  // document is not encoded again.
  if (redacted == root) return value;
  return BedPtr(new BedOpaque(encodeBed(*redacted)));
}

// value, the value of key (null for a sequence's item and the root),
// itself when nothing in it is secret, else a redacted copy.
BedPtr redactBed(const BedPtr& value, const char* key) {
  if (!value) return value;
  if (BedMap* map = dynamic_cast<BedMap*>(value.get())) {
    // Copy-on-write: the map itself is never changed, and a copy is made at the first changed
    // entry.
    std::shared_ptr<BedMap> copy;
    for (const BedMap::Entry& entry : *map) {
      BedPtr replaced = isSecretMember(entry.key.str(), false)
                            ? BedPtr(new BedString(io::RedactedMarker))
                            : redactBed(entry.value, entry.key.str());
      if (replaced != entry.value && !copy) {
        copy.reset(new BedMap());
        // The copy starts with every entry as it was, and this entry and each later one then
        // overwrite it by key. With {a: "x", password: "p"}, the copy is made at password, and
        // only password's value becomes the marker.
        for (const BedMap::Entry& e : *map) copy->append(e.key.str(), e.value);
      }
      if (copy) copy->set(entry.key.str(), replaced);
    }
    return copy ? BedPtr(copy) : value;
  }
  if (BedSeq* seq = dynamic_cast<BedSeq*>(value.get())) {
    std::shared_ptr<BedSeq> copy;
    for (size_t i = 0; i < seq->size(); ++i) {
      BedPtr replaced = redactBed(seq->items()[i], nullptr);
      if (replaced != seq->items()[i] && !copy) {
        copy.reset(new BedSeq());
        // Items before i were unchanged and are copied; this item and each later one are appended
        // after them.
        for (size_t j = 0; j < i; ++j) copy->append(seq->items()[j]);
      }
      if (copy) copy->append(replaced);
    }
    return copy ? BedPtr(copy) : value;
  }
  // Opaque bytes under this key hold a nested BED document, which is decoded and redacted on its
  // own.
  if (key && strcmp(key, "any/application-data") == 0 && dynamic_cast<BedOpaque*>(value.get()))
    return redactNestedDocument(value);
  if (BedString* text = dynamic_cast<BedString*>(value.get())) {
    // A null key (a sequence item or the root) is passed as an empty name.
    std::string redacted = io::loggedValue(key ? key : "", text->str());
    if (redacted != text->str()) return BedPtr(new BedString(redacted.c_str()));
  }
  return value;
}

}  // namespace

bool isSecretMember(const char* name, bool json) {
  if (!name) return false;
  // In JSON, a member named "value" counts as secret; BED relies on the shared list of secret
  // names alone.
  if (json && strcmp(name, "value") == 0) return true;
  return io::isSecretName(name);
}

plat::String BedFormatCallback::format(const char* contentType,
                                       const plat::MBuf<unsigned char>& body) {
  // Parses the body as BED of the given type and renders the redacted tree as text. A body that
  // does not decode gives a placeholder text carrying the error instead of throwing, so a dump
  // never fails a request.
  try {
    BedReader reader(body.data(), body.length());
    BedPtr root = reader.read(contentType, true);
    return plat::String(BedText(*redactBed(root, nullptr)).str());
  } catch (const plat::Exception& e) {
    return plat::String::format("<not BED-encoded data: %s>", e.str());
  }
}

BedFormatCallback& BedFormatCallback::instance() {
  static BedFormatCallback callback;
  return callback;
}

plat::String JsonFormatCallback::format(const char* contentType,
                                        const plat::MBuf<unsigned char>& body) {
  // A null content type is read as JSON; any type without "json" goes to the BED formatter.
  if (contentType && !strstr(contentType, "json"))
    return BedFormatCallback::instance().format(contentType, body);
  try {
    plat::JsonReader reader(body.data(), body.length());
    plat::JsonPtr root = plat::JsonValue::parse(reader, contentType);
    // The parsed tree is local to this call, so it is redacted in place.
    return redactJson(root, "")->toString();
  } catch (const plat::Exception& e) {
    return plat::String::format("<not JSON-encoded data: %s>", e.str());
  }
}

HostedCredentials::HostedCredentials(const HostedConfig& config)
    : user(config.user()),
      password(config.password()),
      bearerToken(config.bearerToken()),
      operationId(config.operationId()) {}

const char* const HostedRequest::BedContentType = "application/vnd.tessaly.bed";

plat::IntParameter& HostedRequest::timeoutParam() {
  // A function-local static, so registration before main finds the parameter already built,
  // whatever the order of static initialisation. It defaults to 15 seconds, with a range of 0 to
  // INT_MAX.
  static plat::IntParameter param("HostedRequestTimeout",
                                  "The timeout for requests to the hosted services (in seconds).",
                                  15, false, nullptr, 0, INT_MAX);
  return param;
}

plat::IntParameter& HostedRequest::dumpParam() {
  // Dump level: 0 logs nothing, 1 logs messages that have a body, and 2 also logs headers and
  // messages without a body.
  static plat::IntParameter param("_HostedRequestDump", "", 0, false, nullptr, 0, INT_MAX);
  return param;
}

int HostedRequest::timeoutMs(int seconds) {
  // INT_MAX / 1000 is 2147483; 2147484 seconds or more would overflow the product, so such values
  // clamp to INT_MAX ms.
  if (seconds >= INT_MAX / 1000 + 1) return INT_MAX;
  return seconds * 1000;
}

HostedRequest::HostedRequest(HostedClient* client, const char* url,
                             HostedRequestCallback* callback, const HostedCredentials& credentials,
                             bool authenticate, const char* method,
                             const plat::MBuf<unsigned char>& body, const char* contentType)
    : formatCallback_(client->formatCallback()), callback_(callback), url_(url) {
  // Credentials are attached only over https; an authenticated http URL throws before any request
  // is made.
  if (authenticate && !isSecure()) throw PLAT_ASSERTION("isSecure() || !authenticate");
  request_.reset(client->httpClient().createRequest(method, url));
  if (body.length() > 0) request_->setBody(contentType, body);
  request_->setTimeout(timeoutMs(timeoutParam().getInt()));
  if (authenticate) {
    // A bearer token wins over user and password, and a password is then appended: token T and
    // password "pw" give "Bearer T:cHc=".
    if (credentials.bearerToken) {
      std::string text = std::string("Bearer ") + credentials.bearerToken;
      if (credentials.password) {
        plat::String encoded =
            plat::base64Encode(reinterpret_cast<const unsigned char*>(credentials.password),
                               int(strlen(credentials.password)));
        text += ":";
        text += encoded.str();
        // Wipes the encoded password once it has been added to the text.
        plat::secureZero(encoded.get(), encoded.length());
      }
      request_->setHeader("Authorization", text.c_str());
      // Wipes the local header text after it is handed to the request.
      plat::secureZero(&text[0], text.size());
    } else if (credentials.password) {
      request_->setCredentials(credentials.user ? credentials.user : "", credentials.password);
    }
  }
  // Sent on every request, authenticated or not, and empty when no operation identifier is given.
  request_->setHeader("Tessaly-Business-Operation-ID",
                      credentials.operationId ? credentials.operationId : "");
  // A fresh identifier for each request; the debug line pairs it with the request pointer shown in
  // dump titles.
  plat::String actionId = crypto::randomUuid().toString(true);
  request_->setHeader("Tessaly-API-Action-ID", actionId.str());
  vlog.debug("%s: %s [%p]", "Tessaly-API-Action-ID", actionId.str(),
             static_cast<void*>(request_.get()));
  // Prefers BED, then JSON, then any type at a lower weight.
  plat::String accept = plat::String::format("%s, application/json, */*;q=0.5", BedContentType);
  request_->setHeader("Accept", accept.str());
}

HostedRequest::~HostedRequest() {}

bool HostedRequest::isSecure() const { return strncmp(url_.str(), "https://", 8) == 0; }

void HostedRequest::start() {
  int level = dumpParam().getInt();
  const plat::MBuf<unsigned char>& body = request_->getRequestBody();
  // Level 1 dumps only a request that has a body; level 2 dumps every request.
  if (level == 2 || (level == 1 && body.length() > 0)) {
    const http::HeaderMap& headers = request_->getRequestHeaders();
    auto type = headers.find("Content-Type");
    plat::String title = plat::String::format("[%p] Request data for %s:",
                                              static_cast<void*>(request_.get()),
                                              io::redactUrl(url_.str()).c_str());
    dump(title.str(), headers, type == headers.end() ? nullptr : type->second.c_str(), body);
  }
  // This object is the HTTP callback, so the outcome comes back through requestDone or
  // requestFailed.
  request_->start(this);
}

void HostedRequest::dump(const char* title, const http::HeaderMap& headers,
                         const char* contentType, const plat::MBuf<unsigned char>& body) {
  int level = dumpParam().getInt();
  vlog.info("%s", title);
  if (level == 2) {
    for (const auto& h : headers)
      vlog.info("%s: %s", h.first.c_str(), http::loggedHeaderValue(h.first, h.second).c_str());
  }
  // A body is formatted only when there is a content type and a format callback; otherwise only
  // the title and headers are logged.
  if (body.length() > 0 && contentType && formatCallback_) {
    plat::String text = formatCallback_->format(contentType, body);
    vlog.writeLines(30, text.str());
  }
}

void HostedRequest::setCredentials(const char* user, const char* password) {
  request_->setCredentials(user, password);
}

void HostedRequest::setHeader(const char* name, const char* value) {
  request_->setHeader(name, value);
}

void HostedRequest::setCloseConnection() { request_->setCloseConnection(); }

void HostedRequest::setTimeoutWithGrace(int ms) {
  // Adds a quarter of ms, at most 15 s, plus a further 15 s: 20000 gives 40000, and 100000 gives
  // 130000. The sum is taken in 64 bits and clamped to INT_MAX.
  int64_t total = int64_t(ms) + std::min(ms / 4, 15000) + 15000;
  request_->setTimeout(int(std::min<int64_t>(total, INT_MAX)));
}

int64_t HostedRequest::elapsedMs() {
  // The difference between the monotonic reading and the send time, divided by 10000.
  return (plat::monotonicNow() - request_->getSendTime()) / 10000;
}

// Every status is taken as a response; the HostedRequestCallback decides in requestDone.
bool HostedRequest::acceptStatus(http::HttpRequest*, int) { return true; }

void HostedRequest::requestDone(http::HttpRequest* request) {
  http::SharedBody shared = request->getResponseBody();
  static const plat::MBuf<unsigned char> empty;
  // A response without a body is passed on as an empty buffer.
  const plat::MBuf<unsigned char>& body = shared ? *shared : empty;
  const http::HeaderMap& headers = request->getResponseHeaders();
  auto type = headers.find("Content-Type");
  // Copied: the holder may delete the request while it uses the text.
  plat::String contentType(type == headers.end() ? nullptr : type->second.c_str());
  int status = request->getStatus();
  int level = dumpParam().getInt();
  if (level == 2 || (level == 1 && body.length() > 0)) {
    plat::String title =
        plat::String::format("[%p] Response data for %s (%d):", static_cast<void*>(request),
                             io::redactUrl(request->getUri()).c_str(), status);
    dump(title.str(), headers, contentType.get(), body);
  }
  // A status the callback refuses becomes an http::HttpError, which HostedException turns into an
  // HTTP code.
  if (callback_->acceptStatus(this, status))
    callback_->requestDone(this, body, contentType.get());
  else
    callback_->requestFailed(this, http::HttpError(status));
}

void HostedRequest::requestFailed(http::HttpRequest*, const plat::Exception& error) {
  callback_->requestFailed(this, error);
}

plat::String encodePrincipal(const char* name) {
  if (!name) throw PLAT_ASSERTION("principal");
  static const char alphabet[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  // A name made only of ASCII letters and digits, including the empty name, is returned unchanged.
  if (strspn(name, alphabet) == strlen(name)) return plat::String(name);
  plat::String encoded =
      plat::base64Encode(reinterpret_cast<const unsigned char*>(name), int(strlen(name)), true);
  // The underscore is outside the alphabet above, so an encoded name never equals a plain one.
  return plat::String::format("_%s", encoded.str());
}

}  // namespace hosted
