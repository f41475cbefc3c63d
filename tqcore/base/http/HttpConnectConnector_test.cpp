// The CONNECT exchange against a scripted HTTP proxy on 127.0.0.1 (a thread
// of the test): the request text, body skipping, Basic authorisation with
// stored or prompted credentials, reconnecting after "Connection: close",
// and how each failure is reported.
#include "tqcore/base/http/HttpConnectConnector.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <mutex>
#include <string>
#include <vector>

#include "testsupport/LogCapture.h"
#include "testsupport/ScriptedServer.h"
#include "testsupport/MaskedHttp.h"
#include "tqcore/base/http/HttpDate.h"
#include "tqcore/base/http/ProxySettings.h"
#include "tqcore/base/io/FdSelectManager.h"
#include "tqcore/base/io/ProxyFetcherConnector.h"
#include "tqcore/base/loc/LocaleSetter.h"
#include "tqcore/base/os/AppInfo.h"
#include "tqcore/base/rdr/InStream.h"

namespace {

// The User-Agent names the application.
const bool appSet = (os::AppInfo::setApp("ploxaconnectsetup"), true);

using testsupport::masked;

// One answer of the proxy to one request header block; close ends the
// connection after it.
struct Answer {
  std::string text;
  bool close = false;
};

// Accepts one connection per script and answers each request header block
// with the script's next answer; records the blocks. After its script a
// connection is held until the peer closes it.
class ScriptedProxy {
public:
  explicit ScriptedProxy(std::vector<std::vector<Answer>> scripts) : scripts_(std::move(scripts)) {
    endpoint = server_.endpoint();
  }
  // The request blocks received so far, over all connections.
  std::vector<std::string> requests() {
    std::lock_guard<std::mutex> lock(mutex_);
    return requests_;
  }
  int accepted() const { return server_.accepted(); }
  std::string endpoint;

private:
  void play(int fd, const std::vector<Answer>& script) {
    for (const Answer& answer : script) {
      std::string block;
      char c;
      while (block.size() < 4 || block.compare(block.size() - 4, 4, "\r\n\r\n") != 0) {
        if (!server_.readByte(fd, c)) return;
        block += c;
      }
      {
        std::lock_guard<std::mutex> lock(mutex_);
        requests_.push_back(block);
      }
      if (write(fd, answer.text.data(), answer.text.size()) < 0 || answer.close) return;
    }
    server_.hold(fd);
  }

