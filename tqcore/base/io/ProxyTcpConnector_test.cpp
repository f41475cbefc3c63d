// Proxy connections against a scripted SOCKS5 server on 127.0.0.1 (a
// thread of the test), and the proxy selection with a test fetcher.
#include <gtest/gtest.h>
#include <unistd.h>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "testsupport/LoopTest.h"
#include "testsupport/ScriptedServer.h"
#include "tqcore/base/io/ProxyFetcherConnector.h"
#include "tqcore/base/io/ProxyTcpConnector.h"
#include "tqcore/base/io/TcpConnector.h"
#include "tqcore/base/loc/LocaleSetter.h"
#include "tqcore/base/rdr/InStream.h"

namespace {

using testsupport::FakeClock;
using testsupport::LogCapture;
using testsupport::runUntil;

// Tests the proxy connectors against ScriptedProxy, a loopback server that plays a fixed byte
// script on each accepted connection and records what the client sent, with outcomes gathered by a
// Result callback and the event loop run until a report arrives. Expected traffic is built with
// bytes and compared as hex text, so a mismatch shows readable byte lists. Further tests cover the
// ten-second handshake timeout under a fake clock, ProxyError's message and user texts, and
// ProxyFetcherConnector's choice of inner connector through a test Fetcher that answers
// synchronously.
std::string bytes(std::initializer_list<int> list) {
  std::string s;
  for (int b : list) s += char(b);
  return s;
}

// Upper-case two-digit hex bytes separated by spaces, e.g. {5, 1, 0} gives "05 01 00".
std::string hex(const std::string& s) {
  static const char* digits = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : s) {
    if (!out.empty()) out += ' ';
    out += digits[c >> 4];
    out += digits[c & 15];
  }
  return out;
}

// One exchange of a scripted connection: read this many bytes, then send
// reply.
struct Step {
  // A readLen of 0 sends reply at once; an empty reply sends nothing.
  int readLen;
  std::string reply;
};

// Accepts one connection per script on 127.0.0.1 and plays it; records
// what each connection sent. After its script a connection is held until
// the peer closes it.
class ScriptedProxy {
public:
  // received_ gets one empty string per script, so a connection's index selects both its script
  // and its record.
  explicit ScriptedProxy(std::vector<std::vector<Step>> scripts)
      : scripts_(std::move(scripts)), received_(scripts_.size()) {}
  std::string received(size_t conn) {
    std::lock_guard<std::mutex> lock(mutex_);
    // An index past the scripts gives an empty string instead of failing.
    return conn < received_.size() ? received_[conn] : std::string();
  }
  int accepted() const { return server_.accepted(); }
  std::string endpoint() const { return server_.endpoint(); }

private:
  void play(int fd, size_t conn) {
    for (const Step& step : scripts_[conn]) {
      // Records byte by byte under the lock, so received() sees partial input, e.g. the 3-byte
      // greeting the timeout test waits for.
      for (int got = 0; got < step.readLen; ++got) {
        char c;
        // The peer closed early; the rest of the script is dropped.
        if (!server_.readByte(fd, c)) return;
        std::lock_guard<std::mutex> lock(mutex_);
        received_[conn] += c;
      }
      if (!step.reply.empty() && write(fd, step.reply.data(), step.reply.size()) < 0) return;
    }
    // Keeps the connection open after the script, so the client sees no shutdown; a script without
    // a reply leaves the client waiting, which the timeout test relies on.
    server_.hold(fd);
  }

  std::vector<std::vector<Step>> scripts_;
  std::vector<std::string> received_;
  std::mutex mutex_;
  // Declared last, so every member that play uses is built before the server can accept, and the
  // server is destroyed first.
  testsupport::ScriptedServer server_{scripts_.size(), [this](int fd, size_t i) { play(fd, i); }};
};

// reports counts both kinds of outcome, so the tests can wait for the first one and check that it
// came once.
struct Result : io::IoConnected {
  ~Result() override {
    // A connection handed over by a connector belongs to the test and is shut down here.
    if (io) io->shutdown(false, false);
  }
  void ioConnected(io::IoConnector&, io::Io* io_) override {
    io = io_;
    ++reports;
  }
  void ioConnectFailed(io::IoConnector&, const plat::Exception& e) override {
    error = e.str();
    // code stays empty for errors that are not ProxyErrors, such as a failed fetch.
    if (auto* p = dynamic_cast<const io::ProxyError*>(&e)) code = p->code();
    ++reports;
  }
  io::Io* io = nullptr;
  std::string error, code;
  int reports = 0;
};

