/*
 * Tests the proxy decision built from macOS settings: bypass-list matching, the manual choice
 * among SOCKS, HTTPS and HTTP entries, masking of credentials in the log, reading of PAC result
 * lists, and PAC scripts run on a run loop. Settings are installed from a settings text through
 * CFNetworkStandInSetSystemProxySettings. Fetchers are built as the product builds them, through
 * makeSystemFetcher or makePacFetcher. Fetchers that answer at once are checked with syncAnswer.
 * PAC fetchers answer later, so the PacScript fixture spins the run loop and can shift a monotonic
 * clock override to expire the 60-second timeout without waiting. Capture keeps what the
 * "ProxySettings" source logs, so reasons and masked lines can be checked.
 */
#include "tqcore/base/http/MacProxySettings.h"

#include <gtest/gtest.h>
#include <unistd.h>
#include <time.h>

#include <atomic>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "CFNetwork/CFNetworkStandIn.h"
#include "CoreFoundation/CFRunLoop.h"
#include "testsupport/LogRecord.h"
#include "testsupport/Loopback.h"
#include "testsupport/TempDir.h"
#include "tqcore/base/io/IoRunLoopManager.h"
#include "tqcore/base/io/ProxyFetcherConnector.h"
#include "tqcore/base/plat/LogDest.h"
#include "tqcore/base/plat/Time.h"

