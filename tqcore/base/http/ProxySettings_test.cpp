/*
 * Checks which proxy URI a fetcher answers: the fixed answers of io::ProxyFetcherSync, a source's
 * text or "<system>", and system settings installed from a text, with their exception list and the
 * default ports of makeProxyFetcherForUri. Each answer is read by calling fetch with an Answer
 * recorder and comparing the URI it stored.
 */
#include "tqcore/base/http/ProxySettings.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "CFNetwork/CFNetworkStandIn.h"
#include "tqcore/base/http/ProxyFetcherSync.h"
#include "tqcore/base/io/EndpointName.h"

namespace http {
namespace {

// Records the answer; deletes the fetcher inside the call when asked.
struct Answer : io::ProxyFetcherCallback {
  // The strings are copied before any delete, so the recorded values outlive the fetcher.
  void proxiesFetched(io::ProxyFetcher* fetcher, const char* proxy,
                      const io::ProxyCredentials& credentials) override {
    uri = proxy;
    user = credentials.user.str();
    password = credentials.password.str();
    if (deleteFetcher) delete fetcher;
  }
  // A failure stores its message in uri, so it shows up as a wrong answer in the comparison.
  void proxyFetchFailed(io::ProxyFetcher*, const plat::Exception& e) override { uri = e.str(); }
  bool deleteFetcher = false;
  std::string uri, user, password;
};

std::string answerOf(io::ProxyFetcher* fetcher) {
  // Takes ownership; its own Answer keeps deleteFetcher false, so the fetcher is deleted once,
  // here.
  std::unique_ptr<io::ProxyFetcher> owned(fetcher);
  Answer answer;
  owned->fetch(&answer);
  return answer.uri;
}

struct Source : ProxySettingsSource {
  bool useKeychain() override { return false; }
  plat::String getProxyServer() override { return text; }
  plat::String getUserName() override { return plat::String("u"); }
  plat::SecureString getPassword() override { return plat::SecureString("p"); }
  plat::String text;
};

TEST(ProxyFetcherSync, Answers) {
  io::ProxyCredentials none;
  EXPECT_EQ(answerOf(io::ProxyFetcherSync::direct()), "direct://");
  EXPECT_EQ(answerOf(io::ProxyFetcherSync::socks("h", none)), "socks://h:1080");
  EXPECT_EQ(answerOf(io::ProxyFetcherSync::socks("[::1]:99", none)), "socks://[::1]:99");
  EXPECT_EQ(answerOf(io::ProxyFetcherSync::httpConnect("h", none)), "http://h:80");
  struct Case {
    const char* text;
    const char* uri;
  } cases[] = {
      {"", "direct://"},
      {"proxy.example:3128", "direct://"},
      {"direct://", "direct://"},
      {"socks5://a:b@proxy:1080", "socks5://a:b@proxy:1080"},
      {"gopher://proxy", "gopher://proxy"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(answerOf(io::ProxyFetcherSync::fromSettingsText(c.text, none)), c.uri) << c.text;
  // An unclosed bracket makes the text no URI.
  EXPECT_THROW(io::ProxyFetcherSync::fromSettingsText("http://[::1/", none), io::EndpointInvalid);
}

TEST(ProxyFetcherSync, TheCallbackMayDeleteTheFetcher) {
  io::ProxyCredentials credentials;
  credentials.user = plat::String("u");
  credentials.password.assign("secret");
  Answer answer;
  answer.deleteFetcher = true;
  // The fetcher is deleted only by the callback, inside fetch.
  io::ProxyFetcherSync::httpConnect("proxy:8080", credentials)->fetch(&answer);
  EXPECT_EQ(answer.uri, "http://proxy:8080");
  EXPECT_EQ(answer.user, "u");
  EXPECT_EQ(answer.password, "secret");
}

// Makes the system settings those of a settings text while it lives.
class SystemSettings {
public:
  // The text becomes a dictionary installed as the system proxy settings; CFRelease balances the
  // reference the Copy call returned.
  explicit SystemSettings(const char* text) {
    CFDictionaryRef dict = CFNetworkStandInCopySettingsFromText(text);
    CFNetworkStandInSetSystemProxySettings(dict);
    CFRelease(dict);
  }
  // Clearing the settings on destruction keeps one test's system settings out of the next.
  ~SystemSettings() { CFNetworkStandInSetSystemProxySettings(nullptr); }
};

TEST(ProxySettings, SourceTextOrTheSystemSettings) {
  SystemSettings none("");
  ProxySettingsSource* holder = nullptr;
  EXPECT_EQ(answerOf(makeProxyFetcher(holder, "h", 80, nullptr)), "direct://");
  Source source;
  holder = &source;
  source.text = plat::String("<system>");
  EXPECT_EQ(answerOf(makeProxyFetcher(holder, "h", 80, nullptr)), "direct://");
  source.text = plat::String("socks5://proxy:1081");
  std::unique_ptr<io::ProxyFetcher> fetcher(makeProxyFetcher(holder, "h", 80, nullptr));
  Answer answer;
  fetcher->fetch(&answer);
  EXPECT_EQ(answer.uri, "socks5://proxy:1081");
  EXPECT_EQ(answer.user, "u");
  EXPECT_EQ(answer.password, "p");
  source.text = plat::String();
  EXPECT_EQ(answerOf(makeProxyFetcherForUri(holder, "https://h/x")), "direct://");
  source.text = plat::String("http://[bad");
  // The bad text throws from makeProxyFetcher, before any connector is built.
  EXPECT_THROW(makeProxyConnector(holder, "h", 80, nullptr), io::EndpointInvalid);
}

TEST(ProxySettings, SystemSettingsGetTheSourcesCredentials) {
  // One HTTP proxy for every destination except h:443 and g:80.
  SystemSettings settings("HTTPProxy = sys\nHTTPPort = 3128\nExceptionsList = h:443, g:80");
  ProxySettingsSource* holder = nullptr;
  // t:443 is no exception, so the proxy answers.
  EXPECT_EQ(answerOf(makeProxyFetcher(holder, "t", 443, nullptr)), "http://sys:3128");
  Source source;
  holder = &source;
  source.text = plat::String("<system>");
  std::unique_ptr<io::ProxyFetcher> fetcher(makeProxyFetcher(holder, "t", 443, nullptr));
  Answer answer;
  fetcher->fetch(&answer);
  // With "<system>" the URI comes from the system, the credentials from the source.
  EXPECT_EQ(answer.uri, "http://sys:3128");
  EXPECT_EQ(answer.user, "u");
  EXPECT_EQ(answer.password, "p");
  holder = nullptr;
  // The default ports make these h:443 and g:80, both exceptions.
  for (const char* uri : {"https://h/x", "http://g"})
    EXPECT_EQ(answerOf(makeProxyFetcherForUri(holder, uri)), "direct://") << uri;
  // The explicit port 8080 matches no exception.
  EXPECT_EQ(answerOf(makeProxyFetcherForUri(holder, "http://h:8080/")), "http://sys:3128");
}

}  // namespace
}  // namespace http