const std::string Greeting = bytes({5, 1, 0});
const std::string GreetingWithAuth = bytes({5, 2, 2, 0});
const std::string Success = bytes({5, 0, 0, 1, 127, 0, 0, 1, 0x1f, 0x90});
const std::string Host12 = "abcdefgh.com";
// The name form of a CONNECT to abcdefgh.com:443: type 03, length 12, the name, port 01 BB.
const std::string ConnectHost12 = bytes({5, 1, 0, 3, 12}) + Host12 + bytes({1, 0xbb});

struct ProxyTest : ::testing::Test {
  // Runs the event loop until the connector has reported.
  bool finished(Result& r) { return runUntil(manager, [&] { return r.reports > 0; }); }
  io::FdSelectManager manager;
};

TEST_F(ProxyTest, AHostNameTargetIsSentByNameAndTheConnectionCarriesTheTargetsNames) {
  // Reads the 3-byte greeting and accepts no authentication, then reads the whole CONNECT request
  // and answers success.
  ScriptedProxy proxy({{{3, bytes({5, 0})}, {int(ConnectHost12.size()), Success}}});
  io::Socks5Connector connector(Host12.c_str(), 443, proxy.endpoint().c_str(), nullptr, nullptr);
  Result result;
  connector.start(&result);
  ASSERT_TRUE(finished(result));
  ASSERT_NE(nullptr, result.io) << result.error;
  EXPECT_EQ(hex(Greeting + ConnectHost12), hex(proxy.received(0)));
  EXPECT_STREQ("abcdefgh.com:443", result.io->displayName().str());
  EXPECT_STREQ("abcdefgh.com:443", result.io->peerEndpoint().str());
  EXPECT_STREQ("abcdefgh.com:443", result.io->resolvedPeerEndpoint().str());
  EXPECT_STREQ("abcdefgh.com", result.io->peerAddress().str());
  // Without localization getMethod gives the SOCKS5 text with the proxy's host:port.
  EXPECT_EQ("Direct TCP via SOCKS5 proxy " + proxy.endpoint(), connector.getMethod().str());
}

TEST_F(ProxyTest, NumericTargetsUseTheirAddressTypes) {
  struct Case {
    const char* host;
    std::string request;
  } cases[] = {
      {"::1", bytes({5, 1, 0, 4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 80})},
      {"[::1]", bytes({5, 1, 0, 4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 80})},
      {"192.0.2.7", bytes({5, 1, 0, 1, 192, 0, 2, 7, 0, 80})},
  };
  // The constructor unbrackets "[::1]", so it sends the same bytes as "::1".
  for (const Case& c : cases) {
    ScriptedProxy proxy({{{3, bytes({5, 0})}, {int(c.request.size()), Success}}});
    io::Socks5Connector connector(c.host, 80, proxy.endpoint().c_str(), nullptr, nullptr);
    Result result;
    connector.start(&result);
    ASSERT_TRUE(finished(result)) << c.host;
    EXPECT_EQ(hex(Greeting + c.request), hex(proxy.received(0))) << c.host;
    ASSERT_NE(nullptr, result.io) << result.error;
  }
}

TEST_F(ProxyTest, ARefusedMethodReconnectsOnceOfferingAuthentication) {
  // First connection: the 3-byte greeting is refused; second: the 4-byte greeting with
  // authentication is refused again; the third script is never used, hence two accepts.
  ScriptedProxy proxy({{{3, bytes({5, 0xff})}}, {{4, bytes({5, 0xff})}}, {{1, ""}}});
  io::Socks5Connector connector(Host12.c_str(), 443, proxy.endpoint().c_str(), nullptr, nullptr);
  Result result;
  connector.start(&result);
  ASSERT_TRUE(finished(result));
  EXPECT_EQ("AuthenticationUnsupported", result.code);
  EXPECT_EQ(hex(Greeting), hex(proxy.received(0)));
  EXPECT_EQ(hex(GreetingWithAuth), hex(proxy.received(1)));
  EXPECT_EQ(2, proxy.accepted());
}

