/*
 * Tests that BootstrapConfig accepts well-formed signed and unsigned documents, reports each
 * signature, address and limit failure with its exact text, clamps numeric fields, and allows one
 * hour of clock skew. Documents come from makeBootstrapBed and makeSignedBootstrap. The failure
 * helper turns a thrown HostedException into its text, so table-driven cases can compare strings,
 * with "" meaning the document was accepted.
 */
#include "libs/hosted/BootstrapConfig.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "libs/hosted/HostedException.h"
#include "libs/hosted/testdata/BootstrapSign.h"
#include "libs/hosted/testdata/CloudConfigGen.h"
#include "tqcore/base/plat/Time.h"
#include "tqcore/libs/ssl/SslCertificate.h"
#include "tqcore/libs/ssl/SslTrustManager.h"

using hosted::BootstrapConfig;
using hosted::HostedException;
using hosted::test::BootstrapContents;
using hosted::test::makeBootstrapBed;
using hosted::test::makeSignedBootstrap;

namespace {

// A trust manager holding only root.crt; by the expectations below, leaf.crt and other.crt pass
// its trust check together with inter.crt, while self.crt does not.
std::unique_ptr<ssl::SslTrustManager> rootTrust() {
  std::unique_ptr<ssl::SslTrustManager> tm = ssl::SslTrustManager::create();
  tm->addCertificate(*ssl::SslCertificate::create(hosted::test::readPkiFile("root.crt").c_str()));
  return tm;
}

// The failure text after the "Hosted Bootstrap error: " prefix, or "" when
// the document was accepted.
std::string failure(const plat::MBuf<unsigned char>& doc, ssl::SslTrustManager* tm, const char* url,
                    bool require, std::string* code = nullptr) {
  try {
    BootstrapConfig config(doc.data(), doc.length(), tm, url, require);
    return "";
  } catch (const HostedException& e) {
    // Every failure must be of kind Bootstrap; its code is handed back only when the caller asks
    // for it.
    EXPECT_EQ(HostedException::Bootstrap, e.kind());
    if (code) *code = e.code();
    std::string text = e.str();
    const std::string prefix = "Hosted Bootstrap error: ";
    // The prefix must sit at position 0 before it is cut off.
    EXPECT_EQ(0u, text.find(prefix)) << text;
    return text.substr(prefix.size());
  }
}

TEST(BootstrapConfig, SignedDocumentsVerifyAgainstTrustHostAndSignature) {
  std::unique_ptr<ssl::SslTrustManager> tm = rootTrust();
  BootstrapContents contents;
  contents.parameters = {{"enterprise/auth-uris", "https://a.example/;https://b.example/"}};
  plat::MBuf<unsigned char> good =
      makeSignedBootstrap(contents, "leaf.key", {"leaf.crt", "inter.crt"});

  // requireSignature is true and the document is signed, so it must pass the full chain, host and
  // signature checks for localhost.
  BootstrapConfig config(good.data(), good.length(), tm.get(), "http://localhost:8080/btp/0", true);
  EXPECT_TRUE(config.isSigned());
  EXPECT_STREQ("https://a.example/;https://b.example/", config.parameter("enterprise/auth-uris"));
  EXPECT_EQ("", failure(good, tm.get(), "https://127.0.0.1/btp/2", false));

  // One changed byte inside the signed map.
  plat::MBuf<unsigned char> changed = good;
  // ":9/discovery" lies in the Discovery URI inside the signed map. at[3] is the 'd' after ":9/",
  // and making it 'D' keeps the document decodable while breaking the signature.
  unsigned char* at = static_cast<unsigned char*>(
      memmem(changed.data(), size_t(changed.length()), ":9/discovery", 12));
  ASSERT_NE(nullptr, at);
  at[3] = 'D';
  EXPECT_EQ("Invalid signature", failure(changed, tm.get(), "http://localhost/btp/0", true));

  // Each row changes one input of a signed document. failure is called with requireSignature
  // false, so every error comes from checking the signature that is present. The first row shows
  // that the algorithm name is matched regardless of case.
  struct Case {
    const char* key;
    std::vector<std::string> certs;
    const char* algorithm;
    const char* url;
    ssl::SslTrustManager* tm;
    const char* expected;
  } cases[] = {
      {"leaf.key", {"leaf.crt", "inter.crt"}, "PLOXA/RSAPSS-SHA256", "http://localhost/b/0", tm.get(), ""},
      // The signer must come first: here the intermediate is taken for it.
      {"leaf.key", {"inter.crt", "leaf.crt"}, "ploxa/rsapss-sha256", "http://localhost/b/0", tm.get(),
       "Bootstrap certificate not valid for URL"},
      {"leaf.key", {"leaf.crt", "inter.crt"}, "ploxa/rsapss-sha256", "http://other.example/b/0", tm.get(),
       "Bootstrap certificate not valid for URL"},
      {"other.key", {"other.crt", "inter.crt"}, "ploxa/rsapss-sha256", "http://localhost/b/0", tm.get(),
       "Bootstrap certificate not valid for URL"},
      {"other.key", {"leaf.crt", "inter.crt"}, "ploxa/rsapss-sha256", "http://localhost/b/0", tm.get(),
       "Invalid signature"},
      {"self.key", {"self.crt"}, "ploxa/rsapss-sha256", "http://localhost/b/0", tm.get(),
       "Untrusted Bootstrap certificate"},
      {"leaf.key", {}, "ploxa/rsapss-sha256", "http://localhost/b/0", tm.get(),
       "Package has no issuing certificate"},
      {"leaf.key", {"leaf.crt", "inter.crt"}, "ploxa/rsapss-sha512", "http://localhost/b/0", tm.get(),
       "Signed with unsupported algorithm"},
      {"leaf.key", {"leaf.crt", "inter.crt"}, "ploxa/rsapss-sha256", "https://localhost/b/0", nullptr,
       "Bootstrap signature unverifiable"},
      {"leaf.key", {"leaf.crt", "inter.crt"}, "ploxa/rsapss-sha256", nullptr, tm.get(),
       "Bootstrap signature unverifiable"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.key) + " " + c.algorithm + " " + (c.url ? c.url : "(no url)"));
    // Default contents every time, so only the key, certificates, algorithm, URL and trust manager
    // differ from the accepted document.
    plat::MBuf<unsigned char> doc = makeSignedBootstrap(BootstrapContents(), c.key, c.certs, c.algorithm);
    EXPECT_EQ(c.expected, failure(doc, c.tm, c.url, false));
  }
}

