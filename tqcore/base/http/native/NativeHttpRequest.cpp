/*
 * Runs one HTTP/1.1 exchange over a pooled connection and reports its end to an HttpCallback.
 * start checks that the request head can be formatted, starts the time-out and asks the pool for a
 * connector. ioConnected sends the head and as much body as fits, and ioWritable sends the rest.
 * ioReadable drives the response reader and asks the callback to accept the status before the body
 * is read. Failures are stored by fail and delivered from a 0 ms timer in handleTimeout, while a
 * connect failure is delivered at once.
 */
#include "tqcore/base/http/native/NativeHttpRequest.h"

#include <strings.h>

#include <cstring>

#include "tqcore/base/http/HeaderTokenizer.h"
#include "tqcore/base/http/HttpError.h"
#include "tqcore/base/http/RequestHead.h"
#include "tqcore/base/http/UserAgent.h"
#include "tqcore/base/http/native/NativeHttpClient.h"
#include "tqcore/base/io/EndpointUri.h"
#include "tqcore/base/io/ProxyError.h"
#include "tqcore/base/io/RedactUrl.h"
#include "tqcore/base/plat/AssertionFail.h"
#include "tqcore/base/plat/Base64.h"
#include "tqcore/base/plat/LogSrc.h"
#include "tqcore/base/plat/String.h"
#include "tqcore/base/plat/Time.h"
#include "tqcore/base/rdr/OutStream.h"

