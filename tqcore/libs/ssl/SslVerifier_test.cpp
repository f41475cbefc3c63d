/*
 * Tests the verifiers on FakeCertificate, which returns empty results from the key, validity and
 * revocation accessors and offers chained setters for the subject names, alternative names and
 * usages the verifiers read. The tables cover matchName's label rules, matchHost's split between
 * address and name hosts, how verify takes the host from an endpoint and uses a common name, and
 * each usage refusal. The refusal helper turns any outcome into "code message", empty when
 * accepted, so one comparison checks both.
 */
#include "tqcore/libs/ssl/SslVerifier.h"

#include <gtest/gtest.h>

#include "tqcore/base/crypto/EcKey.h"
#include "tqcore/base/plat/AssertionFail.h"
#include "tqcore/libs/ssl/SslException.h"

namespace ssl {
namespace {

const char* const ServerAuth = "1.3.6.1.5.5.7.3.1";
const char* const ClientAuth = "1.3.6.1.5.5.7.3.2";

// A certificate with just the fields the verifiers read.
class FakeCertificate : public SslCertificate {
public:
  std::unique_ptr<crypto::RsaPublicKey> getRsaPublicKey() const override { return nullptr; }
  std::unique_ptr<crypto::EcKey> getEcPublicKey() const override { return nullptr; }
  void checkValidity() const override {}
  std::vector<std::string> getCrlUrls() const override { return {}; }
  std::vector<std::string> getOcspUrls() const override { return {}; }

