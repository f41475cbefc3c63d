// http::HarDocument: the process-wide HTTP Archive (HAR 1.2) of the requests
// the HTTP clients finished while "_HttpHarDump" is on, one page per client
// and one entry per request. http::NativeHttpClient fills it and rewrites
// "httpRequests.har" from it after each request; it is a JSON tree, so it
// serialises with plat::JsonValue::toString.
//
// Used only on the thread of the clients' event loop; not locked.
#pragma once

#include <cstdint>

#include "tqcore/base/plat/String.h"
#include "tqcore/base/rdr/JsonValue.h"

namespace http {

class HttpRequest;

// Wall-clock ticks (100 ns since 1601-01-01 UTC) as HAR time text, in UTC
// with milliseconds: 1.2345 s past 2024-05-06 07:08:09 gives
// "2024-05-06T07:08:10.234+00:00".
plat::String harTime(int64_t ticks);

// The timings of an entry in milliseconds, from a request's monotonic times
// (-1 when unset); each difference is truncated and clamped to 32 bits.
struct HarTimings {
  // Until the connection (or, on a reused one, until sending).
  int64_t blocked;
  // From connecting to sending; -1 on a reused connection.
  int64_t connect;
  // From sending to the end of the response.
  int64_t wait;
  // blocked + max(connect, 0) + wait.
  int64_t total;
};
HarTimings harTimings(int64_t start, int64_t connect, int64_t send, int64_t end);

class HarDocument : public plat::JsonObject {
public:
  // The document of the process, made on first use, deleted at exit.
  static HarDocument& instance();

  // An empty document: {"log": {"version", "creator", "pages", "entries"}}.
  HarDocument();
  ~HarDocument() override;

  // Appends the page of a client created at creationTime (wall-clock
  // ticks) and returns its identifier, "client_<n>" for the n-th page
  // (from 0).
  plat::String addPage(int64_t creationTime);
  // Appends the entry of a completed request under the page pageId. The
  // response headers (and the "mimeType" taken from "Content-Type") are
  // written as http::loggedHeaderValue gives them: credential headers as
  // io::RedactedMarker, the addresses of "Location" and the like redacted;
  // request headers and bodies are not written; the request's address is
  // io::redactUrl's.
  void addEntry(const char* pageId, HttpRequest* request);

private:
  // Shared with the "log" object, so appending changes the document.
  plat::JsonPtr pages_;
  plat::JsonPtr entries_;
};

}  // namespace http