// An unsigned document fails only when a signature is required; with require false it is accepted
// even though a trust manager is given.
TEST(BootstrapConfig, UnsignedDocumentsNeedHttpsOrNoRequirement) {
  std::unique_ptr<ssl::SslTrustManager> tm = rootTrust();
  plat::MBuf<unsigned char> doc = makeBootstrapBed(BootstrapContents());
  EXPECT_EQ("Unable to find signature for Bootstrap",
            failure(doc, tm.get(), "http://localhost/btp/0", true));
  BootstrapConfig config(doc.data(), doc.length(), tm.get(), "https://localhost/btp/0", false);
  EXPECT_FALSE(config.isSigned());
}

TEST(BootstrapConfig, FieldsAndTheirLimits) {
  BootstrapContents contents;
  // "x" is listed twice, and the later value "3" is expected to win.
  contents.parameters = {{"x", "1"}, {"y", "2"}, {"x", "3"}};
  contents.bootstrapUris = {"http://h1:81/btp", "https://[::1]/b"};
  // 2^32+4 keeps only its low 32 bits, giving a count of 4.
  contents.configCount = (int64_t(1) << 32) + 4;
  // Too many seconds to express in ticks, so maxAge saturates to INT64_MAX.
  contents.maxAgeSecs = INT64_MAX / 2;
  // A negative back-off is clamped to 0.
  contents.maxBackoffSecs = -5;
  plat::MBuf<unsigned char> doc = makeBootstrapBed(contents);
  BootstrapConfig c(doc.data(), doc.length(), nullptr, nullptr, false);
  EXPECT_EQ(4, c.configCount());
  EXPECT_EQ((std::vector<std::string>{"http://h1:81/btp", "https://[::1]/b"}), c.bootstrapUris());
  // No Discovery URI was set, so this is the default from the test contents.
  EXPECT_EQ(std::vector<std::string>{"https://127.0.0.1:9/discovery"}, c.discoveryUris());
  EXPECT_EQ(INT64_MAX, c.maxAge());
  EXPECT_EQ(0u, c.maxBackoffSecs());
  EXPECT_EQ((std::map<std::string, std::string>{{"x", "3"}, {"y", "2"}}), c.parameters());

  contents.maxBackoffSecs = int64_t(1) << 40;
  contents.maxAgeSecs = INT64_MIN / 3;
  // An empty Discovery URI leaves the Discovery list empty.
  contents.discoveryUri = "";
  doc = makeBootstrapBed(contents);
  BootstrapConfig d(doc.data(), doc.length(), nullptr, nullptr, false);
  EXPECT_EQ(2147483647u, d.maxBackoffSecs());
  EXPECT_EQ(INT64_MIN, d.maxAge());
  EXPECT_TRUE(d.discoveryUris().empty());

  // Each case changes one field of the default contents and expects the exact failure text.
  // 0x80000000 reads as a negative 32-bit count, and user info and query values appear only as
  // <redacted>.
  struct Case {
    void (*change)(BootstrapContents&);
    const char* expected;
  } cases[] = {
      {[](BootstrapContents& s) { s.configCount = 0; }, "Invalid \"btp/config-count\", must be >= 1"},
      {[](BootstrapContents& s) { s.configCount = 0x80000000LL; }, "Invalid \"btp/config-count\", must be >= 1"},
      {[](BootstrapContents& s) { s.discoveryUri = "http://127.0.0.1/d"; },
       "Invalid URI scheme: http://127.0.0.1/d"},
      {[](BootstrapContents& s) { s.bootstrapUris = {"https://h/btp?x=1"}; },
       "Invalid URI query: https://h/btp?x=<redacted>"},
      {[](BootstrapContents& s) { s.bootstrapUris = {"https://h/btp#f"}; }, "Invalid URI query: https://h/btp"},
      {[](BootstrapContents& s) { s.bootstrapUris = {"ftp://h/btp"}; }, "Invalid URI scheme: ftp://h/btp"},
      // The text is logged and shown: what the address carries stays out.
      {[](BootstrapContents& s) { s.bootstrapUris = {"https://u:pw@h/btp?ticket=T1&state=S1#frag"}; },
       "Invalid URI query: https://<redacted>@h/btp?ticket=<redacted>&state=<redacted>"},
      {[](BootstrapContents& s) { s.discoveryUri = "http://u:pw@127.0.0.1/d"; },
       "Invalid URI scheme: http://<redacted>@127.0.0.1/d"},
      {[](BootstrapContents& s) { s.bootstrapUris = {"ftp://u:pw@h/btp"}; },
       "Invalid URI scheme: ftp://<redacted>@h/btp"},
  };
  for (const Case& c : cases) {
    BootstrapContents s;
    c.change(s);
    // Neither a trust manager nor a URL is passed, since unsigned documents need neither.
    EXPECT_EQ(c.expected, failure(makeBootstrapBed(s), nullptr, nullptr, false));
  }

  // A document that is no map: a BED error.
  const unsigned char junk[] = {0x01, 0x02};
  plat::MBuf<unsigned char> bad;
  bad.assign(junk, 2);
  std::string code;
  // Two bytes that are not a map must fail with some text and the code "BED".
  EXPECT_NE("", failure(bad, nullptr, nullptr, false, &code));
  EXPECT_EQ("BED", code);
}

// Valid-from times one second in the past, 59 minutes ahead and 61 minutes ahead. 10000000 ticks
// make one second, matching the hour limit of isValidNow.
TEST(BootstrapConfig, ValidFromAllowsOneHourOfClockSkew) {
  struct Case {
    int64_t ahead;
    bool valid;
  } cases[] = {{-1, true}, {59 * 60, true}, {61 * 60, false}};
  for (const Case& c : cases) {
    BootstrapContents contents;
    contents.validFrom = plat::timeNow() + c.ahead * 10000000LL;
    plat::MBuf<unsigned char> doc = makeBootstrapBed(contents);
    BootstrapConfig config(doc.data(), doc.length(), nullptr, nullptr, false);
    EXPECT_EQ(c.valid, config.isValidNow()) << c.ahead;
  }
}

}  // namespace