namespace http {
namespace {

// Records what "ProxySettings" logs while it lives.
class Capture : public plat::LogDest {
public:
  // The override names the "ProxySettings" source, this destination and level 100, which is the
  // level has() matches.
  Capture() : LogDest("capproxy") {
    plat::setLogOverride("ProxySettings:capproxy:100");
    plat::initLogging();
  }
  // Tests that loop build one Capture per case, so has() sees only that case's records.
  ~Capture() override { plat::setLogOverride(nullptr); }
  void write(int level, const char* source, const char* text) override {
    records.push_back({level, source, text});
  }
  // True only for a whole-text match, at level 100, from "ProxySettings"; a substring does not
  // count.
  bool has(const std::string& text) const {
    for (const auto& r : records)
      if (r.text == text && r.level == 100 && r.source == "ProxySettings") return true;
    return false;
  }
  std::vector<testsupport::LogRecord> records;
};

// Records whichever of the two answers arrives. done is set by both, so a test tells success from
// failure by uri or error. The strings are copied out so they stay valid after the call returns.
struct Answer : io::ProxyFetcherCallback {
  bool done = false;
  std::string uri;
  std::string user;
  std::string password;
  std::string error;
  void proxiesFetched(io::ProxyFetcher*, const char* proxyUri,
                      const io::ProxyCredentials& c) override {
    done = true;
    uri = proxyUri;
    user = c.user.str();
    password = c.password.str();
  }
  void proxyFetchFailed(io::ProxyFetcher*, const plat::Exception& e) override {
    done = true;
    error = e.str();
  }
};

// Makes the system settings those of a settings text while it lives.
class SystemSettings {
public:
  // The dictionary comes from a Copy function, so this code owns it and releases its reference
  // after installing it.
  explicit SystemSettings(const char* text) {
    CFDictionaryRef dict = CFNetworkStandInCopySettingsFromText(text);
    CFNetworkStandInSetSystemProxySettings(dict);
    CFRelease(dict);
  }
  // Clearing on destruction keeps one case's settings out of the next loop iteration or test.
  ~SystemSettings() { CFNetworkStandInSetSystemProxySettings(nullptr); }
};

// makeSystemFetcher returns a new fetcher the caller owns, so it is wrapped at once. The
// credentials passed are empty, so any user or password comes from the settings.
std::unique_ptr<io::ProxyFetcher> systemFetcher(const char* host, int port) {
  ProxyTarget target;
  target.host.assign(host);
  target.port = port;
  return std::unique_ptr<io::ProxyFetcher>(
      MacProxySettings::makeSystemFetcher(target, io::ProxyCredentials()));
}

// The answer of a fetcher that answers at once.
std::string syncAnswer(io::ProxyFetcher* f) {
  Answer a;
  f->fetch(&a);
  EXPECT_TRUE(a.done);
  return a.done ? a.uri : "<none>";
}

TEST(MacProxySettings, BypassListTokens) {
  struct Case {
    const char* list;
    const char* host;
    int port;
    bool bypassed;
  } cases[] = {
      {"*.d", "a.d", 443, true},
      {"*.d", "x.y.D", 443, true},
      {"*.d", "d", 443, false},
      {"*.d", "ad", 443, false},
      {".d", "a.d", 443, true},
      {"10.0.0.0/8", "10.1.2.3", 443, true},
      {"10.0.0.0/8", "11.1.2.3", 443, false},
      {"10.0.0.0/8", "ten.d", 443, false},
      {"fe80::/10", "fe80::1", 443, true},
      {"<local>", "intranet", 443, true},
      {"<local>", "intranet.corp", 443, false},
      {"h:8080", "h", 8080, true},
      {"h:8080", "h", 443, false},
      {"h", "H", 80, true},
      {"*", "10.9.9.9", 1, true},
      {"h.d", "10.9.9.9", 1, false},
      {"host", "host.", 443, true},
      {".d", "a.d.", 443, true},
      {"foo, bar\t*.d", "x.d", 443, true},
      {"foo,,bar", "baz", 443, false},
      {"[::1]:99", "::1", 99, true},
      {"::1", "::1", 443, true},
      {"fe80::1", "fe80::1", 8080, true},
      {"fe80::1", "fe80::2", 8080, false},
  };
  for (const Case& c : cases) {
    std::map<ProxyKind, ProxyEntry> entries;
    entries[ProxyKindBypass].text.assign(c.list);
    MacProxySettings s(c.host, c.port, std::move(entries));
    EXPECT_EQ(c.bypassed, s.isBypassed()) << c.list << " / " << c.host << ":" << c.port;
  }
}

TEST(MacProxySettings, ManualSettingsChooseSocksThenHttpsThenHttp) {
  struct Case {
    const char* settings;
    const char* host;
    const char* answer;
  } cases[] = {
      {"HTTPSProxy = hs\nHTTPSPort = 8443\nHTTPProxy = hp\nHTTPPort = 8080", "t", "http://hs:8443"},
      {"HTTPSProxy = hs\nHTTPSPort = 8443\nSOCKSProxy = s\nSOCKSPort = 1081", "t", "socks://s:1081"},
      {"HTTPSEnable = false\nHTTPSProxy = hs\nHTTPProxy = hp\nHTTPPort = 8080", "t", "http://hp:8080"},
      {"HTTPProxy = hp", "t", "http://hp:80"},
      {"HTTPProxy = hp\nHTTPPort = x", "t", "http://hp:80"},
      {"SOCKSProxy = s", "t", "socks://s:1080"},
      {"HTTPEnable = 1\nHTTPProxy = hp\nHTTPPort = 3128", "t", "http://hp:3128"},
      {"HTTPProxy = ::1\nHTTPPort = 3128", "t", "http://[::1]:3128"},
      {"HTTPProxy = fe80::1", "t", "http://[fe80::1]:80"},
      {"", "t", "direct://"},
      {"HTTPProxy = hp\nExceptionsList = *.local, 10.0.0.0/8", "a.local", "direct://"},
      {"HTTPProxy = hp\nExceptionsList = *.local, 10.0.0.0/8", "10.2.3.4", "direct://"},
      {"HTTPProxy = hp\nExceptionsList = *.local", "a.remote", "http://hp:80"},
      {"HTTPProxy = hp\nExcludeSimpleHostnames = true", "intranet", "direct://"},
      {"HTTPProxy = hp\nExcludeSimpleHostnames = true", "a.b", "http://hp:80"},
      {"HTTPProxy = hp\nProxyAutoConfigEnable = -1\nProxyAutoConfigURLString = file:///x",
       "t", "http://hp:80"},
      {"HTTPProxy = hp\nProxyAutoConfigEnable = 0\nProxyAutoConfigURLString = file:///x",
       "t", "http://hp:80"},
      {"HTTPProxy = hp\nProxyAutoConfigEnable = true", "t", "http://hp:80"},
  };
  for (const Case& c : cases) {
    SystemSettings settings(c.settings);
    std::unique_ptr<io::ProxyFetcher> f = systemFetcher(c.host, 443);
    EXPECT_EQ(c.answer, syncAnswer(f.get())) << c.settings;
  }
}

// "1", "true" and "7" each turn PAC on when a URL is set, and the manual HTTP proxy is then
// ignored. Only the fetcher's type is checked, because a PacFetcher answers only on the run loop.
TEST(MacProxySettings, PacSwitchWinsOverManualSettings) {
  for (const char* on : {"1", "true", "7"}) {
    std::string text = std::string("HTTPProxy = hp\nProxyAutoConfigURLString = file:///p.pac\n") +
                       "ProxyAutoConfigEnable = " + on;
    SystemSettings settings(text.c_str());
    std::unique_ptr<io::ProxyFetcher> f = systemFetcher("t", 443);
    EXPECT_NE(nullptr, dynamic_cast<MacProxySettings::PacFetcher*>(f.get())) << on;
  }
}

// SOCKS version 4 makes the SOCKS entry unusable and HTTPS is unset, so the HTTP entry is taken.
// The user and password inside "u:pw@hp:3128" replace the caller's user "other" and reach the
// answer, while the log shows them as "***".
TEST(MacProxySettings, SocksVersionOtherThanFiveSkipsSocks) {
  Capture capture;
  std::map<ProxyKind, ProxyEntry> entries;
  entries[ProxyKindSocks].text.assign("s:1080");
  entries[ProxyKindSocksVersion].text.assign("4");
  entries[ProxyKindHttp].text.assign("u:pw@hp:3128");
  MacProxySettings s("t", 443, std::move(entries));
  io::ProxyCredentials creds;
  creds.user.assign("other");
  std::unique_ptr<io::ProxyFetcher> f = s.makeFetcher(creds);
  // makeFetcher gives null when no proxy is set, so the fetch below needs this check.
  ASSERT_NE(nullptr, f);
  Answer a;
  f->fetch(&a);
  EXPECT_EQ("http://hp:3128", a.uri);
  EXPECT_EQ("u", a.user);
  EXPECT_EQ("pw", a.password);
  EXPECT_TRUE(capture.has("Socks version 4 is not supported"));
  EXPECT_TRUE(capture.has("HTTP proxy is http://***:***@hp:3128"));
  EXPECT_TRUE(capture.has("HTTPS proxy is not set"));
}

// The logged line of a proxy entry hides everything up to the entry's
// last "@", whatever characters the user name and password hold.
TEST(MacProxySettings, ProxyLineHidesUserAndPassword) {
  struct Case {
    const char* text;
    const char* secret;  // no log line holds it
    const char* line;
  } cases[] = {
      {"u:p/w-secret@hp:3128", "w-secret", "HTTP proxy is http://***:***@hp:3128"},
      {"u:p[w-secret@hp:3128", "w-secret", "HTTP proxy is http://***:***@hp:3128"},
      {"u:p]w-secret@hp:3128", "w-secret", "HTTP proxy is http://***:***@hp:3128"},
      {"u:p#w-secret@hp:3128", "w-secret", "HTTP proxy is http://***:***@hp:3128"},
      {"u:p?w-secret@hp:3128", "w-secret", "HTTP proxy is http://***:***@hp:3128"},
      {"u:p@w-secret@hp:3128", "w-secret", "HTTP proxy is http://***:***@hp:3128"},
      {"u:p%41w-secret@hp:3128", "w-secret", "HTTP proxy is http://***:***@hp:3128"},
      {"http://u:p/w-secret@hp:3128", "w-secret", "HTTP proxy is http://***:***@hp:3128"},
      {"HTTPS://u:p[w-secret@hp", "w-secret", "HTTP proxy is https://***:***@hp"},
      {"us/er-name:pw@hp:3128", "er-name", "HTTP proxy is http://***:***@hp:3128"},
      {"us[er-name:pw@hp:3128", "er-name", "HTTP proxy is http://***:***@hp:3128"},
      {"us]er-name:pw@hp:3128", "er-name", "HTTP proxy is http://***:***@hp:3128"},
      {"us#er-name:pw@hp:3128", "er-name", "HTTP proxy is http://***:***@hp:3128"},
      {"us?er-name:pw@hp:3128", "er-name", "HTTP proxy is http://***:***@hp:3128"},
      {"us@er-name:pw@hp:3128", "er-name", "HTTP proxy is http://***:***@hp:3128"},
      {"us%41er-name:pw@hp:3128", "er-name", "HTTP proxy is http://***:***@hp:3128"},
      {"us%er-name@hp:3128", "er-name", "HTTP proxy is invalid"},
      // A control character after the "@" cannot start a line of its own.
      {"u:p/w-secret@hp\nFake: line", "w-secret", "HTTP proxy is http://***:***@hp~^JFake: line"},
  };
  for (const Case& c : cases) {
    // A new Capture per case, so has() and the secret scan see only this case's records.
    Capture capture;
    std::map<ProxyKind, ProxyEntry> entries;
    entries[ProxyKindHttp].text.assign(c.text);
    MacProxySettings s("t", 443, std::move(entries));
    plat::String user;
    plat::SecureString password;
    // The result is ignored, because only the log is under test here.
    s.getProxy(ProxyKindHttp, "http", "https", user, password);
    EXPECT_TRUE(capture.has(c.line)) << c.text;
    // Every record is scanned, not only the masked line, so a secret in any other log line fails
    // the case too.
    for (const auto& r : capture.records)
      EXPECT_EQ(std::string::npos, r.text.find(c.secret)) << c.text << ": " << r.text;
  }
  // Credentials of the entry's own are hidden the same way.
  Capture capture;
  // The text holds no credentials but the entry's user field is set. The log still shows the
  // masked form, and getProxy returns only "hp:3128", with the credentials going out through user
  // and password.
  std::map<ProxyKind, ProxyEntry> entries;
  entries[ProxyKindHttp].text.assign("hp:3128");
  entries[ProxyKindHttp].user.assign("u");
  MacProxySettings s("t", 443, std::move(entries));
  plat::String user;
  plat::SecureString password;
  EXPECT_EQ(std::string("hp:3128"), s.getProxy(ProxyKindHttp, "http", "https", user, password).str());
  EXPECT_TRUE(capture.has("HTTP proxy is http://***:***@hp:3128"));
}

TEST(MacProxySettings, PacResultListsAreReadInOrder) {
  struct Case {
    const char* answer;
    const char* uri;
  } cases[] = {
      {"PROXY h:3128; DIRECT", "http://h:3128"},
      {"DIRECT; PROXY h:3128", "direct://"},
      {"SOCKS4 s4:1080; SOCKS s:1080", "socks://s:1080"},
      {"HTTPS hs:443", "http://hs:443"},
      {"bogus; PROXY nport; PROXY [::1]:8080", "http://[::1]:8080"},
  };
  for (const Case& c : cases) {
    CFArrayRef list = CFNetworkStandInCopyProxiesFromPacAnswer(c.answer);
    std::unique_ptr<io::ProxyFetcher> f =
        MacProxySettings::PacFetcher::fetcherFromPacResult(list, io::ProxyCredentials());
    // The list is released before the answer is read, so the fetcher must not depend on it
    // afterwards.
    CFRelease(list);
    EXPECT_EQ(c.uri, syncAnswer(f.get())) << c.answer;
  }
  // A list with no usable entry makes fetcherFromPacResult throw rather than return null. The
  // failing-script test sees this as "No proxies returned in PAC callback" followed by a fall back
  // to direct.
  CFArrayRef empty = CFNetworkStandInCopyProxiesFromPacAnswer("nothing useful");
  EXPECT_THROW(MacProxySettings::PacFetcher::fetcherFromPacResult(empty, io::ProxyCredentials()),
               plat::Exception);
  CFRelease(empty);
}

// ---- PAC scripts run through the stand-in, on a run loop ----

int64_t clockOffset = 0;
// Real monotonic time plus clockOffset, which a test raises to jump forward. Nanoseconds are
// counted in steps of 100, so the sum is consistent only when plat::TicksPerSecond is ten million.
// Both parameters are ignored.
int64_t shiftedClock(int64_t, bool*) {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return int64_t(ts.tv_sec) * plat::TicksPerSecond + ts.tv_nsec / 100 + clockOffset;
}

class PacScript : public ::testing::Test {
protected:
  // The clock override is installed before the run-loop manager is created, and the previous clock
  // is saved for TearDown. The offset starts at zero for each test.
  void SetUp() override {
    clockOffset = 0;
    previousClock_ = plat::setMonotonicClockOverride(&shiftedClock);
    manager_ = std::make_unique<io::IoRunLoopManager>();
  }
  // Undoes SetUp in reverse order. It also clears the system settings and puts the PAC limits back
  // to 60 and 0, since some tests change them.
  void TearDown() override {
    CFNetworkStandInSetSystemProxySettings(nullptr);
    CFNetworkStandInSetPacLimits(60, 0);
    manager_.reset();
    plat::setMonotonicClockOverride(previousClock_);
  }

