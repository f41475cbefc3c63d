/*
 * Decodes a BED bootstrap document into a BootstrapConfig and checks it. The constructor runs
 * decode and turns every failure into a HostedException of kind Bootstrap. decode fills the fields
 * in document order, checks each address with checkUri and clamps the numeric limits. Only when a
 * non-empty signature is present does it go on to verify the signer's chain against the trust
 * manager, then the chain against the source URL's endpoint, then an RSA-PSS signature over the
 * raw signed-data bytes. parameter and isValidNow only read the decoded fields afterwards.
 */
#include "libs/hosted/BootstrapConfig.h"

#include <strings.h>

#include <climits>
#include <cstring>
#include <memory>

#include "libs/hosted/BedException.h"
#include "libs/hosted/BedReader.h"
#include "libs/hosted/BedValue.h"
#include "libs/hosted/HostedException.h"
#include "tqcore/base/io/EndpointName.h"
#include "tqcore/base/io/EndpointUri.h"
#include "tqcore/base/io/RedactUrl.h"
#include "tqcore/base/crypto/MbedTlsException.h"
#include "tqcore/base/crypto/RsaKey.h"
#include "tqcore/base/plat/LogSrc.h"
#include "tqcore/base/plat/Time.h"
#include "tqcore/libs/ssl/SslCertificate.h"
#include "tqcore/libs/ssl/SslTrustManager.h"
#include "tqcore/libs/ssl/SslVerifier.h"