TEST_F(ProxyTest, CredentialsFromTheEntryOrThePromptAreSent) {
  struct Prompt : io::ProxyPasswdPrompt {
    void askCredentials(const char* name, Callback* cb) override {
      asked = name;
      // Answers inside askCredentials, which methodReply detects by passwdPrompt_ being null.
      cb->setCredentials("u", "p");
    }
    void withdraw(Callback*) override { ++withdrawn; }
    std::string asked;
    int withdrawn = 0;
  } prompt;
  // The login for u/p: version 1, length 1, 'u', length 1, 'p'.
  std::string auth = bytes({1, 1, 'u', 1, 'p'});
  for (bool usePrompt : {false, true}) {
    // The proxy picks user/password (05 02), reads the 5-byte login and accepts it (01 00).
    ScriptedProxy proxy({{{4, bytes({5, 2})},
                          {5, bytes({1, 0})},
                          {int(ConnectHost12.size()), Success}}});
    io::Socks5Connector connector(Host12.c_str(), 443, proxy.endpoint().c_str(), nullptr,
                                  usePrompt ? &prompt : nullptr);
    if (!usePrompt) connector.setUserPassword("u", "p");
    Result result;
    connector.start(&result);
    ASSERT_TRUE(finished(result));
    EXPECT_NE(nullptr, result.io) << result.error;
    EXPECT_EQ(hex(GreetingWithAuth + auth + ConnectHost12), hex(proxy.received(0)));
  }
  // The prompt was asked with the proxy's host:port, whose host is 127.0.0.1.
  EXPECT_EQ(0u, prompt.asked.find("127.0.0.1:"));
}

TEST_F(ProxyTest, BadAnswersFailWithTheirCodes) {
  struct Case {
    std::string methodReply, connectReply;
    const char* code;
  } cases[] = {
      {bytes({4, 0}), "", "BadProtocol"},
      {bytes({5, 1}), "", "AuthenticationUnsupported"},
      {bytes({5, 2}), "", "AuthenticationRequired"},
      {bytes({5, 0}), bytes({5, 1, 0, 1}), "BadProtocol"},
      {bytes({5, 0}), bytes({5, 4, 0, 1}), "ConnectFailed"},
      {bytes({5, 0}), bytes({5, 8, 0, 1}), "ConnectDenied"},
      {bytes({5, 0}), bytes({5, 9, 0, 1}), "BadProtocol"},
      {bytes({5, 0}), bytes({5, 0, 0, 3, 4, 'h', 'o', 's', 't', 0, 80}), "BadProtocol"},
      {bytes({5, 0}), bytes({6, 0, 0, 1}), "BadProtocol"},
  };
  // The first three cases fail at the method reply, the rest at the CONNECT reply: replies 1 and
  // 9, a domain-name bound address and a version 6 give BadProtocol, reply 4 ConnectFailed, reply
  // 8 ConnectDenied.
  for (const Case& c : cases) {
    std::vector<Step> script{{3, c.methodReply}};
    // Cases that fail at the method reply get no CONNECT step.
    if (!c.connectReply.empty()) script.push_back({int(ConnectHost12.size()), c.connectReply});
    ScriptedProxy proxy({script});
    io::Socks5Connector connector(Host12.c_str(), 443, proxy.endpoint().c_str(), nullptr, nullptr);
    Result result;
    connector.start(&result);
    ASSERT_TRUE(finished(result)) << hex(c.methodReply + c.connectReply);
    EXPECT_EQ(c.code, result.code) << hex(c.methodReply + c.connectReply) << " " << result.error;
    // No connection may be handed over on failure.
    EXPECT_EQ(nullptr, result.io);
  }
}