  // Writes the script and makes it the system's PAC file.
  void usePac(const std::string& script) {
    std::string path = dir_.path() + "/proxy.pac";
    std::ofstream(path) << script;
    std::string settings = "HTTPProxy = manual\nProxyAutoConfigEnable = 1\n"
                           "ProxyAutoConfigURLString = file://" + path;
    CFDictionaryRef dict = CFNetworkStandInCopySettingsFromText(settings.c_str());
    CFNetworkStandInSetSystemProxySettings(dict);
    CFRelease(dict);
  }

  // Runs the loop until the fetcher answers (at most 120 s of real time).
  Answer run(io::ProxyFetcher* f, bool expireTimeout = false) {
    // A PAC fetcher must not answer inside fetch(); its answer comes from the run loop.
    Answer a;
    f->fetch(&a);
    EXPECT_FALSE(a.done);
    // Each pass runs the loop for at most 0.05 s, so 2400 passes bound the wait at 120 s. With
    // expireTimeout, after ten passes the clock jumps 61 s, past the 60 s TimeoutMs. The manager's
    // timer is then rearmed so the expired timeout fires without real waiting.
    for (int i = 0; i < 2400 && !a.done; i++) {
      if (expireTimeout && i == 10) {
        clockOffset += 61 * plat::TicksPerSecond;
        manager_->rearmTimer(0);
      }
      CFRunLoopRunInMode(kCFRunLoopDefaultMode, 0.05, false);
    }
    EXPECT_TRUE(a.done);
    return a;
  }