  // Each call appends another common name; two calls leave the leaf with none in verify's eyes.
  FakeCertificate& cn(const char* name) {
    subjectAttrs_.push_back({"2.5.4.3", name});
    return *this;
  }
  FakeCertificate& alt(int type, const char* value) {
    altNames_.push_back({type, value, ""});
    return *this;
  }
  // Marks the extended key usage as present, so the list restricts usage even when it is empty.
  FakeCertificate& eku(std::vector<std::string> oids) {
    hasExtKeyUsage_ = true;
    extKeyUsage_ = std::move(oids);
    return *this;
  }
  FakeCertificate& ku(uint16_t bits) {
    hasKeyUsage_ = true;
    keyUsage_ = bits;
    return *this;
  }
};

// A shared pointer, so the fake goes straight into an SslCertificateChain.
std::shared_ptr<FakeCertificate> cert() { return std::make_shared<FakeCertificate>(); }

TEST(SslHostnameVerifier, MatchNameFollowsTheLabelRules) {
  struct Case {
    const char* host;
    const char* pattern;
    bool match;
  };
  // "A.B.C" against "a.b.c" fails: matching is case-sensitive; "b.c" against "*.c" fails because
  // the wildcard sits directly below the top label.
  const Case cases[] = {
      {"a.b.c", "*.b.c", true},     {"b.c", "*.b.c", false},         {"x.a.b.c", "*.b.c", false},
      {"b.c", "*.c", false},        {"c", "*.c", false},             {"localhost", "localhost", true},
      {"intranet", "intranet", false}, {"a.b.c", "a.b.c", true},     {"A.B.C", "a.b.c", false},
      {"a.b.c", "a.B.c", false},    {"wa.b.c", "w*.b.c", false},     {"a.x.c", "a.*.c", false},
      {"a..c", "a..c", false},      {"a.b.c.", "a.b.c.", false},     {"a.b.c", "a.b.c.", false},
      {".b.c", "*.b.c", false},     {"a.b.c", "**.b.c", false},      {"b.c", "b.c", true},
  };
  for (const Case& c : cases)
    EXPECT_EQ(c.match, SslHostnameVerifier::matchName(c.host, c.pattern))
        << c.host << " vs " << c.pattern;
}

TEST(SslHostnameVerifier, AddressesMatchOnlyAddressNamesAndCommonNameOnlyWithoutDnsNames) {
  using Alt = SslCertificate::AltName;
  const std::vector<Alt> dnsIp = {{SslCertificate::AltDns, "127.0.0.1", ""}};
  const std::vector<Alt> ip = {{SslCertificate::AltIp, "127.0.0.1", ""},
                               {SslCertificate::AltIp, "::1", ""}};
  const std::vector<Alt> dns = {{SslCertificate::AltDns, "a.b.c", ""}};
  const std::vector<Alt> email = {{SslCertificate::AltEmail, "d.b.c", ""}};
  // An address host ignores a DNS name holding the same text and never falls back to the common
  // name.
  EXPECT_FALSE(SslHostnameVerifier::matchHost("127.0.0.1", dnsIp, "127.0.0.1"));
  EXPECT_TRUE(SslHostnameVerifier::matchHost("127.0.0.1", ip, nullptr));
  EXPECT_TRUE(SslHostnameVerifier::matchHost("[0:0::0001]", ip, nullptr));
  EXPECT_FALSE(SslHostnameVerifier::matchHost("127.0.0.2", ip, nullptr));
  // The common name is skipped because a DNS name exists; an email name in its place does not
  // block it.
  EXPECT_FALSE(SslHostnameVerifier::matchHost("d.b.c", dns, "d.b.c"));
  EXPECT_TRUE(SslHostnameVerifier::matchHost("a.b.c", dns, "d.b.c"));
  EXPECT_TRUE(SslHostnameVerifier::matchHost("d.b.c", email, "d.b.c"));
  EXPECT_TRUE(SslHostnameVerifier::matchHost("d.b.c", {}, "d.b.c"));
  EXPECT_FALSE(SslHostnameVerifier::matchHost("d.b.c", {}, nullptr));
}

std::string refusal(SslVerifier& v, const SslCertificateChain& chain, const char* endpoint) {
  try {
    v.verify(chain, endpoint);
  } catch (const SslException& e) {
    return std::to_string(e.code()) + " " + e.str();
  }
  return "";
}

TEST(SslHostnameVerifier, VerifyTakesTheHostOfTheEndpointAndTheOnlyCommonName) {
  SslHostnameVerifier& v = SslHostnameVerifier::instance();
  auto leaf = cert();
  leaf->alt(SslCertificate::AltDns, "a.b.c").alt(SslCertificate::AltIp, "::1");
  EXPECT_EQ("", refusal(v, {leaf}, "a.b.c:443"));
  EXPECT_EQ("", refusal(v, {leaf}, "a.b.c"));
  EXPECT_EQ("", refusal(v, {leaf}, "[::1]:8443"));
  EXPECT_EQ("9 SSL Error: SSL certificate does not match intended host",
            refusal(v, {leaf}, "x.b.c:443"));
  auto twoNames = cert();
  twoNames->cn("d.b.c").cn("d.b.c");
  // Two equal common names count as none, so the host is refused with 9.
  EXPECT_EQ(0u, refusal(v, {twoNames}, "d.b.c:443").find("9 "));
  auto oneName = cert();
  oneName->cn("d.b.c");
  EXPECT_EQ("", refusal(v, {oneName}, "d.b.c:443"));
  EXPECT_THROW(v.verify({}, "a.b.c:443"), plat::AssertionFail);
}

TEST(SslPublicUsageVerifier, ChainMustServeATlsServer) {
  // The same bit values the verifier masks with; keyCertSign satisfies neither.
  const uint16_t digitalSignature = 1, keyEncipherment = 4, keyCertSign = 32;
  auto good = cert();
  good->eku({ClientAuth, ServerAuth}).ku(digitalSignature);
  auto encipherOnly = cert();
  encipherOnly->eku({ServerAuth}).ku(keyEncipherment);
  auto noKu = cert();
  noKu->eku({ServerAuth});
  auto noEku = cert();
  auto clientOnly = cert();
  clientOnly->eku({ClientAuth});
  auto signOnly = cert();
  signOnly->eku({ServerAuth}).ku(keyCertSign);
  auto plainCa = cert();
  const std::string bad = "6 X.509 Error: Certificate usage not correct: ";
  struct Case {
    const char* label;
    SslCertificateChain chain;
    std::string refusal;
  };
  // "two, last not examined": the last certificate is taken as the anchor, so its client-only
  // usage passes. "middle without restriction": a middle certificate with no extended key usage is
  // not checked.
  const Case cases[] = {
      {"good leaf alone", {good}, ""},
      {"keyEncipherment", {encipherOnly}, ""},
      {"no key usage", {noKu}, ""},
      {"no extended key usage", {noEku}, bad + "missing serverAuth ext usage"},
      {"client leaf", {clientOnly}, bad + "missing serverAuth ext usage"},
      {"keyCertSign only", {signOnly}, bad + "missing digitalSignature/keyEncipherment usage"},
      {"two, last not examined", {good, clientOnly}, ""},
      {"middle without serverAuth", {good, clientOnly, plainCa},
       bad + "missing intermediate serverAuth ext usage"},
      {"middle without restriction", {good, plainCa, clientOnly}, ""},
      {"middle with serverAuth", {good, good, plainCa}, ""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(c.refusal, refusal(SslPublicUsageVerifier::instance(), c.chain, "ignored")) << c.label;
  EXPECT_THROW(SslPublicUsageVerifier::instance().verify({}, "a:1"), plat::AssertionFail);
}

TEST(SslPublicHttpsVerifier, ChecksTheNameFirstThenTheUsage) {
  SslPublicHttpsVerifier& v = SslPublicHttpsVerifier::instance();
  auto leaf = cert();
  leaf->alt(SslCertificate::AltDns, "a.b.c").eku({ClientAuth});
  // With the wrong host the refusal is 9 although the usage is also wrong; with the right host the
  // usage refusal 6 appears.
  EXPECT_EQ(0u, refusal(v, {leaf}, "x.b.c:443").find("9 "));
  EXPECT_EQ(0u, refusal(v, {leaf}, "a.b.c:443").find("6 "));
  leaf->eku({ServerAuth});
  EXPECT_EQ("", refusal(v, {leaf}, "a.b.c:443"));
}

}  // namespace
}  // namespace ssl