namespace hosted {

namespace {

// Receives the detailed causes of certificate failures at debug level, while the thrown texts stay
// generic.
plat::LogSrc logSrc("BootstrapConfig");

// The address checks of Bootstrap and Discovery URIs. The failure texts
// are logged and shown, so they carry the address redacted.
void checkUri(const char* uri, bool httpAllowed) {
  io::EndpointUri parsed;
  parsed.parse(uri);
  if (!parsed.query.isNull() || !parsed.fragment.isNull())
    throw plat::ExceptionFmt("Invalid URI query: %s", io::redactUrl(uri).c_str());
  const char* scheme = parsed.scheme.str();
  // https is always accepted and http only when httpAllowed, which decode passes as true for
  // Bootstrap URIs and false for the Discovery URI.
  if (strcmp(scheme, "https") != 0 && !(httpAllowed && strcmp(scheme, "http") == 0))
    throw plat::ExceptionFmt("Invalid URI scheme: %s", io::redactUrl(uri).c_str());
  plat::String host;
  int port = 0;
  io::parseEndpointName(parsed.endpoint.str(), host, &port, 8080);
}

}  // namespace

// Handlers are tried in order, so a HostedException from decode passes through unchanged, a
// BedException gets the code "BED", and any other plat::Exception gets no code.
BootstrapConfig::BootstrapConfig(const void* body, int length,
                                 ssl::SslTrustManager* trustManager, const char* sourceUrl,
                                 bool requireSignature) {
  try {
    decode(body, length, trustManager, sourceUrl, requireSignature);
  } catch (const HostedException&) {
    throw;
  } catch (const BedException& e) {
    throw HostedException(HostedException::Bootstrap, "BED", e.str());
  } catch (const plat::Exception& e) {
    throw HostedException(HostedException::Bootstrap, nullptr, e.str());
  }
}

void BootstrapConfig::decode(const void* body, int length,
                             ssl::SslTrustManager* trustManager, const char* sourceUrl,
                             bool requireSignature) {
  BedReader reader(body, length);
  BedPtr root = reader.read(nullptr, true);
  // A body that is not a BED map fails here or in the reader with a BedException, reported with
  // code "BED"; the test feeds two junk bytes for this.
  BedMap& top = root->asMap();
  BedMap& data = top.get("any/signed-data")->asMap();

  // The parameter list is optional; a repeated name keeps its last value, so x=1 followed by x=3
  // leaves "3".
  if (data.find("any/parameters") != data.end()) {
    BedSeq& params = data.get("any/parameters")->asSeq();
    for (const BedPtr& item : params.items()) {
      if (!item) throw BedException("BED index not found");
      BedMap& entry = item->asMap();
      parameters_[entry.get("any/name")->asString().str()] = entry.get("any/value")->asString().str();
    }
  }
  validFrom_ = data.get("any/valid-from")->asTime().ticks();
  for (const BedPtr& item : data.get("btp/bootstrap-uris")->asSeq().items()) {
    if (!item) throw BedException("BED index not found");
    const char* uri = item->asString().str();
    checkUri(uri, true);
    bootstrapUris_.push_back(uri);
  }
  // The value is cut to its low 32 bits and read as signed: 2^32+4 becomes 4, while 0x80000000
  // becomes negative and is refused by the next check.
  configCount_ = int32_t(uint32_t(data.get("btp/config-count")->asInt().value()));
  if (configCount_ < 1) throw plat::Exception("Invalid \"btp/config-count\", must be >= 1");
  const char* discovery = data.get("btp/initial-discovery-uri")->asString().str();
  // An empty Discovery URI means none is listed; a non-empty one must be https.
  if (*discovery) {
    checkUri(discovery, false);
    discoveryUris_.push_back(discovery);
  }
  int64_t maxAgeSecs = data.get("btp/max-age-secs")->asInt().value();
  // Saturate instead of overflowing on absurd spans.
  const int64_t tick = 10000000;
  // There are ten million ticks per second, the unit of validFrom and plat::timeNow. The limits
  // are checked before multiplying, so INT64_MAX/2 seconds gives INT64_MAX and INT64_MIN/3 gives
  // INT64_MIN.
  maxAge_ = maxAgeSecs > INT64_MAX / tick ? INT64_MAX
            : maxAgeSecs < INT64_MIN / tick ? INT64_MIN
                                            : maxAgeSecs * tick;
  int64_t backoff = data.get("btp/max-backoff-secs")->asInt().value();
  // Clamped to 0..INT_MAX: -5 becomes 0 and 2^40 becomes 2147483647.
  maxBackoffSecs_ = uint32_t(backoff < 0 ? 0 : backoff > INT_MAX ? INT_MAX : backoff);

  BedMap::const_iterator sig = top.find("any/signed-data-signature");
  // Counted as signed only when the key exists, its value is non-null and it holds at least one
  // byte; sig is reused below for the signature bytes.
  isSigned_ = sig != top.end() && sig->value && sig->value->asOpaque().bytes().length() > 0;
  if (!isSigned_) {
    if (requireSignature) throw plat::Exception("Unable to find signature for Bootstrap");
    return;
  }
  // A present signature is always verified, even when requireSignature is false, so both a trust
  // manager and a source URL are needed.
  if (!trustManager || !sourceUrl) throw plat::Exception("Bootstrap signature unverifiable");

  const char* pem = parameter("certificates");
  ssl::SslCertificateChain certs;
  if (pem) certs = ssl::SslCertificate::parsePemChain(pem, int(strlen(pem)));
  if (certs.empty())
    throw HostedException(HostedException::Bootstrap, nullptr, "Package has no issuing certificate");
  // The first certificate is taken as the signer and the rest as intermediates; the test that
  // lists the intermediate first fails the URL check.
  ssl::SslCertificateChain others(certs.begin() + 1, certs.end());
  ssl::SslCertificateChain chain;
  try {
    chain = trustManager->verify(certs[0], others, plat::timeNow());
  } catch (const plat::Exception& e) {
    logSrc.debug("Bootstrap not issued by HostedConfig: %s", e.str());
    throw HostedException(HostedException::Bootstrap, nullptr, "Untrusted Bootstrap certificate");
  }
  try {
    io::EndpointUri parsed;
    parsed.parse(sourceUrl);
    // The trusted chain must also match the endpoint of sourceUrl, so a trusted certificate for
    // another host fails here.
    ssl::SslPublicHttpsVerifier::instance().verify(chain, parsed.endpoint.str());
  } catch (const plat::Exception& e) {
    logSrc.debug("Bootstrap not valid for URL: %s", e.str());
    throw HostedException(HostedException::Bootstrap, nullptr,
                          "Bootstrap certificate not valid for URL");
  }

  // The signature covers the encoded map exactly as it lies in the body.
  const uint8_t* signedStart = nullptr;
  int signedLength = 0;
  // Fills signedStart and signedLength with the encoded "any/signed-data" value inside body; these
  // bytes are the message passed to verifyPss.
  findBedMapValue(body, length, "any/signed-data", &signedStart, &signedLength);

  const char* algorithm = parameter("algorithm");
  // Compared case-insensitively, so "PLOXA/RSAPSS-SHA256" is accepted. Because this check comes
  // after the chain checks, an untrusted certificate is reported before a wrong algorithm.
  if (!algorithm || strcasecmp(algorithm, "ploxa/rsapss-sha256") != 0)
    throw plat::Exception("Signed with unsupported algorithm");

  const plat::MBuf<unsigned char>& signature = sig->value->asOpaque().bytes();
  // The key of certs[0], the certificate just checked for trust and host.
  std::unique_ptr<crypto::RsaPublicKey> key = certs[0]->getRsaPublicKey();
  // A verification failure from mbed TLS becomes the plain text "Invalid signature", which the
  // constructor then wraps.
  try {
    key->verifyPss(crypto::ByteView{signature.data(), signature.length()},
                   crypto::ByteView{signedStart, signedLength}, 256, true);
  } catch (const crypto::MbedTlsException&) {
    throw plat::Exception("Invalid signature");
  }
}

// A null name is looked up as the empty string. The returned pointer points into parameters_, so
// it lives only as long as this object.
const char* BootstrapConfig::parameter(const char* name) const {
  auto it = parameters_.find(name ? name : "");
  return it == parameters_.end() ? nullptr : it->second.c_str();
}

bool BootstrapConfig::isValidNow() const {
  // 36000000000 ticks is one hour (3600 s × 10^7): a validFrom 59 minutes ahead is accepted, but
  // one 61 minutes ahead is not.
  return plat::timeNow() + 36000000000LL >= validFrom_;
}

}  // namespace hosted
