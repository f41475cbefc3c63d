// http::NativeHttpRequest: one HTTP/1.1 exchange of an
// http::NativeHttpClient, on the event-loop thread: it takes a connection
// from the client's pool (an idle one when it can), writes the request,
// reads the response as its bytes arrive (http::HttpResponseReader), hands
// a clean connection back to the pool and tells its callback the outcome
// once. Failures other than a connect error reach the callback from a 0 ms
// timer, never from inside the call that failed.
//
// The holder may delete the request at any time, also inside any of its
// callbacks: the request touches nothing of itself after calling one.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "tqcore/base/http/HttpClient.h"
#include "tqcore/base/http/native/HttpResponseReader.h"
#include "tqcore/base/io/Io.h"
#include "tqcore/base/io/IoPtr.h"
#include "tqcore/base/plat/Exception.h"
#include "tqcore/base/plat/Timer.h"
#include "tqcore/base/rdr/MemInStream.h"

namespace http {

class NativeHttpClient;

class NativeHttpRequest : public HttpRequest,
                          public plat::Timer::Callback,
                          public io::IoHandler,
                          public io::IoConnected {
public:
  static const int DefaultTimeoutMs = 15000;
  // How long a request waits for a busy connection to its endpoint.
  static const int PoolWaitMs = 2000;

  // Made by NativeHttpClient::createRequest. endpoint is "host:port" (the
  // "Host" header), key "scheme://host:port".
  NativeHttpRequest(NativeHttpClient* client, const char* uri, const char* endpoint,
                    const char* key, const char* path, const char* query, const char* method);
  // Aborts: a held connection is discarded from the pool ("request
  // aborted") and closed.
  ~NativeHttpRequest() override;

  void setTimeout(int ms) override;
  void setCredentials(const char* user, const char* password) override;
  void setMaxBodySize(int bytes) override;
  void setHeader(const char* name, const char* value) override;
  void setBody(const char* contentType, const plat::MBuf<unsigned char>& bytes) override;
  void setCloseConnection() override;
  void start(HttpCallback* callback) override;

  int getState() override { return state_; }
  const char* getUri() override { return uri_.c_str(); }
  const char* getMethod() override { return method_.c_str(); }
  const plat::MBuf<unsigned char>& getRequestBody() override { return body_; }
  const HeaderMap& getRequestHeaders() override { return headers_; }
  int64_t getStartTime() override { return startTime_; }
  int64_t getConnectTime() override { return connectTime_; }
  int64_t getSendTime() override { return sendTime_; }
  int64_t getEndTime() override { return endTime_; }
  int getStatus() override;
  const HeaderMap& getResponseHeaders() override { return reader_.response().headers(); }
  SharedBody getResponseBody() override { return released_; }
  int getProgress(int* total) override;

  bool handleTimeout(plat::Timer* timer) override;
  void ioConnected(io::IoConnector& connector, io::Io* io) override;
  void ioConnectFailed(io::IoConnector& connector, const plat::Exception& error) override;
  void ioReadable(io::Io& io) override;
  void ioWritable(io::Io& io) override;
  void ioShutdown(io::Io& io) override;

private:
  // The path and query ("*" for "OPTIONS" of "/*").
  plat::String requestTarget() const;
  void sendRequest();
  void writeBody(rdr::OutStream& out);
  void complete(bool closeRequested);
  // Takes the error over; the callback hears of it from the timer.
  void fail(plat::Exception* error);
  void dropConnection(const char* reason);

  NativeHttpClient* client_;
  std::string uri_, key_, path_, query_, method_;
  HttpCallback* callback_ = nullptr;
  plat::Timer timer_;
  int timeoutMs_ = DefaultTimeoutMs;
  int64_t startTime_ = -1, connectTime_ = -1, sendTime_ = -1, endTime_ = -1;
  int state_ = Created;
  io::IoPtr io_;
  std::unique_ptr<io::IoConnector> connector_;
  std::unique_ptr<plat::Exception> pending_;
  HeaderMap headers_;
  plat::MBuf<unsigned char> body_;
  int bodySent_ = 0;
  bool closeWanted_ = false;
  bool bodyPending_ = false;
  HttpResponseReader reader_;
  SharedBody released_;
  // Set while a callback runs inside ioReadable: the destructor marks it,
  // so that the caller returns without touching the deleted request.
  bool* deleted_ = nullptr;
};

}  // namespace http
