// The interfaces every caller of HTTP programs against: http::HttpClient
// makes requests, http::HttpRequest is one exchange that the caller
// configures, starts and then reads, and http::HttpCallback is how the
// holder of a request hears its outcome. The setup application's downloads
// and the hosted-service client use them; http::NativeHttpClient is the
// implementation.
#pragma once

#include <cstdint>

#include "tqcore/base/http/HttpHeaders.h"
#include "tqcore/base/plat/LinkedPtr.h"
#include "tqcore/base/plat/MBuf.h"

namespace plat {
class Exception;
}

namespace http {

class HttpRequest;

// A response body shared by reference-linked owners; the last one frees it.
typedef plat::LinkedPtr<plat::MBuf<unsigned char>> SharedBody;

// Implemented by the holder of a request. Exactly one of requestDone and
// requestFailed is called, once; the request forgets the callback first,
// so the holder may delete the request inside any of the three calls.
class HttpCallback {
public:
  virtual ~HttpCallback() {}
  // Asked once, when the status line and headers have been read: true
  // lets the request read the body, false fails it with http::HttpError.
  virtual bool acceptStatus(HttpRequest* request, int status) = 0;
  // The response is complete.
  virtual void requestDone(HttpRequest* request) = 0;
  // The request failed; error is valid only during the call.
  virtual void requestFailed(HttpRequest* request, const plat::Exception& error) = 0;
};

class HttpRequest {
public:
  // Values of getState.
  enum State {
    Created = 0,
    Failed = 1,
    StatusRefused = 2,
    Connecting = 3,
    AwaitingHeaders = 4,
    ReadingBody = 6,
    Complete = 7,
  };

  // Deleting a started request aborts it.
  virtual ~HttpRequest() {}
  // Time-out in ms (default 15000); negative means none. It runs from
  // start to the connection, and again from sending to the end.
  virtual void setTimeout(int ms) = 0;
  // Basic authorisation for the pair; a null user removes "Authorization".
  virtual void setCredentials(const char* user, const char* password) = 0;
  // The largest accepted response body (default 1048576 bytes).
  virtual void setMaxBodySize(int bytes) = 0;
  // Sets or replaces one request header (name ignoring case).
  virtual void setHeader(const char* name, const char* value) = 0;
  // The request body, with "Content-Type" and "Content-Length".
  virtual void setBody(const char* contentType, const plat::MBuf<unsigned char>& bytes) = 0;
  // Asks for "Connection: close" on a connection with a known connect time.
  virtual void setCloseConnection() = 0;
  // Begins; callback must be non-null and the request not started yet
  // (internal assertion "!callback && cb").
  virtual void start(HttpCallback* callback) = 0;

  virtual int getState() = 0;
  virtual const char* getUri() = 0;
  virtual const char* getMethod() = 0;
  virtual const plat::MBuf<unsigned char>& getRequestBody() = 0;
  virtual const HeaderMap& getRequestHeaders() = 0;
  // Monotonic ticks (100 ns); -1 until set.
  virtual int64_t getStartTime() = 0;
  virtual int64_t getConnectTime() = 0;
  virtual int64_t getSendTime() = 0;
  virtual int64_t getEndTime() = 0;
  // The response status; only once the headers were read (internal
  // assertion "st > 0").
  virtual int getStatus() = 0;
  virtual const HeaderMap& getResponseHeaders() = 0;
  // The body once complete (empty before, and for an empty body).
  virtual SharedBody getResponseBody() = 0;
  // The body bytes received so far; *total gets the declared length, -1
  // when none is declared.
  virtual int getProgress(int* total) = 0;
};

class HttpClient {
public:
  virtual ~HttpClient() {}
  // A new request (owned by the caller, to be deleted before the client).
  // Throws plat::Exception "unsupported scheme" for a scheme other than
  // "http" and "https", "should not send request with fragment", and
  // io::EndpointInvalid for a malformed URI.
  virtual HttpRequest* createRequest(const char* method, const char* uri) = 0;
  // A comma-separated list of the schemes allowed ("http", "https"; exact
  // items, others ignored). "https, http" allows only "https".
  virtual void setAllowedSchemes(const char* list) = 0;
};

}  // namespace http