  std::vector<std::vector<Answer>> scripts_;
  std::vector<std::string> requests_;
  std::mutex mutex_;
  testsupport::ScriptedServer server_{scripts_.size(),
                                      [this](int fd, size_t i) { play(fd, scripts_[i]); }};
};

// Reads what arrives on a handed-over connection.
struct Result : io::IoConnected, io::IoHandler {
  ~Result() override {
    if (io) io->shutdown(false, false);
  }
  void ioConnected(io::IoConnector&, io::Io* io_) override {
    io = io_;
    ++reports;
    io->setHandler(this);
  }
  void ioConnectFailed(io::IoConnector&, const plat::Exception& e) override {
    error = e.str();
    if (auto* p = dynamic_cast<const io::ProxyError*>(&e)) code = p->code();
    ++reports;
  }
  void ioReadable(io::Io& from) override {
    rdr::InStream* in = from.getInStream();
    while (in->check(false, 1)) data += char(in->readU8());
  }
  void ioWritable(io::Io&) override {}
  void ioShutdown(io::Io&) override { io = nullptr; }
  io::Io* io = nullptr;
  std::string error, code, data;
  int reports = 0;
};

struct Prompt : io::ProxyPasswdPrompt {
  void askCredentials(const char* proxyName, Callback* cb) override {
    asked = proxyName;
    callback = cb;
  }
  void withdraw(Callback* cb) override {
    if (cb == callback) callback = nullptr;
    ++withdrawn;
  }
  std::string asked;
  Callback* callback = nullptr;
  int withdrawn = 0;
};

const std::string Basic407 =
    "HTTP/1.1 407 Proxy Authentication Required\r\n"
    "Proxy-Authenticate: bAsIc realm=\"proxy\"\r\nContent-Length: 5\r\n\r\nnope!";
const std::string Close407 =
    "HTTP/1.1 407 Proxy Authentication Required\r\nConnection: Keep-Alive, CLOSE\r\n"
    "Proxy-Authenticate: Basic realm=\"proxy\"\r\nContent-Length: 5\r\n\r\nnope!";
const std::string Ok200 = "HTTP/1.1 200 Connection established\r\n\r\n";
// "user:s3cret-pw" in Base64.
const std::string AuthLine = "Proxy-Authorization: Basic dXNlcjpzM2NyZXQtcHc=\r\n";

struct HttpConnectTest : ::testing::Test {
  bool finished(Result& r) {
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (r.reports == 0 && std::chrono::steady_clock::now() < end) manager.processEvents(50);
    return r.reports > 0;
  }
  io::FdSelectManager manager;
};

TEST_F(HttpConnectTest, ConnectRequestAndBodySkippedBeforeTheTunnel) {
  // An IPv6 target is written in brackets, as the request's authority form
  // needs.
  struct Case {
    const char* host;
    int port;
    std::string authority;
  } cases[] = {
      {"target.example", 443, "target.example:443"},
      {"fe80::1", 8443, "[fe80::1]:8443"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.host);
    ScriptedProxy proxy({{{"HTTP/1.0 200 OK\r\nContent-Length: \t2 \r\n\r\nabtunnel"}}});
    http::HttpConnectConnector connector(c.host, c.port, proxy.endpoint.c_str(), nullptr,
                                         nullptr);
    Result result;
    connector.start(&result);
    ASSERT_TRUE(finished(result));
    ASSERT_NE(nullptr, result.io) << result.error;
    EXPECT_EQ(c.authority, result.io->displayName().str());
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (result.data.size() < 6 && std::chrono::steady_clock::now() < end)
      manager.processEvents(50);
    EXPECT_EQ("tunnel", result.data);

    ASSERT_EQ(1u, proxy.requests().size());
    EXPECT_EQ("CONNECT " + c.authority + " HTTP/1.1\r\nHost: " + c.authority +
                  "\r\nDate: <date>\r\nProxy-Connection: keep-alive\r\nUser-Agent: <agent>\r\n"
                  "Content-Length: 0\r\n\r\n",
              masked(proxy.requests()[0]));
    EXPECT_EQ("Direct TCP via HTTP CONNECT proxy " + proxy.endpoint, connector.getMethod().str());
  }
}

TEST_F(HttpConnectTest, ProxyAnswersAndTheirOutcome) {
  struct Case {
    const char* label;
    std::vector<std::vector<Answer>> scripts;
    bool credentials;
    const char* code;     // empty: connected
    const char* message;  // part of the error text
    size_t requests;      // CONNECTs the proxy received
    int connections;
  } cases[] = {
      {"407 then 200 on the same connection", {{{Basic407}, {Ok200}}}, true, "", "", 2, 1},
      {"407 closing the connection", {{{Close407, true}}, {{Ok200}}}, true, "", "", 2, 2},
      {"second 407", {{{Basic407}, {Basic407}}}, true, "AuthenticationFailed",
       "(AuthenticationFailed)", 2, 1},
      {"403 after credentials", {{{Basic407}, {"HTTP/1.1 403 Forbidden\r\n\r\n"}}}, true,
       "AuthenticationFailed", "", 2, 1},
      {"407 without credentials", {{{Basic407}}}, false, "AuthenticationRequired", "", 1, 1},
      {"407 offering another scheme",
       {{{"HTTP/1.1 407 No\r\nProxy-Authenticate: NTLM\r\nContent-Length: 0\r\n\r\n"}}}, true,
       "AuthenticationUnsupported", ") [Proxy-Authenticate:NTLM]", 1, 1},
      {"407 offering nothing", {{{"HTTP/1.1 407 No\r\n\r\n"}}}, true, "BadProtocol", "", 1, 1},
      {"502", {{{"HTTP/1.1 502 Bad Gateway\r\n\r\n"}}}, true, "ConnectFailed",
       "HTTP status 502 (Bad Gateway)", 1, 1},
      {"504", {{{"HTTP/1.1 504 Gateway Timeout\r\n\r\n"}}}, true, "ConnectFailed", "", 1, 1},
      {"403", {{{"HTTP/1.1 403 Forbidden\r\n\r\n"}}}, true, "ConnectDenied",
       "HTTP status 403 (Forbidden)", 1, 1},
      {"500", {{{"HTTP/1.1 500 Oops\r\n\r\n"}}}, true, "BadProtocol", "", 1, 1},
      {"garbled status line", {{{"HTTP/1.1 2x0 OK\r\n\r\n"}}}, true, "BadProtocol",
       "Bad first line", 1, 1},
      {"body too long", {{{"HTTP/1.1 200 OK\r\nContent-Length: 1000001\r\n\r\n"}}}, true,
       "ConnectionError", "Bad Content-Length header (1000001)", 1, 1},
      {"body length not a number", {{{"HTTP/1.1 200 OK\r\nContent-Length: 1 2\r\n\r\n"}}}, true,
       "ConnectionError", "Bad Content-Length header (1 2)", 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    testsupport::LogCapture log("connectlog", "*", 1000);
    ScriptedProxy proxy(c.scripts);
    Result result;
    {
      http::HttpConnectConnector connector("10.1.2.3", 8443, proxy.endpoint.c_str(), nullptr,
                                           nullptr);
      if (c.credentials) connector.setUserPassword("user", "s3cret-pw");
      connector.start(&result);
      ASSERT_TRUE(finished(result));
      EXPECT_EQ(c.code, result.code);
      EXPECT_NE(std::string::npos, result.error.find(c.message)) << result.error;
      EXPECT_EQ(std::string(c.code).empty(), result.io != nullptr) << result.error;
    }
    std::vector<std::string> requests = proxy.requests();
    ASSERT_EQ(c.requests, requests.size());
    EXPECT_EQ(std::string::npos, requests[0].find("Proxy-Authorization"));
    if (c.requests > 1) {
      EXPECT_EQ(0u, requests[1].find("CONNECT 10.1.2.3:8443 HTTP/1.1\r\n")) << requests[1];
      EXPECT_NE(std::string::npos, requests[1].find("\r\n" + AuthLine + "\r\n")) << requests[1];
    }
    EXPECT_EQ(c.connections, proxy.accepted());
    // A failure is logged; neither the password nor its encoding is.
    if (*c.code) {
      EXPECT_FALSE(log.texts().empty());
    }
    for (const std::string& text : log.texts()) {
      EXPECT_EQ(std::string::npos, text.find("s3cret")) << text;
      EXPECT_EQ(std::string::npos, text.find("dXNlcjpzM2NyZXQtcHc=")) << text;
    }
  }
}

TEST_F(HttpConnectTest, TargetThatWouldSplitTheRequestIsRefusedBeforeAnythingIsSent) {
  loc::LocaleSetter english("en");
  for (const char* host : {"target.example\r\nX-Injected: 1", "target.example\nX: 1",
                           "a b.example", "tab\t.example"}) {
    SCOPED_TRACE(testing::PrintToString(std::string(host)));
    ScriptedProxy proxy({{{Ok200}}});
    Result result;
    {
      http::HttpConnectConnector connector(host, 443, proxy.endpoint.c_str(), nullptr, nullptr);
      connector.start(&result);
      ASSERT_TRUE(finished(result));
    }
    EXPECT_EQ(nullptr, result.io);
    EXPECT_EQ("ConnectionError", result.code);
    EXPECT_NE(std::string::npos, result.error.find("Illegal character in request target"))
        << result.error;
    for (int i = 0; i < 5; ++i) manager.processEvents(10);
    EXPECT_TRUE(proxy.requests().empty());
  }
}

TEST_F(HttpConnectTest, PromptedCredentialsAreAskedOnceAndWithdrawnOnDeletion) {
  for (bool closeAfter407 : {false, true}) {
    SCOPED_TRACE(closeAfter407);
    std::vector<std::vector<Answer>> scripts = {{{Basic407}, {Ok200}}};
    if (closeAfter407) scripts = {{{Close407, true}}, {{Ok200}}};
    ScriptedProxy proxy(scripts);
    Prompt prompt;
    http::HttpConnectConnector connector("h", 443, proxy.endpoint.c_str(), nullptr, &prompt);
    Result result;
    connector.start(&result);
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!prompt.callback && result.reports == 0 && std::chrono::steady_clock::now() < end)
      manager.processEvents(50);
    ASSERT_NE(nullptr, prompt.callback) << result.error;
    EXPECT_EQ(proxy.endpoint, prompt.asked);
    prompt.callback->setCredentials("user", "s3cret-pw");
    ASSERT_TRUE(finished(result));
    ASSERT_NE(nullptr, result.io) << result.error;
    ASSERT_EQ(2u, proxy.requests().size());
    EXPECT_NE(std::string::npos, proxy.requests()[1].find(AuthLine));
    EXPECT_EQ(closeAfter407 ? 2 : 1, proxy.accepted());
  }

  ScriptedProxy proxy({{{Basic407}}});
  Prompt prompt;
  Result result;
  {
    http::HttpConnectConnector connector("h", 443, proxy.endpoint.c_str(), nullptr, &prompt);
    connector.start(&result);
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!prompt.callback && std::chrono::steady_clock::now() < end) manager.processEvents(50);
    ASSERT_NE(nullptr, prompt.callback);
  }
  EXPECT_EQ(nullptr, prompt.callback);
  EXPECT_EQ(1, prompt.withdrawn);
  EXPECT_EQ(0, result.reports);
}

