// The request engine against a loopback HTTP server on its own thread: the
// server answers each request on a connection with the next scripted
// response, and counts the connections it accepted. The client side runs on
// a select loop on the test's thread.
#include "tqcore/base/http/native/NativeHttpRequest.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "testsupport/FreshProcess.h"
#include "testsupport/LogCapture.h"
#include "testsupport/LoopTest.h"
#include "testsupport/Loopback.h"
#include "testsupport/TempDir.h"
#include "tqcore/base/crypto/Sha.h"
#include "tqcore/base/http/HttpError.h"
#include "tqcore/base/http/UserAgent.h"
#include "tqcore/base/http/native/NativeHttpClient.h"
#include "tqcore/base/io/FdIo.h"
#include "tqcore/base/io/FdSelectManager.h"
#include "tqcore/base/io/IoRunLoopManager.h"
#include "tqcore/base/io/ProxyError.h"
#include "tqcore/base/loc/LocaleSetter.h"
#include "tqcore/base/os/AppInfo.h"
#include "tqcore/base/plat/ConfigParameter.h"
#include "tqcore/base/plat/Exception.h"
#include "tqcore/base/plat/Time.h"

namespace http {
namespace {

// The User-Agent of every request names the application.
const bool appSet = (os::AppInfo::setApp("ploxaconnectsetup"), true);

using Clock = std::chrono::steady_clock;

// A loopback server: each accepted connection reads request header blocks
// and answers each with the next response of the script; a response of ""
// means "never answer" (the connection is held until the server stops);
// closeAfter closes each connection after one answer.
class TestServer {
public:
  // The script is shared by every connection and consumed in order through next_, so the second
  // answer goes to whichever connection sends the second header block. The listener is open and
  // the port known before the thread starts, so port() is valid as soon as construction returns.
  explicit TestServer(std::vector<std::string> script, bool closeAfter = false)
      : script_(std::move(script)), closeAfter_(closeAfter) {
    listener_ = testsupport::listenOnLoopback(8, &port_);
    thread_ = std::thread([this] { run(); });
  }
  // Setting stop_ ends waitReadable within one 50 ms poll slice and also ends readHeaderBlock,
  // which is handed the same flag. The join comes before closing the listener, so the thread never
  // polls a closed descriptor.
  ~TestServer() {
    stop_ = true;
    thread_.join();
    close(listener_);
  }

  int port() const { return port_; }
  // accepts_ is atomic because the server thread increments it while the test thread reads it.
  int accepts() const { return accepts_; }
  // Returns a copy taken under the lock, since the server thread may append a request while the
  // test is reading.
  std::vector<std::string> requests() {
    std::lock_guard<std::mutex> lock(mutex_);
    return requests_;
  }

private:
  // Polls in 50 ms slices so a stop is noticed soon even when no data ever arrives. It returns
  // false only once stop_ is set.
  bool waitReadable(int fd) {
    pollfd p = {fd, POLLIN, 0};
    while (!stop_) {
      if (poll(&p, 1, 50) > 0) return true;
    }
    return false;
  }

  // Accepted connections stay open until the server stops.
  void run() {
    std::vector<int> open;
    // Connections are served one at a time on this thread. A held connection makes serve return
    // without closing it, so accepting goes on while that descriptor waits in open.
    while (waitReadable(listener_)) {
      int fd = accept(listener_, nullptr, nullptr);
      // A failed accept is neither counted nor kept.
      if (fd < 0) continue;
      accepts_++;
      open.push_back(fd);
      serve(fd);
    }
    for (int fd : open) close(fd);
  }

  // Answers header blocks on fd until the peer closes or the script ends.
  void serve(int fd) {
    std::string buffer, request;
    while (testsupport::readHeaderBlock(fd, buffer, request, stop_)) {
      std::string response;
      {
        std::lock_guard<std::mutex> lock(mutex_);
        requests_.push_back(request);
        // Once the script is used up the response stays empty, and the connection is held as if
        // the script had said "never answer".
        if (next_ < script_.size()) response = script_[next_++];
      }
      if (response.empty()) return;  // hold the connection, never answer
      // A write that fails, for example because the client already closed, ends serving that
      // connection without consuming another answer.
      if (!testsupport::writeAll(fd, response.data(), response.size())) return;
      if (closeAfter_) {
        // Shutting down only the write side gives the client end of file after the answer; the
        // "until the end" case needs this to reach its outcome. The descriptor itself stays in
        // open until the server stops.
        shutdown(fd, SHUT_WR);
        return;
      }
    }
  }