namespace http {

namespace {

plat::LogSrc& logSrc() {
  static plat::LogSrc src("HttpRequest");
  return src;
}
plat::LogSrc& registeredSrc = logSrc();

// An error of this request built from another: its type name kept, its
// message put into format ("Error reading response: %s").
class RequestError : public plat::Exception {
public:
  // With "Error reading response: %s" the message becomes that prefix followed by the cause's
  // message. The type name stays that of the cause.
  RequestError(const plat::Exception& cause, const char* format) {
    appendMessagef(format, cause.str());
    setTypeName("%s", cause.typeName());
  }
};

// A proxy's failure keeps its type and code word under the new message, so
// that callers can tell a proxy's refusal from other connect failures.
class ProxyRequestError : public io::ProxyError {
public:
  ProxyRequestError(const io::ProxyError& cause, const char* format) : io::ProxyError(cause) {
    // The copied message is emptied first, so only the formatted one remains.
    msg_[0] = 0;
    appendMessagef(format, cause.str());
  }
};

// The "%s" format passes the message through unchanged. It yields an owned copy that fail can keep
// after the caught exception is gone.
plat::Exception* copyOf(const plat::Exception& e) {
  return new RequestError(e, "%s");
}

}  // namespace

NativeHttpRequest::NativeHttpRequest(NativeHttpClient* client, const char* uri,
                                     const char* endpoint, const char* key, const char* path,
                                     const char* query, const char* method)
    : client_(client),
      uri_(uri ? uri : ""),
      key_(key ? key : ""),
      path_(path ? path : ""),
      query_(query ? query : ""),
      method_(method ? method : ""),
      timer_(this) {
  // The endpoint always carries its port, so Host reads like "h:80".
  headers_["Host"] = endpoint ? endpoint : "";
  headers_["User-Agent"] = userAgent().str();
}

NativeHttpRequest::~NativeHttpRequest() {
  // Tells an ioReadable call that is waiting inside a callback that this object is gone, so it
  // returns without touching any member.
  if (deleted_)
    *deleted_ = true;
  // A request deleted while it holds its connection discards it, so a half-used connection never
  // goes back to the pool.
  if (io_)
    client_->pool().discardIo(io_.get(), "request aborted");
  io_.reset();
  connector_.reset();
  timer_.cancel();
}

void NativeHttpRequest::setTimeout(int ms) {
  // A negative time stops the time-out. Otherwise a running time-out is shifted by the change,
  // keeping the time already spent.
  if (ms < 0) {
    timer_.cancel();
  } else if (timer_.isStarted() && !pending_) {
    // Running as the time-out (not as the 0 ms notice of a failure).
    int64_t leftMs = timer_.remaining() / 10000;
    // A 30000 ms time-out with 10000 ms left, changed to 20000, gives 20000 - 30000 + 10000 = 0
    // and fires at once. The result is clamped to 0..INT32_MAX.
    int64_t next = int64_t(ms) - timeoutMs_ + leftMs;
    timer_.start(next < 0 ? 0 : next > INT32_MAX ? INT32_MAX : int(next));
  }
  // A time-out that is not running only takes effect when start or sendRequest starts the timer.
  timeoutMs_ = ms;
}

void NativeHttpRequest::setCredentials(const char* user, const char* password) {
  // A null user removes the header, and a null password counts as empty.
  if (!user) {
    headers_.erase("Authorization");
    return;
  }
  plat::SecureString joined(plat::String::format("%s:%s", user, password ? password : "").str());
  plat::String encoded = plat::base64Encode(reinterpret_cast<const unsigned char*>(joined.str()),
                                            int(strlen(joined.str())));
  headers_["Authorization"] = std::string("Basic ") + encoded.str();
}

void NativeHttpRequest::setMaxBodySize(int bytes) {
  reader_.setMaxBodySize(bytes);
}

void NativeHttpRequest::setHeader(const char* name, const char* value) {
  // Erasing first makes the stored key spelled as name is here, rather than keeping the spelling
  // of an existing equal key.
  headers_.erase(name);
  headers_[name] = value ? value : "";
}

void NativeHttpRequest::setBody(const char* contentType,
                                const plat::MBuf<unsigned char>& bytes) {
  headers_["Content-Type"] = contentType ? contentType : "";
  // Content-Length comes from the byte count. bodySent_ restarts, so a new body is sent from its
  // first byte.
  headers_["Content-Length"] = plat::String::format("%d", bytes.length()).str();
  body_.assign(bytes);
  bodySent_ = 0;
}

void NativeHttpRequest::setCloseConnection() {
  closeWanted_ = true;
}

void NativeHttpRequest::start(HttpCallback* cb) {
  HttpCallback* callback = callback_;
  // A request starts only once, and it needs a callback.
  PLAT_ASSERT(!callback && cb);
  callback_ = cb;
  startTime_ = plat::monotonicNow();
  // A head that cannot be sent is refused before any connection is made.
  try {
    // Formatting throws for a head that cannot be sent. That failure reaches the callback through
    // fail's 0 ms timer, not from inside start.
    formatRequestHead(method_, requestTarget().str(), headers_);
  } catch (plat::Exception& e) {
    logSrc().debug("Request refused: %s [%p]", e.str(), static_cast<void*>(this));
    fail(copyOf(e));
    return;
  }
  // This time-out covers getting a connection. sendRequest starts it again once the request goes
  // out.
  if (timeoutMs_ >= 0)
    timer_.start(timeoutMs_);
  // The connector's result comes back in ioConnected or ioConnectFailed.
  connector_.reset(client_->pool().makeConnector(key_.c_str(), PoolWaitMs));
  state_ = Connecting;
  connector_->start(this);
}

int NativeHttpRequest::getStatus() {
  int st = reader_.response().status();
  // A status exists only after the headers have been read. Before that, this asserts.
  PLAT_ASSERT(st > 0);
  return st;
}

int NativeHttpRequest::getProgress(int* total) {
  if (total)
    *total = reader_.declaredLength();
  return reader_.received();
}

void NativeHttpRequest::ioConnected(io::IoConnector& connector, io::Io* io) {
  connectTime_ = client_->pool().getConnectTime(&connector);
  // Connection: close is added only when connectTime_ is at least 1 and setCloseConnection was
  // called.
  if (connectTime_ >= 1 && closeWanted_)
    headers_["Connection"] = "close";
  // The connector is done with its call: it returns without touching itself.
  connector_.reset();
  io_ = io::IoPtr(io);
  io->setHandler(this, true);
  reader_.setInStream(io->getInStream());
  state_ = AwaitingHeaders;
  sendRequest();
}

plat::String NativeHttpRequest::requestTarget() const {
  plat::String target = io::makeUriPathQuery(path_.c_str(), query_.c_str());
  if (method_ == "OPTIONS" && strcmp(target.str(), "/*") == 0)
    target.assign("*");
  return target;
}

void NativeHttpRequest::sendRequest() {
  try {
    plat::String target = requestTarget();
    // Checked again: headers may have changed since start.
    plat::String text = formatRequestHead(method_, target.str(), headers_);
    logSrc().debug("Issuing request \"%s %s HTTP/1.1\" to %s [%p]", method_.c_str(),
                   io::redactUrl(target.str()).c_str(), key_.c_str(), static_cast<void*>(this));
    // The time-out restarts here, so it runs from the sending of the request.
    if (timeoutMs_ >= 0)
      timer_.start(timeoutMs_);
    int length = int(strlen(text.str()));
    sendTime_ = plat::monotonicNow();
    rdr::OutStream& out = *io_->getOutStream();
    // The head must fit into the stream's free space in one piece. Only the body may be spread
    // over several writable events.
    if (length > out.spaceAvailable())
      throw plat::Exception("Headers too large");
    out.writeBytes(text.str(), length);
    // Any body that does not fit now is left to ioWritable through bodyPending_.
    writeBody(out);
    out.flush();
  } catch (plat::Exception& e) {
    fail(copyOf(e));
  }
}

// Writes as much of the body as the connection takes now.
void NativeHttpRequest::writeBody(rdr::OutStream& out) {
  // A 100-byte body with 40 bytes sent and 30 bytes free writes bytes 40..69. bodySent_ becomes 70
  // and bodyPending_ stays true.
  int left = body_.length() - bodySent_;
  int n = out.spaceAvailable();
  if (n > left)
    n = left;
  if (n > 0) {
    out.writeBytes(body_.data() + bodySent_, n);
    bodySent_ += n;
  }
  bodyPending_ = bodySent_ < body_.length();
}

void NativeHttpRequest::ioWritable(io::Io& io) {
  // Writable events after the body is done, or after fail cleared bodyPending_, do nothing.
  if (!bodyPending_)
    return;
  try {
    rdr::OutStream& out = *io.getOutStream();
    // Flushing first frees space. Each round then writes what fits and flushes, until the body is
    // done or no space is left.
    out.flush();
    while (bodyPending_ && out.spaceAvailable() > 0) {
      writeBody(out);
      out.flush();
    }
  } catch (plat::Exception& e) {
    fail(copyOf(e));
  }
}

void NativeHttpRequest::ioReadable(io::Io&) {
  // Once the result is final or has been delivered, further input is ignored.
  if (!callback_ || state_ == Failed || state_ == StatusRefused || state_ == Complete)
    return;
  bool deleted = false;
  bool closeRequested = false;
  try {
    // Whether this request asked to close is read before any callback could change or delete the
    // request.
    auto connection = headers_.find("Connection");
    closeRequested = connection != headers_.end() &&
                     HeaderTokenizer::hasToken(connection->second.c_str(), "close");
    for (;;) {
      HttpResponseReader::Result r = reader_.run();
      if (r == HttpResponseReader::Wait)
        return;
      if (r == HttpResponseReader::Complete)
        break;
      state_ = ReadingBody;
      int status = reader_.response().status();
      // acceptStatus may delete this request. The destructor then sets the local flag through
      // deleted_, and no member may be touched after that.
      deleted_ = &deleted;
      bool accepted = callback_->acceptStatus(this, status);
      if (deleted)
        return;
      deleted_ = nullptr;
      if (!accepted) {
        state_ = StatusRefused;
        // StatusRefused survives fail and handleTimeout, and the callback gets an HttpError that
        // carries the status.
        fail(new HttpError(status));
        return;
      }
      // A response to HEAD reads no body. The next round of the loop reads the body or completes.
      reader_.startBody(method_ == "HEAD");
    }
  } catch (plat::Exception& e) {
    // An exception that comes out while the request was deleted is dropped.
    if (deleted)
      return;
    deleted_ = nullptr;
    fail(new RequestError(e, "Error reading response: %s"));
    return;
  }
  complete(closeRequested);
}

void NativeHttpRequest::complete(bool closeRequested) {
  bool close = closeRequested;
  try {
    const char* connection = reader_.response().getHeader("Connection");
    // The connection closes when either side said close. An HTTP/1.0 response already reads as
    // having "close".
    close = close || HeaderTokenizer::hasToken(connection, "close");
  } catch (plat::Exception& e) {
    fail(new RequestError(e, "Error reading response: %s"));
    return;
  }
  // Only a connection whose request was fully sent goes back to the pool under key_.
  if (!close && !bodyPending_) {
    client_->pool().storeIo(key_.c_str(), io_.release());
  } else {
    dropConnection(close ? "connection closed" : "request not fully sent");
  }
  timer_.cancel();
  state_ = Complete;
  endTime_ = plat::monotonicNow();
  // The body is handed over only when bytes came. An empty body leaves released_ as it was.
  if (reader_.received() > 0) {
    plat::MBuf<unsigned char>* body = new plat::MBuf<unsigned char>();
    reader_.body().releaseInto(*body);
    released_.reset(body);
  }
  client_->logRequest(this);
  logSrc().debug("Request succeeded: %d [%p]", reader_.response().status(),
                 static_cast<void*>(this));
  HttpCallback* callback = callback_;
  // callback_ is cleared before requestDone, so the callback may delete the request, and later
  // events find no callback.
  callback_ = nullptr;
  callback->requestDone(this);
}

void NativeHttpRequest::dropConnection(const char* reason) {
  if (io_) {
    client_->pool().discardIo(io_.get(), reason);
    io_.reset();
  }
  connector_.reset();
}

void NativeHttpRequest::fail(plat::Exception* error) {
  // The error is kept for handleTimeout, which the 0 ms timer runs, so the callback is not called
  // from inside the call that failed.
  pending_.reset(error);
  // A refused status keeps StatusRefused as its state.
  if (state_ != StatusRefused)
    state_ = Failed;
  // No more body is written on the dropped connection.
  bodyPending_ = false;
  dropConnection(error->str());
  timer_.start(0);
}

bool NativeHttpRequest::handleTimeout(plat::Timer*) {
  // A pending error means this is fail's 0 ms notice. Without one, the time-out itself ran out.
  std::unique_ptr<plat::Exception> error(std::move(pending_));
  if (!error)
    error.reset(new plat::Exception("Timed out fetching resource"));
  logSrc().debug("Request failed: %s [%p]", error->str(), static_cast<void*>(this));
  dropConnection(error->str());
  if (state_ != StatusRefused)
    state_ = Failed;
  endTime_ = plat::monotonicNow();
  HttpCallback* callback = callback_;
  callback_ = nullptr;
  if (callback)
    callback->requestFailed(this, *error);
  return false;
}

void NativeHttpRequest::ioConnectFailed(io::IoConnector&, const plat::Exception& error) {
  const char* format = "Error connecting: %s";
  // A proxy's refusal is wrapped so that it stays an io::ProxyError.
  const io::ProxyError* proxyError = dynamic_cast<const io::ProxyError*>(&error);
  std::unique_ptr<plat::Exception> wrapped;
  if (proxyError)
    wrapped.reset(new ProxyRequestError(*proxyError, format));
  else
    wrapped.reset(new RequestError(error, format));
  // Unlike fail, this calls the callback right away, from within the connector's call.
  state_ = Failed;
  // The connector is done with its call: it returns without touching itself.
  connector_.reset();
  timer_.cancel();
  endTime_ = plat::monotonicNow();
  logSrc().debug("Request failed: %s [%p]", wrapped->str(), static_cast<void*>(this));
  HttpCallback* callback = callback_;
  callback_ = nullptr;
  if (callback)
    callback->requestFailed(this, *wrapped);
}

void NativeHttpRequest::ioShutdown(io::Io& io) {
  // The connection is gone: forget it without closing it again.
  if (io_.get() == &io) {
    client_->pool().discardIo(io_.release(), "Io shutdown unexpectedly");
  }
  // A connection that closes after the result is final changes nothing. Otherwise the request
  // fails with this message.
  if (state_ == Complete || state_ == Failed || state_ == StatusRefused)
    return;
  fail(new plat::Exception("Io shutdown unexpectedly"));
}

}  // namespace http