// A settings source naming an HTTP proxy with credentials.
struct Source : http::ProxySettingsSource {
  explicit Source(const std::string& url) : url_(url) {}
  bool useKeychain() override { return false; }
  plat::String getProxyServer() override { return plat::String(url_.c_str()); }
  plat::String getUserName() override { return plat::String("user"); }
  plat::SecureString getPassword() override { return plat::SecureString("s3cret-pw"); }
  std::string url_;
};

TEST_F(HttpConnectTest, ProxySettingsReachTheConnectorInEveryLanguage) {
  ScriptedProxy proxy({{{Basic407}, {Ok200}}});
  Source source("http://" + proxy.endpoint);
  http::ProxySettingsSource* holder = &source;
  std::unique_ptr<io::ProxyFetcherConnector> connector(
      http::makeProxyConnector(holder, "target", 443, nullptr));
  Result result;
  connector->start(&result);
  ASSERT_TRUE(finished(result));
  ASSERT_NE(nullptr, result.io) << result.error;
  ASSERT_EQ(2u, proxy.requests().size());
  EXPECT_NE(std::string::npos, proxy.requests()[1].find(AuthLine));
  EXPECT_EQ("Direct TCP via HTTP CONNECT proxy " + proxy.endpoint, connector->getMethod().str());
  {
    // The localised text is made in the language in force when the
    // connector is made.
    loc::LocaleSetter german("de");
    http::HttpConnectConnector inGerman("target", 443, "p:8080", nullptr, nullptr);
    EXPECT_STREQ("Direktes TCP über HTTP CONNECT-Proxy p:8080", inGerman.getMethod(true).str());
  }
}

}  // namespace