  std::vector<std::string> script_;
  bool closeAfter_;
  int listener_ = -1;
  int port_ = 0;
  std::atomic<bool> stop_{false};
  std::atomic<int> accepts_{0};
  std::mutex mutex_;
  std::vector<std::string> requests_;
  size_t next_ = 0;
  std::thread thread_;
};

// Connects to 127.0.0.1 at the endpoint's port from the loop (blocking:
// loopback answers at once) and hands over a descriptor connection.
class LoopbackConnector : public io::IoConnectorBase {
public:
  explicit LoopbackConnector(int port) : port_(port) {}
  // Both outcomes are reported from inside startConnect. A failure carries the errno that
  // connectToLoopback left.
  void startConnect() override {
    int fd = testsupport::connectToLoopback(port_);
    if (fd < 0) {
      notifyFailed(plat::SystemException("connect", errno));
      return;
    }
    // The new FdIo takes over the descriptor and is handed on through notifyConnected.
    notifyConnected(new io::FdIo(fd));
  }
  // Nothing can be pending once startConnect has returned, so there is nothing to cancel.
  void cancel() override {}

private:
  int port_;
};

// The client with its TCP connections made by the loopback connector.
class LoopbackClient : public NativeHttpClient {
public:
  // Only plain http is allowed, matching the descriptor connections made below.
  LoopbackClient() { setAllowedSchemes("http"); }
  // Counts the TCP connectors made; the text-refusal test expects none, which shows a refused
  // request never tries to connect.
  int connectors = 0;

protected:
  io::IoConnector* makeTcpConnector(const char* host, int port) override {
    // Checks that the host of the URI reaches the connector unchanged.
    EXPECT_STREQ(host, "127.0.0.1");
    connectors++;
    return new LoopbackConnector(port);
  }
};

// Records the outcome; optionally deletes the request inside a callback.
struct Recorder : HttpCallback {
  // Returning false refuses the status; the refusal test relies on this to reach StatusRefused.
  bool acceptStatus(HttpRequest*, int status) override {
    this->status = status;
    return accept;
  }
  // The body is taken before deleting, because the request cannot be asked once it is gone; the
  // SharedBody keeps the bytes for bodyOf afterwards.
  void requestDone(HttpRequest* request) override {
    done++;
    if (owned) {
      body = request->getResponseBody();
      deleteOwned();
    }
  }
  void requestFailed(HttpRequest*, const plat::Exception& e) override {
    failed++;
    error = e.str();
    errorType = e.typeName();
    // The cast only succeeds when the request passed on the connector's ProxyError itself, so
    // proxyCode shows whether the original exception type survived.
    if (auto* proxyError = dynamic_cast<const io::ProxyError*>(&e)) proxyCode = proxyError->code();
    deleteOwned();
  }
  void deleteOwned() {
    // Deleting only when deleteInside is set, then clearing owned, lets get see that the request
    // no longer exists.
    if (deleteInside) {
      delete owned;
      owned = nullptr;
    }
  }
  bool finished() const { return done + failed > 0; }

  bool accept = true;
  bool deleteInside = false;
  HttpRequest* owned = nullptr;
  int status = 0, done = 0, failed = 0;
  std::string error, errorType, proxyCode;
  SharedBody body;
};

class NativeHttpRequestTest : public ::testing::Test {
protected:
  // Turns the manager's events until done holds; false means the time limit of seconds ran out
  // first.
  bool runUntil(const std::function<bool()>& done, int seconds = 10) {
    return testsupport::runUntil(manager_, done, seconds);
  }
  // Runs one GET to the server and waits for its outcome; the request is
  // left in rec.owned (deleted at the end of the test).
  void get(TestServer& server, Recorder& rec, const char* path = "/x",
           const std::function<void(HttpRequest*)>& setup = nullptr) {
    // The path is appended as given, so callers can pass a query or odd characters straight into
    // the URI.
    std::string uri = "http://127.0.0.1:" + std::to_string(server.port()) + path;
    rec.owned = client_->createRequest("GET", uri.c_str());
    if (setup) setup(rec.owned);
    rec.owned->start(&rec);
    // An ASSERT inside this helper only leaves get, not the calling test, which then carries on
    // with whatever rec holds.
    ASSERT_TRUE(runUntil([&] { return rec.finished(); }));
    // The body is read here only while the request still exists and succeeded, since a callback
    // may already have deleted it and set owned to null.
    if (rec.owned && rec.done) rec.body = rec.owned->getResponseBody();
  }
  std::string bodyOf(const Recorder& rec) {
    if (!rec.body) return "";
    return std::string(reinterpret_cast<const char*>(rec.body->data()),
                       size_t(rec.body->length()));
  }
  // Five passes with a zero wait let connections that are shutting down finish before the client
  // and its pool are destroyed.
  void TearDown() override {
    // Let shut-down connections finish before the pool goes.
    for (int i = 0; i < 5; i++) manager_.processEvents(0);
    client_.reset();
  }