TEST_F(ProxyTest, ASilentProxyFailsAfterTenSeconds) {
  // Captures the connector's log lines to check the timeout message.
  LogCapture log("testcap", "ProxyTcpConnector", 100);
  ScriptedProxy proxy({{{3, ""}}});
  // The fake clock drives the handshake timer, so the test sets the time to the millisecond.
  FakeClock clock;
  io::Socks5Connector connector(Host12.c_str(), 443, proxy.endpoint().c_str(), nullptr, nullptr);
  Result result;
  connector.start(&result);
  // Once the greeting has arrived, the handshake and its timer have started.
  ASSERT_TRUE(runUntil(manager, [&] { return proxy.received(0).size() == 3; }));
  // One millisecond short of HandshakeTimeoutMs: no report yet.
  clock.advanceMs(9999);
  manager.processEvents(0);
  EXPECT_EQ(0, result.reports);
  clock.advanceMs(1);
  manager.processEvents(0);
  ASSERT_EQ(1, result.reports);
  EXPECT_EQ("BadProtocol", result.code);
  EXPECT_EQ("Proxy error via " + proxy.endpoint() +
                ": Connecting to Proxy Server timed out (BadProtocol)",
            result.error);
  EXPECT_TRUE(log.contains("Timed out trying to connect to proxyserver " + proxy.endpoint()));
}

TEST_F(ProxyTest, AnUnreachableProxyIsABadConnection) {
  // Nothing listens on this port, so the TCP connection to the proxy fails.
  int port = testsupport::unusedLoopbackPort();
  io::Socks5Connector connector("target", 443, ("127.0.0.1:" + std::to_string(port)).c_str(),
                                nullptr, nullptr);
  Result result;
  connector.start(&result);
  ASSERT_TRUE(finished(result));
  EXPECT_EQ("BadConnection", result.code);
}

TEST(ProxyError, MessagesAndUserTexts) {
  // Fixes the language, so the localized texts are English.
  loc::LocaleSetter english("en");
  // Without detail the code word fills in, so it appears twice.
  io::ProxyError plain(io::ProxyError::BadProtocol, "p:1080");
  EXPECT_STREQ("Proxy error via p:1080: BadProtocol (BadProtocol)", plain.str());
  EXPECT_STREQ("ProxyError", plain.typeName());
  // An unknown code still appears in parentheses, with "invalid" as the detail.
  io::ProxyError odd("Nonsense", "p:1080");
  EXPECT_STREQ("Proxy error via p:1080: invalid (Nonsense)", odd.str());

  struct Case {
    io::ProxyError error;
    const char* defaultText;
    const char* text;
  } cases[] = {
      {io::ProxyError(io::ProxyError::ConnectionError, "p:1", "x",
                      &static_cast<const plat::Exception&>(rdr::EndOfStream("End of IO stream"))),
       nullptr, "Unable to connect via p:1: disconnected by proxy"},
      {io::ProxyError(io::ProxyError::BadConnection, "p:1", nullptr,
                      &static_cast<const plat::Exception&>(
                          plat::SystemException("connect", ECONNREFUSED))),
       nullptr, "Unable to connect via p:1: The connection was refused by the computer"},
      {io::ProxyError(io::ProxyError::ConnectDenied, "p:1"), "denied", "Unable to connect via p:1: denied"},
      {io::ProxyError(io::ProxyError::ConnectionError, "p:1", "x",
                      &static_cast<const plat::Exception&>(plat::Exception("cause text"))),
       nullptr, "Unable to connect via p:1: cause text"},
  };
  // An end-of-stream cause gives "disconnected by proxy", a refused connect the system's text for
  // it, no cause the default text, and any other cause its own message.
  for (const Case& c : cases)
    EXPECT_STREQ(c.text, c.error.localizedMessage(c.defaultText).str());
}

// Proxy selection ---------------------------------------------------------------------

struct Fetcher : io::ProxyFetcher {
  Fetcher(std::string proxy, int* deleted) : proxy(std::move(proxy)), deleted(deleted) {}
  ~Fetcher() override { ++*deleted; }
  // Answers synchronously inside fetch, so the whole choice happens within startConnect.
  void fetch(io::ProxyFetcherCallback* cb) override {
    io::ProxyCredentials credentials;
    // "fail" makes the fetcher report an error instead of an entry.
    if (proxy == "fail")
      cb->proxyFetchFailed(this, plat::Exception("no settings"));
    else
      cb->proxiesFetched(this, proxy.c_str(), credentials);
  }
  std::string proxy;
  int* deleted;
};