  testsupport::TempDir dir_;
  std::unique_ptr<io::IoRunLoopManager> manager_;
  plat::MonotonicClockFn previousClock_ = nullptr;
};

TEST_F(PacScript, AnswersOrderDecideAndHelpersAreThere) {
  struct Case {
    const char* body;
    const char* uri;
  } cases[] = {
      {"return 'PROXY h:3128; DIRECT';", "http://h:3128"},
      {"return 'DIRECT; PROXY h:3128';", "direct://"},
      {"return host == 'target.example' && url == 'https://target.example:8443/' "
       "? 'SOCKS5 s:1080' : 'DIRECT';", "socks://s:1080"},
      {"return dnsDomainIs(host, '.example') && shExpMatch(host, '*.exam?le') && "
       "isInNet('10.1.2.3', '10.0.0.0', '255.0.0.0') && !isPlainHostName(host) && "
       "dnsDomainLevels(host) == 1 && typeof weekdayRange('MON', 'SUN') == 'boolean' && "
       "typeof timeRange(0, 24) == 'boolean' && typeof dateRange('JAN', 'DEC') == 'boolean' "
       "? 'PROXY ok:1' : 'DIRECT';", "http://ok:1"},
  };
  for (const Case& c : cases) {
    usePac(std::string("function FindProxyForURL(url, host) { ") + c.body + " }");
    std::unique_ptr<io::ProxyFetcher> f = systemFetcher("target.example", 8443);
    EXPECT_EQ(c.uri, run(f.get()).uri) << c.body;
  }
}

TEST_F(PacScript, FailingScriptsFallBackToDirect) {
  std::string secret = dir_.path() + "/secret.txt";
  std::ofstream(secret) << "PROXY leaked:1";
  struct Case {
    std::string script;
    std::string reason;
  } cases[] = {
      {"function FindProxyForURL(u, h) { throw new Error('boom'); }",
       "PAC execution failed: FindProxyForURL: Error: boom (308)"},
      {"function FindProxyForURL(u, h) { return require('fs').readFileSync('" + secret + "'); }",
       "PAC execution failed: FindProxyForURL: ReferenceError: identifier 'require' undefined (308)"},
      {"function FindProxyForURL(u, h) { return 'NONSENSE'; }",
       "PAC execution failed: No proxies returned in PAC callback"},
      {"var x = ;", ""},
      {"var a = []; for (var i = 0; ; i++) a.push('x' + i);",
       "PAC execution failed: PAC script: Error: alloc failed (308)"},
  };
  // A small engine heap, so that the runaway allocation fails soon even on a
  // loaded machine.
  CFNetworkStandInSetPacLimits(60, 4u << 20);
  for (const Case& c : cases) {
    // One Capture per case, so a reason that is found belongs to this script.
    Capture capture;
    usePac(c.script);
    std::unique_ptr<io::ProxyFetcher> f = systemFetcher("t", 443);
    EXPECT_EQ("direct://", run(f.get()).uri) << c.script;
    if (!c.reason.empty()) {
      EXPECT_TRUE(capture.has(c.reason)) << c.script;
    }
    EXPECT_TRUE(capture.has("PAC executor falling back to direct")) << c.script;
  }
}

// The six typeof results join to the expected string only if all six are undefined.
// Duktape.modSearch is a property read, so a missing Duktape object would throw and the answer
// would be direct. The test therefore needs the object present and modSearch absent.
TEST_F(PacScript, GlobalsGiveNoWayOutOfTheScript) {
  usePac("function FindProxyForURL(u, h) { "
         "return (typeof require + typeof print + typeof alert + typeof XMLHttpRequest + "
         "typeof Duktape.modSearch + typeof process) == "
         "'undefinedundefinedundefinedundefinedundefinedundefined' ? 'PROXY sealed:1' : 'DIRECT'; }");
  std::unique_ptr<io::ProxyFetcher> f = systemFetcher("t", 443);
  EXPECT_EQ("http://sealed:1", run(f.get()).uri);
}

// The script never returns. run() shifts the clock past the 60 s timeout, so the answer comes from
// the timeout path and its reason is logged.
TEST_F(PacScript, EndlessScriptFallsBackWhenTheTimeoutExpires) {
  Capture capture;
  usePac("function FindProxyForURL(u, h) { for (;;) {} }");
  std::unique_ptr<io::ProxyFetcher> f = systemFetcher("t", 443);
  EXPECT_EQ("direct://", run(f.get(), true).uri);
  EXPECT_TRUE(capture.has("PAC execution failed: PAC execution timed out"));
}

// There is no clock shift here. The execution limit, lowered to 1, ends the endless script, and
// only the fallback line is checked.
TEST_F(PacScript, EndlessScriptIsEndedByTheExecutionLimit) {
  Capture capture;
  CFNetworkStandInSetPacLimits(1, 0);
  usePac("function FindProxyForURL(u, h) { for (;;) {} }");
  std::unique_ptr<io::ProxyFetcher> f = systemFetcher("t", 443);
  EXPECT_EQ("direct://", run(f.get()).uri);
  EXPECT_TRUE(capture.has("PAC executor falling back to direct"));
}

// makePacFetcher is given each URL directly: a missing file, a string that is not a URL, and an
// ftp URL all go direct. One Capture spans the loop, so the invalid-URL reason need appear for
// only one of the three.
TEST_F(PacScript, MissingPacFileAndBadUrlFallBack) {
  Capture capture;
  for (const char* url : {"file:///nonexistent/proxy.pac", "not a url", "ftp://h/p.pac"}) {
    ProxyTarget target;
    target.host.assign("t");
    target.port = 443;
    std::unique_ptr<io::ProxyFetcher> f(
        MacProxySettings::makePacFetcher(target, url, io::ProxyCredentials()));
    EXPECT_EQ("direct://", run(f.get()).uri) << url;
  }
  EXPECT_TRUE(capture.has("PAC execution failed: Invalid ProxyAutoConfigURLString"));
}

// The script at an http: URL, fetched from a server on loopback that answers
// each request with the next of its answers; a refused fetch goes direct.
TEST_F(PacScript, ScriptFetchedOverHttp) {
  // listenOnLoopback fills port with the bound port; a negative result means there is no listener.
  int port = 0;
  int listener = testsupport::listenOnLoopback(4, &port);
  ASSERT_LE(0, listener);
  const std::string script = "function FindProxyForURL(u, h) { return 'PROXY web:8080'; }";
  const std::string answers[] = {
      "HTTP/1.0 200 OK\r\nContent-Type: application/x-ns-proxy-autoconfig\r\n\r\n" + script,
      "HTTP/1.0 404 Not Found\r\n\r\n" + script,
  };
  // The server thread takes one connection per answer and polls every 50 ms so that stop can end a
  // wait. If stop comes before a connection, it returns early. requests is written only by that
  // thread and read only after join.
  std::atomic<bool> stop{false};
  std::vector<std::string> requests;
  std::thread server([&] {
    for (const std::string& answer : answers) {
      int fd = -1;
      while (fd < 0 && !stop) {
        pollfd p = {listener, POLLIN, 0};
        if (poll(&p, 1, 50) > 0) fd = accept(listener, nullptr, nullptr);
      }
      if (fd < 0) return;
      std::string buffer, block;
      if (testsupport::readHeaderBlock(fd, buffer, block, stop)) requests.push_back(block);
      testsupport::writeAll(fd, answer.data(), answer.size());
      close(fd);
    }
  });
  const std::string url = "http://127.0.0.1:" + std::to_string(port) + "/proxy.pac";
  // The first fetch gets the 200 answer and uses the script. The second gets 404 and goes direct
  // even though the body holds the same script, so the status decides.
  for (const char* expected : {"http://web:8080", "direct://"}) {
    ProxyTarget target;
    target.host.assign("t");
    target.port = 443;
    std::unique_ptr<io::ProxyFetcher> f(
        MacProxySettings::makePacFetcher(target, url.c_str(), io::ProxyCredentials()));
    EXPECT_EQ(expected, run(f.get()).uri);
  }
  stop = true;
  server.join();
  close(listener);
  // Both fetches reached the server, and the first request is a plain HTTP/1.0 GET of the script's
  // path.
  ASSERT_EQ(2u, requests.size());
  EXPECT_EQ(0u, requests[0].find("GET /proxy.pac HTTP/1.0\r\n")) << requests[0];
}

// The script never returns. After a few passes the fetcher is deleted mid-run, and one more pass
// checks that no answer reaches the callback afterwards. The explicit reset is what lets that last
// pass look for a late answer.
TEST_F(PacScript, DeletingTheFetcherWhileItRunsStopsTheScript) {
  usePac("function FindProxyForURL(u, h) { for (;;) {} }");
  std::unique_ptr<io::ProxyFetcher> f = systemFetcher("t", 443);
  Answer a;
  f->fetch(&a);
  for (int i = 0; i < 5; i++) CFRunLoopRunInMode(kCFRunLoopDefaultMode, 0.05, false);
  f.reset();
  CFRunLoopRunInMode(kCFRunLoopDefaultMode, 0.05, false);
  EXPECT_FALSE(a.done);
}


// The connector deletes the PAC fetcher inside its answer, which arrives
// from the script's run-loop source.
TEST_F(PacScript, ConnectorFollowsThePacAnswer) {
  // The PAC answer is DIRECT, so the connector connects straight to the loopback listener, whose
  // backlog completes the connection without an accept. Ownership of the fetcher passes to the
  // connector through release(). The loop runs at most 600 passes of 0.05 s, which is 30 s.
  int port = 0;
  int listener = testsupport::listenOnLoopback(4, &port);
  ASSERT_LE(0, listener);
  usePac("function FindProxyForURL(u, h) { return 'DIRECT'; }");
  struct Outcome : io::IoConnected {
    // Deletes the connection it is handed, since nothing else here uses it.
    void ioConnected(io::IoConnector&, io::Io* io) override {
      connected = true;
      delete io;
    }
    void ioConnectFailed(io::IoConnector&, const plat::Exception& e) override { error = e.str(); }
    bool connected = false;
    std::string error;
  } outcome;
  io::ProxyFetcherConnector connector("127.0.0.1", port,
                                      systemFetcher("127.0.0.1", port).release());
  connector.start(&outcome);
  for (int i = 0; i < 600 && !outcome.connected && outcome.error.empty(); i++)
    CFRunLoopRunInMode(kCFRunLoopDefaultMode, 0.05, false);
  EXPECT_TRUE(outcome.connected) << outcome.error;
  close(listener);
}

}  // namespace
}  // namespace http