  io::FdSelectManager manager_;
  // Declared after manager_, so even without TearDown the client would be destroyed before the
  // manager it registered with.
  std::unique_ptr<LoopbackClient> client_{new LoopbackClient()};
};

// Each case gets a fresh server that closes after one answer. An empty error means success is
// expected, with the given body.
TEST_F(NativeHttpRequestTest, BodiesAndRefusalsFromAServer) {
  struct Case {
    const char* response;
    const char* body;
    const char* error;
  } cases[] = {
      {"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n4\r\nabcd\r\n0\r\n\r\n", "abcd", ""},
      {"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n4;x=1\r\nabcd\r\n0\r\n\r\n", "",
       "Error reading response: Unsupported chunk size"},
      {"HTTP/1.1 204 No Content\r\nContent-Length: 5\r\n\r\n", "", ""},
      {"HTTP/1.1 200 OK\r\n\r\nuntil the end", "",
       "Error reading response: Unsupported response: no length"},
      {"HTTP/1.1 200 OK\r\nContent-Length: 3\r\nConnection: keep-alive, Close\r\n\r\nxyz", "xyz",
       ""},
  };
  // A chunk extension is refused; a 204 has no body whatever its Content-Length says; a response
  // with neither length nor chunking is refused even though the server closes after it; a
  // Connection list holding "Close" still yields its body.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.response);
    TestServer server({c.response}, true);
    Recorder rec;
    get(server, rec);
    EXPECT_EQ(rec.error, c.error);
    EXPECT_EQ(bodyOf(rec), c.body);
    // A non-empty expected error means the request must end in Failed, otherwise in Complete.
    EXPECT_EQ(rec.owned->getState(), *c.error ? HttpRequest::Failed : HttpRequest::Complete);
    delete rec.owned;
  }
}

// The credentials in the URI become an Authorization header, and the headers go out sorted by
// bytes: Authorization, Content-Length, Content-Type, Host, User-Agent, then x-extra, since
// lowercase 'x' sorts after every uppercase letter.
TEST_F(NativeHttpRequestTest, WritesTheRequestLineAndHeadersInNameOrder) {
  TestServer server({"HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n"});
  std::string uri = "http://u:p@127.0.0.1:" + std::to_string(server.port()) + "/a?b=c";
  Recorder rec;
  rec.owned = client_->createRequest("POST", uri.c_str());
  plat::MBuf<unsigned char> body(reinterpret_cast<const unsigned char*>("hello"), 5);
  rec.owned->setBody("text/plain", body);
  rec.owned->setHeader("x-extra", "1");
  rec.owned->start(&rec);
  ASSERT_TRUE(runUntil([&] { return rec.finished(); }));
  EXPECT_EQ(rec.done, 1) << rec.error;
  ASSERT_EQ(server.requests().size(), 1u);
  std::string port = std::to_string(server.port());
  std::string request = server.requests()[0];
  std::string expectedStart = "POST /a?b=c HTTP/1.1\r\nAuthorization: Basic dTpw\r\n"
                              "Content-Length: 5\r\nContent-Type: text/plain\r\nHost: 127.0.0.1:" +
                              port + "\r\nUser-Agent: ";
  // Only the prefix is compared, because the User-Agent value depends on the build environment.
  EXPECT_EQ(request.substr(0, expectedStart.size()), expectedStart);
  EXPECT_NE(request.find("\r\nx-extra: 1\r\n\r\n"), std::string::npos) << request;
  EXPECT_EQ(rec.owned->getStatus(), 200);
  // The send time is never before the start, nor the end before the send.
  EXPECT_GE(rec.owned->getSendTime(), rec.owned->getStartTime());
  EXPECT_GE(rec.owned->getEndTime(), rec.owned->getSendTime());
  delete rec.owned;
}

// The request line goes out whole and is logged with what the query
// carries hidden: the method, the path and the query's names stay.
TEST_F(NativeHttpRequestTest, TheLoggedRequestLineHidesTheQueryValues) {
  // Each query value is replaced whole, a part with no '=' is replaced entirely, and an empty part
  // between "&&" is kept as it is.
  struct Case {
    const char* target;
    const char* logged;
  } cases[] = {
      {"/p?ticket=SECRET123&x=1", "GET /p?ticket=<redacted>&x=<redacted> HTTP/1.1"},
      {"/a/b?T0P5ECRET", "GET /a/b?<redacted> HTTP/1.1"},
      {"/redeem?state=s%40t&&code=", "GET /redeem?state=<redacted>&&<redacted> HTTP/1.1"},
      {"/plain/path", "GET /plain/path HTTP/1.1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.target);
    testsupport::LogCapture log("caprequestline", "HttpRequest", 100);
    TestServer server({"HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n"}, true);
    Recorder rec;
    get(server, rec, c.target);
    EXPECT_EQ(rec.done, 1) << rec.error;
    ASSERT_EQ(server.requests().size(), 1u);
    // Position 0 means the wire request begins with the target exactly as given, so hiding values
    // applies to the log alone.
    EXPECT_EQ(0u, server.requests()[0].find(std::string("GET ") + c.target + " HTTP/1.1\r\n"));
    std::string expected = std::string("Issuing request \"") + c.logged + "\" to http://127.0.0.1:" +
                           std::to_string(server.port()) + " [";
    std::vector<testsupport::LogRecord> issued = log.find("HttpRequest", "Issuing request");
    ASSERT_EQ(1u, issued.size());
    EXPECT_EQ(0u, issued[0].text.find(expected)) << issued[0].text;
    delete rec.owned;
  }
}

// Every case must fail with IllegalRequestText before any connector is made; the checks after the
// loop show that nothing reached the server.
TEST_F(NativeHttpRequestTest, TextThatWouldSplitTheRequestIsRefusedBeforeAnyConnection) {
  struct Case {
    const char* method;
    const char* path;
    const char* name;  // null: no header set
    const char* value;
    const char* error;
  } cases[] = {
      {"GET", "/x", "X-Test", "a\r\nX-Injected: 1", "Illegal character in header value"},
      {"GET", "/x", "X-Test", "a\nX-Injected: 1", "Illegal character in header value"},
      {"GET", "/x", "X-Test", "trailing\r", "Illegal character in header value"},
      {"GET", "/x", "Host", "h\r\nX-Injected: 1", "Illegal character in header value"},
      {"GET", "/x", "X-Test\r\nX-Injected", "1", "Illegal character in header name"},
      {"GET", "/x", "X-Test\n", "1", "Illegal character in header name"},
      {"GET", "/x", "X Test", "1", "Illegal character in header name"},
      {"GET", "/x", "X-Test:", "1", "Illegal character in header name"},
      {"GET", "/x", "", "1", "Illegal character in header name"},
      {"GET", "/a HTTP/1.1\r\nX-Injected: 1\r\n\r\nGET /b", nullptr, nullptr,
       "Illegal character in request target"},
      {"GET", "/a b", nullptr, nullptr, "Illegal character in request target"},
      {"GET", "/a\tb", nullptr, nullptr, "Illegal character in request target"},
      {"GET", "/a?q=\x7f", nullptr, nullptr, "Illegal character in request target"},
      {"GET / HTTP/1.1\r\nX-Injected: 1\r\n\r\nGET", "/x", nullptr, nullptr,
       "Illegal character in request method"},
      {"GET\n", "/x", nullptr, nullptr, "Illegal character in request method"},
      {"G(T", "/x", nullptr, nullptr, "Illegal character in request method"},
      {"", "/x", nullptr, nullptr, "Illegal character in request method"},
  };
  // English is set so that the error texts can be compared as written.
  loc::LocaleSetter english("en");
  // A single server serves all cases; none of them may ever connect to it.
  TestServer server({"HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n"});
  for (const Case& c : cases) {
    // PrintToString escapes the CR and LF bytes so the trace stays readable.
    SCOPED_TRACE(testing::PrintToString(std::string(c.method) + " " + c.path + " " +
                                        (c.name ? c.name : "") + ": " + (c.value ? c.value : "")));
    std::string uri = "http://127.0.0.1:" + std::to_string(server.port()) + c.path;
    Recorder rec;
    std::unique_ptr<HttpRequest> request(client_->createRequest(c.method, uri.c_str()));
    if (c.name) request->setHeader(c.name, c.value);
    request->start(&rec);
    // Never from inside start.
    EXPECT_EQ(0, rec.failed);
    ASSERT_TRUE(runUntil([&] { return rec.finished(); }));
    EXPECT_EQ(1, rec.failed);
    // The message is the only thing telling a bad value from a bad name, target or method, since
    // all share one error type.
    EXPECT_EQ(c.error, rec.error);
    EXPECT_EQ("IllegalRequestText", rec.errorType);
    EXPECT_EQ(HttpRequest::Failed, request->getState());
    EXPECT_GE(request->getEndTime(), request->getStartTime());
  }
  {
    // The text is the user's language's.
    loc::LocaleSetter german("de");
    std::string uri = "http://127.0.0.1:" + std::to_string(server.port()) + "/x";
    Recorder rec;
    std::unique_ptr<HttpRequest> request(client_->createRequest("GET", uri.c_str()));
    request->setHeader("X-Test", "a\r\nb");
    request->start(&rec);
    ASSERT_TRUE(runUntil([&] { return rec.finished(); }));
    // The same refusal, with its message in German.
    EXPECT_EQ("Unzulässiges Zeichen im Header-Wert", rec.error);
  }
  EXPECT_EQ(0, client_->connectors);
  EXPECT_EQ(0, server.accepts());
  EXPECT_TRUE(server.requests().empty());
}

// A token method with a dash, raw UTF-8 and a percent-encoded CR in the target, and tab and
// control bytes in a header value all pass. Only CR and LF are refused in values, although 0x7f is
// refused in a target.
TEST_F(NativeHttpRequestTest, UnusualButWellFormedTextGoesOutUnchanged) {
  TestServer server({"HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n"});
  std::string port = std::to_string(server.port());
  std::string uri = "http://127.0.0.1:" + port + "/d\xc3\xa9j\xc3\xa0%20vu/;p?a=b&c=%0D";
  Recorder rec;
  std::unique_ptr<HttpRequest> request(client_->createRequest("M-SEARCH", uri.c_str()));
  request->setHeader("X-Odd!#$%&'*+.^_`|~", "\ttab, \"quoted\", caf\xc3\xa9 \x01\x7f ");
  request->setHeader("X-Empty", "");
  request->start(&rec);
  ASSERT_TRUE(runUntil([&] { return rec.finished(); }));
  EXPECT_EQ(1, rec.done) << rec.error;
  ASSERT_EQ(1u, server.requests().size());
  // The whole request is compared: with no body there is no Content-Length, and "X-Empty" comes
  // before "X-Odd" in byte order.
  EXPECT_EQ("M-SEARCH /d\xc3\xa9j\xc3\xa0%20vu/;p?a=b&c=%0D HTTP/1.1\r\n"
            "Host: 127.0.0.1:" + port + "\r\n"
            "User-Agent: " + userAgent().str() + "\r\n"
            "X-Empty: \r\n"
            "X-Odd!#$%&'*+.^_`|~: \ttab, \"quoted\", caf\xc3\xa9 \x01\x7f \r\n\r\n",
            server.requests()[0]);
}

TEST_F(NativeHttpRequestTest, OptionsStarAndHeadWithoutBody) {
  // Only the answer to HEAD goes without the body its length declares.
  struct Case {
    const char* method;
    const char* path;
    const char* line;
    const char* length;
  } cases[] = {{"OPTIONS", "/*", "OPTIONS * HTTP/1.1\r\n", "0"},
               {"HEAD", "/h", "HEAD /h HTTP/1.1\r\n", "5"}};
  for (const Case& c : cases) {
    TestServer server({std::string("HTTP/1.1 200 OK\r\nContent-Length: ") + c.length + "\r\n\r\n"});
    std::string uri = "http://127.0.0.1:" + std::to_string(server.port()) + c.path;
    Recorder rec;
    std::unique_ptr<HttpRequest> request(client_->createRequest(c.method, uri.c_str()));
    request->start(&rec);
    ASSERT_TRUE(runUntil([&] { return rec.finished(); }));
    EXPECT_EQ(rec.done, 1) << rec.error;
    EXPECT_FALSE(request->getResponseBody());
    ASSERT_EQ(server.requests().size(), 1u);
    EXPECT_EQ(server.requests()[0].substr(0, strlen(c.line)), c.line);
  }
}

// Each pass uses a new server port, so the pool's key differs and nothing carries over between the
// HTTP/1.1 and HTTP/1.0 passes. Two script answers are needed because the HTTP/1.0 pass uses two
// connections.
TEST_F(NativeHttpRequestTest, KeepAliveReusesTheConnectionAndHttp10DoesNot) {
  for (bool http10 : {false, true}) {
    SCOPED_TRACE(http10 ? "HTTP/1.0" : "HTTP/1.1");
    std::string answer = std::string(http10 ? "HTTP/1.0" : "HTTP/1.1") +
                         " 200 OK\r\nContent-Length: 2\r\n\r\nok";
    TestServer server({answer, answer});
    for (int i = 0; i < 2; i++) {
      Recorder rec;
      get(server, rec);
      EXPECT_EQ(bodyOf(rec), "ok") << rec.error;
      delete rec.owned;
    }
    // One accept means the second HTTP/1.1 request reused the pooled connection; HTTP/1.0 needs a
    // new one each time.
    EXPECT_EQ(server.accepts(), http10 ? 2 : 1);
  }
}

// The empty answer holds the connection open, so only the 300 ms timeout can end the request. With
// deleteInside the request is deleted inside requestFailed, and rec.owned is then null.
TEST_F(NativeHttpRequestTest, TimesOutAndMayBeDeletedInsideEitherCallback) {
  for (bool deleteInside : {false, true}) {
    TestServer server({""});
    Recorder rec;
    rec.deleteInside = deleteInside;
    int64_t start = plat::monotonicNow();
    get(server, rec, "/x", [](HttpRequest* r) { r->setTimeout(300); });
    int64_t elapsedMs = (plat::monotonicNow() - start) / 10000;
    EXPECT_EQ(rec.error, "Timed out fetching resource");
    EXPECT_LT(elapsedMs, 5000);
    if (!deleteInside) {
      EXPECT_EQ(rec.owned->getState(), HttpRequest::Failed);
      delete rec.owned;
    }
  }
  // The same deletion inside requestDone; the body taken in the callback must outlive the request.
  TestServer server({"HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok"});
  Recorder rec;
  rec.deleteInside = true;
  get(server, rec);
  EXPECT_EQ(rec.done, 1);
  EXPECT_EQ(bodyOf(rec), "ok");
  EXPECT_EQ(rec.owned, nullptr);
}

// A status the callback refuses ends in StatusRefused with an HttpError whose type name carries
// the code.
TEST_F(NativeHttpRequestTest, RefusedStatusFailsWithHttpError) {
  TestServer server({"HTTP/1.1 404 Not Found\r\nContent-Length: 2\r\n\r\nno"});
  Recorder rec;
  rec.accept = false;
  get(server, rec);
  EXPECT_EQ(rec.status, 404);
  EXPECT_EQ(rec.error, "HTTP status 404 (Not Found)");
  EXPECT_EQ(rec.errorType, "HttpStatus404");
  EXPECT_EQ(rec.owned->getState(), HttpRequest::StatusRefused);
  delete rec.owned;
}

TEST_F(NativeHttpRequestTest, MaximumBodySizeGuardsTheDownload) {
  // Three MiB of varied bytes, so a lost or reordered chunk changes the digest.
  std::string file(3 * 1024 * 1024, 0);
  for (size_t i = 0; i < file.size(); i++) file[i] = char(i * 7 + i / 4096);
  std::string answer =
      "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(file.size()) + "\r\n\r\n" + file;
  // The same bytes in chunks of uneven sizes, large and small.
  std::string chunked = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n";
  const size_t sizes[] = {1000003, 17, 333335, 1, 40000, 5};
  // The six sizes add up to 1373361 bytes, so two whole rounds cover 2746722 bytes and the third
  // round's first chunk is cut by min to 3145728 - 2746722 = 399006 bytes.
  for (size_t at = 0, i = 0; at < file.size(); at += sizes[i++ % 6]) {
    size_t n = std::min(sizes[i % 6], file.size() - at);
    char line[32];
    snprintf(line, sizeof line, "%zx\r\n", n);
    chunked += line + file.substr(at, n) + "\r\n";
  }
  chunked += "0\r\n\r\n";
  // A body of exactly the maximum is read whole; one byte less fails.
  for (const std::string& text : {answer, chunked}) {
    SCOPED_TRACE(text.substr(0, 50));
    {
      TestServer server({text});
      Recorder rec;
      get(server, rec, "/big", [](HttpRequest* r) { r->setMaxBodySize(3 * 1024 * 1024); });
      ASSERT_EQ(rec.done, 1) << rec.error;
      ASSERT_TRUE(rec.body);
      plat::MBuf<unsigned char> got, want;
      crypto::shaDigest(256, rec.body->length(), rec.body->data(), got);
      crypto::shaDigest(256, int(file.size()), file.data(), want);
      EXPECT_EQ(std::string(got.begin(), got.end()), std::string(want.begin(), want.end()));
      delete rec.owned;
    }
    TestServer server({text});
    Recorder rec;
    get(server, rec, "/big", [](HttpRequest* r) { r->setMaxBodySize(3 * 1024 * 1024 - 1); });
    EXPECT_EQ(rec.error, "Error reading response: Maximum body size of 3145727 bytes exceeded");
    delete rec.owned;
  }
  // With no limit set the default is 1048576. After that failure getProgress still gives the
  // declared length as total and returns 0.
  TestServer server({answer});
  Recorder rec;
  get(server, rec, "/big");
  EXPECT_EQ(rec.error, "Error reading response: Maximum body size of 1048576 bytes exceeded");
  int total = 0;
  EXPECT_EQ(rec.owned->getProgress(&total), 0);
  EXPECT_EQ(total, 3 * 1024 * 1024);
  delete rec.owned;
}

// Nothing listens on the port, so the loopback connector fails and the message keeps the "Error
// connecting: " prefix.
TEST_F(NativeHttpRequestTest, ConnectFailureIsReportedAtOnce) {
  std::string uri = "http://127.0.0.1:" + std::to_string(testsupport::unusedLoopbackPort()) + "/";
  Recorder rec;
  rec.owned = client_->createRequest("GET", uri.c_str());
  rec.owned->start(&rec);
  ASSERT_TRUE(runUntil([&] { return rec.finished(); }));
  EXPECT_EQ(rec.error.rfind("Error connecting: ", 0), 0u) << rec.error;
  delete rec.owned;
}

TEST_F(NativeHttpRequestTest, AProxyFailureKeepsItsCodeUnderTheConnectMessage) {
  // A connector that always refuses through a proxy, so port 1 in the URI is never contacted.
  struct RefusingProxy : io::IoConnectorBase {
    void startConnect() override {
      notifyFailed(io::ProxyError(io::ProxyError::ConnectDenied, "proxy:3128"));
    }
    void cancel() override {}
  };
  struct ProxiedClient : LoopbackClient {
    io::IoConnector* makeTcpConnector(const char*, int) override { return new RefusingProxy(); }
  } client;
  Recorder rec;
  rec.owned = client.createRequest("GET", "http://127.0.0.1:1/");
  rec.owned->start(&rec);
  ASSERT_TRUE(runUntil([&] { return rec.finished(); }));
  EXPECT_EQ(rec.error, "Error connecting: Proxy error via proxy:3128: ConnectDenied (ConnectDenied)");
  EXPECT_EQ(rec.proxyCode, "ConnectDenied");
  delete rec.owned;
}

// Checks the HAR file with an independent JSON reader: HAR 1.2, one page
// for the client, the two entries under it with their MIME types.
const char* const harCheck = R"(
import json, sys
log = json.load(open(sys.argv[1]))["log"]
assert log["version"] == "1.2", log["version"]
assert [p["id"] for p in log["pages"]] == ["client_0"], log["pages"]
assert log["pages"][0]["pageTimings"] == {"onContentLoad": -1, "onLoad": -1}
entries = log["entries"]
assert len(entries) == 2, len(entries)
assert [e["pageref"] for e in entries] == ["client_0", "client_0"]
assert [e["response"]["status"] for e in entries] == [200, 404]
assert [e["response"]["content"]["mimeType"] for e in entries] == ["text/plain", "application/json"]
assert entries[0]["request"]["url"].endswith("/first?ticket=<redacted>")
for e in entries:
    t = e["timings"]
    assert e["time"] == t["blocked"] + max(t["connect"], 0) + t["wait"], e
)";

// The HAR document, its page numbering and the default store are built once
// per process and kept for the run, so each HAR test runs in a process of
// its own.
TEST_F(NativeHttpRequestTest, HarLogRecordsFinishedRequestsWhileOn) {
  // Both the umask of 022 and the 0600 check show the HAR file's mode is set on purpose. Only the
  // first and second requests run while dumping is on, so the file holds two entries, with the
  // query value, the cookies and the Basic credentials all left out.
  TQ_IN_FRESH_PROCESS({
    testsupport::TempDir dir;
    os::AppInfo::setUserConfigDir(dir.path().c_str());
    umask(022);
    std::string har = dir.path() + "/config.d/ploxaconnectsetup.d/httpRequests.har";
    TestServer server({
        "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nhi",
        "HTTP/1.1 200 OK\r\nContent-Length: 2\r\nSet-Cookie: sid=cookiesecret\r\n\r\nhi",
        "HTTP/1.1 404 Not Found\r\nContent-Type: application/json\r\nContent-Length: 2\r\n\r\n{}",
    });

    Recorder off;
    get(server, off, "/off");
    EXPECT_EQ(off.done, 1) << off.error;
    EXPECT_FALSE(std::ifstream(har).good()) << "written while off";

    NativeHttpClient::harDump().setParam("1", 10);
    Recorder first, second;
    get(server, first, "/first?ticket=querysecret",
        [](HttpRequest* r) { r->setHeader("Cookie", "c=cookiesecret"); });
    get(server, second, "/second", [](HttpRequest* r) { r->setCredentials("u", "pwsecret"); });
    NativeHttpClient::harDump().unset(10, false);
    EXPECT_EQ(first.done + second.done, 2) << first.error << second.error;

    std::string script = dir.file("check.py");
    testsupport::writeFile(script, harCheck);
    std::string command = "python3 " + script + " " + har;
    EXPECT_EQ(std::system(command.c_str()), 0) << testsupport::readFile(har);
    std::string text = testsupport::readFile(har);
    EXPECT_EQ(text.find("secret"), std::string::npos) << text;
    EXPECT_EQ(text.find("dTpwd3NlY3JldA"), std::string::npos) << text;  // base64 of u:pwsecret
    // What the requests carried is the owner's alone.
    struct stat st;
    ASSERT_EQ(stat(har.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0600u);
    delete off.owned;
    delete first.owned;
    delete second.owned;
  });
}

// A HAR file left readable by others gets the new entry and ends with mode 0600.
TEST_F(NativeHttpRequestTest, HarLogThatOthersCouldReadIsRewrittenPrivate) {
  TQ_IN_FRESH_PROCESS({
    testsupport::TempDir dir;
    os::AppInfo::setUserConfigDir(dir.path().c_str());
    umask(022);
    std::string store = dir.path() + "/config.d/ploxaconnectsetup.d";
    ASSERT_EQ(system(("mkdir -p '" + store + "'").c_str()), 0);
    std::string har = store + "/httpRequests.har";
    testsupport::writeFile(har, "{}");
    ASSERT_EQ(chmod(har.c_str(), 0644), 0);
    TestServer server({"HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nhi"});
    NativeHttpClient::harDump().setParam("1", 10);
    Recorder rec;
    get(server, rec, "/again");
    NativeHttpClient::harDump().unset(10, false);
    EXPECT_EQ(rec.done, 1) << rec.error;
    EXPECT_NE(testsupport::readFile(har).find("/again"), std::string::npos);
    struct stat st;
    ASSERT_EQ(stat(har.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0600u);
    delete rec.owned;
  });
}

// Without a store root the HAR write fails with a log message, while the request itself still
// succeeds.
TEST_F(NativeHttpRequestTest, HarLogThatCannotBeWrittenLeavesTheRequestDone) {
  TQ_IN_FRESH_PROCESS({
    // No store root is set, so the file has nowhere to go.
    NativeHttpClient::harDump().setParam("1", 10);
    testsupport::LogCapture capture("testcap", "HttpClient", 10);
    TestServer server({"HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nhi"});
    Recorder rec;
    get(server, rec);
    NativeHttpClient::harDump().unset(10, false);
    EXPECT_EQ(rec.done, 1) << rec.error;
    EXPECT_TRUE(capture.contains("Unable to write httpRequests.har: Store root not set"));
    delete rec.owned;
  });
}

// A POST whose body a server never reads times out with the body still
// waiting to go; the pool then discards the connection. That must leave
// nothing behind on either manager, and the client serves the next request.
TEST(NativeHttpRequestPool, UnreadBodyEndsCleanlyAndTheClientKeepsServing) {
  // Eight MiB is far more than loopback socket buffers hold, so the upload is still writing when
  // the 1200 ms timeout fires.
  const std::string bytes(8 * 1024 * 1024, 'b');
  plat::MBuf<unsigned char> body(reinterpret_cast<const unsigned char*>(bytes.data()),
                                 int(bytes.size()));
  // The same run on the select manager and on the run-loop manager.
  for (bool runLoop : {false, true}) {
    SCOPED_TRACE(runLoop ? "run loop" : "select");
    std::unique_ptr<testsupport::WatchedLoop> loop = testsupport::makeWatchedLoop(runLoop);
    {
      std::unique_ptr<LoopbackClient> client(new LoopbackClient());
      TestServer silent({""});
      std::string uri = "http://127.0.0.1:" + std::to_string(silent.port()) + "/upload";
      Recorder rec;
      std::unique_ptr<HttpRequest> request(client->createRequest("POST", uri.c_str()));
      request->setBody("application/octet-stream", body);
      request->setTimeout(1200);
      request->start(&rec);
      ASSERT_TRUE(loop->runUntil([&] { return rec.finished(); }));
      EXPECT_EQ("Timed out fetching resource", rec.error);
      // Deleting the timed-out request hands the half-written connection to the pool to discard;
      // the passes let that finish until no descriptor is watched.
      request.reset();
      for (int i = 0; i < 5; ++i) loop->pass();
      EXPECT_EQ(0u, loop->watched());

      // A new server on a new port, so the next request needs a fresh connection from the same
      // client.
      TestServer server({"HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok"});
      uri = "http://127.0.0.1:" + std::to_string(server.port()) + "/after";
      Recorder next;
      request.reset(client->createRequest("GET", uri.c_str()));
      request->start(&next);
      ASSERT_TRUE(loop->runUntil([&] { return next.finished(); }));
      EXPECT_EQ(1, next.done) << next.error;
      request.reset();
      for (int i = 0; i < 5; ++i) loop->pass();
    }
    EXPECT_EQ(0u, loop->watched());
    // A negative value means no timer of the request or the pool is left behind.
    EXPECT_LT(plat::TimerManager::current()->msUntilNextTimer(), 0);
  }
}

}  // namespace
}  // namespace http

namespace http {
namespace {

// The real TCP connector of createPlainHttpClient, driven by 50 ms event passes for at most ten
// seconds.
TEST(NativeHttpClientTcp, FetchesOverTheTcpConnector) {
  io::FdSelectManager manager;
  std::unique_ptr<NativeHttpClient> client(createPlainHttpClient());
  TestServer server({"HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nhello"});
  std::string uri = "http://127.0.0.1:" + std::to_string(server.port()) + "/";
  Recorder rec;
  std::unique_ptr<HttpRequest> request(client->createRequest("GET", uri.c_str()));
  request->start(&rec);
  Clock::time_point end = Clock::now() + std::chrono::seconds(10);
  while (!rec.finished() && Clock::now() < end) manager.processEvents(50);
  ASSERT_EQ(rec.done, 1) << rec.error;
  SharedBody body = request->getResponseBody();
  ASSERT_TRUE(body);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(body->data()), size_t(body->length())),
            "hello");
  // A connect time of at least 1 shows that the connection step was timed.
  EXPECT_GE(request->getConnectTime(), 1);
  request.reset();
  for (int i = 0; i < 5; i++) manager.processEvents(0);
}

}  // namespace
}  // namespace http