TEST_F(ProxyTest, TheFetchedProxyChoosesTheConnector) {
  LogCapture log("testcap", "ProxyFetcherConnector", 100);
  // This proxy serves only the end-to-end connection after the cases.
  ScriptedProxy proxy({{{3, bytes({5, 0})}, {int(ConnectHost12.size()), Success}}});
  struct Case {
    std::string proxy;
    const char* logLine;
    std::string innerProxy;  // the SOCKS proxy chosen, or "" for a TCP connector
  } cases[] = {
      {"", "Using direct connection", ""},
      {"direct://", "Using direct connection", ""},
      {"ftp://127.0.0.1:1", "Unknown proxy type 'ftp', using direct", ""},
      {"socks5://127.0.0.1", "Using SOCKS 5 proxy 127.0.0.1", "127.0.0.1:1080"},
      {"socks://u:p@127.0.0.1:99", "Using SOCKS 5 proxy 127.0.0.1:99", "127.0.0.1:99"},
  };
  for (const Case& c : cases) {
    int deleted = 0;
    // The connector takes ownership of the fetcher.
    io::ProxyFetcherConnector connector("localhost", 443, new Fetcher(c.proxy, &deleted));
    EXPECT_STREQ("Direct TCP via proxy settings", connector.getMethod().str());
    // Called directly, so the inner connector exists once it returns.
    connector.startConnect();
    // The fetcher was deleted inside its own callback.
    EXPECT_EQ(1, deleted) << c.proxy;
    EXPECT_TRUE(log.contains(c.logLine)) << c.proxy;
    if (c.innerProxy.empty()) {
      auto* tcp = dynamic_cast<io::TcpConnector*>(connector.inner());
      ASSERT_NE(nullptr, tcp) << c.proxy;
      // Direct and unknown entries both connect straight to the target.
      EXPECT_STREQ("localhost", tcp->host());
      EXPECT_EQ(443, tcp->port());
    } else {
      auto* socks = dynamic_cast<io::Socks5Connector*>(connector.inner());
      ASSERT_NE(nullptr, socks) << c.proxy;
      // proxyName carries the default port 1080 when the entry has none, and the entry's port
      // otherwise.
      EXPECT_EQ(c.innerProxy, socks->proxyName());
    }
  }

  int deleted = 0;
  io::ProxyFetcherConnector through(Host12.c_str(), 443,
                                    new Fetcher("socks5://" + proxy.endpoint(), &deleted));
  Result result;
  // start goes through the base class, so the loop has to run before a result exists.
  through.start(&result);
  ASSERT_TRUE(finished(result));
  ASSERT_NE(nullptr, result.io) << result.error;
  EXPECT_STREQ("abcdefgh.com:443", result.io->displayName().str());
  // After connecting, getMethod is the inner Socks5Connector's.
  EXPECT_EQ("Direct TCP via SOCKS5 proxy " + proxy.endpoint(), through.getMethod().str());
}

TEST_F(ProxyTest, FetchFailuresAndMissingHttpSupportReachTheCaller) {
  struct Case {
    const char* proxy;
    const char* error;
  } cases[] = {
      {"fail", "no settings"},
      {"http://127.0.0.1", "HTTP CONNECT proxies are not available"},
  };
  for (const Case& c : cases) {
    int deleted = 0;
    io::ProxyFetcherConnector connector("target", 443, new Fetcher(c.proxy, &deleted));
    Result result;
    connector.start(&result);
    ASSERT_TRUE(finished(result));
    // The caller gets the exception's message unchanged, and no code, since neither error is a
    // ProxyError.
    EXPECT_EQ(c.error, result.error);
    // The fetcher is gone after a failed fetch and after a failed choice of connector alike.
    EXPECT_EQ(1, deleted);
  }

  // Static, so the capture-less lambda, which must convert to a function pointer, can write it.
  static std::string madeFor;
  io::ProxyFetcherConnector::setHttpConnectFactory(
      [](const char* host, int port, const char* proxyName, io::ProxyPasswdPrompt* prompt)
          -> io::ProxyTcpConnector* {
        madeFor = proxyName;
        // Any ProxyTcpConnector will do; only the arguments the factory receives matter here.
        return new io::Socks5Connector(host, port, proxyName, nullptr, prompt);
      });
  int deleted = 0;
  io::ProxyFetcherConnector connector("target", 443, new Fetcher("http://127.0.0.1", &deleted));
  // The entry has no port, so the factory receives port 80.
  connector.startConnect();
  EXPECT_EQ("127.0.0.1:80", madeFor);
  // Clears the process-wide factory, so later tests see none.
  io::ProxyFetcherConnector::setHttpConnectFactory(nullptr);
}

}  // namespace
