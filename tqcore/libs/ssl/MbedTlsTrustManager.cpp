/*
 * Verifies certificate paths with mbedTLS against a store of anchors held as an mbedTLS
 * certificate list, which can be backed by a lookup that supplies anchors by raw subject. verify
 * links the leaf and the matching certificates of others into a candidate path, lets
 * completeIssuers add at most one missing anchor from the lookup, and runs mbedTLS with
 * verifyAtTimeCallback. That call-back rewrites the validity flags for the requested time and
 * passes each certificate to collect, which builds the leaf-first chain in collected_ and parks
 * any exception in pending_. After mbedTLS returns, pending_ is rethrown first, then the chain is
 * taken and the flags become an SslException. collected_ and collectedDepth_ are shared across
 * calls, so takeCollectedChain must run before each verification.
 */
#include "tqcore/libs/ssl/MbedTlsTrustManager.h"

#include <cstring>
#include <mbedtls/x509.h>

#include "tqcore/base/crypto/MbedTlsException.h"
#include "tqcore/base/plat/AssertionFail.h"
#include "tqcore/base/plat/LogSrc.h"
#include "tqcore/base/plat/StrUtil.h"
#include "tqcore/libs/ssl/MacCertificateStore.h"
#include "tqcore/libs/ssl/MbedTlsCertificate.h"
#include "tqcore/libs/ssl/SslException.h"

namespace ssl {

namespace {

// Used only by collect, to log certificates that mbedTLS flagged.
plat::LogSrc vlog("SslTrustManager");

// The most entries verify links into its candidate path, leaf included; issuers beyond this are
// left off.
const int MaxPath = 8;
// Ticks are 100 ns, so 10^7 of them make a second; verifyAtTimeCallback uses this to round down to
// whole seconds.
const int64_t TicksPerSecond = 10000000;

// Turns an mbedTLS error code into text through MbedTlsException with an empty message; verify
// uses it for unexpected return codes.
std::string mbedTlsText(int code) {
  return crypto::MbedTlsException("", code).str();
}

// The context of a verification at a given time.
struct TimedVerify {
  MbedTlsTrustManager* manager;
  // In the same ticks that x509TimeToTicks gives for the validity bounds, which
  // verifyAtTimeCallback compares it with.
  int64_t time;
};

}  // namespace

// Mutable and without a lookup: the store holds only what addCertificate puts there.
std::unique_ptr<SslTrustManager> SslTrustManager::create() {
  return std::unique_ptr<SslTrustManager>(new MbedTlsTrustManager(false, nullptr));
}

// Immutable, so addCertificate throws; anchors reach the store only through completeIssuers from
// the platform store.
std::unique_ptr<SslTrustManager> SslTrustManager::createSystem() {
  return std::unique_ptr<SslTrustManager>(
      new MbedTlsTrustManager(true, std::unique_ptr<SslCertificateLookup>(new MacCertificateStore)));
}

// Like createSystem, but the caller provides the lookup that completeIssuers and lookup fall back
// on.
std::unique_ptr<SslTrustManager> SslTrustManager::createWithLookup(
    std::unique_ptr<SslCertificateLookup> lookup) {
  return std::unique_ptr<SslTrustManager>(new MbedTlsTrustManager(true, std::move(lookup)));
}

MbedTlsTrustManager::MbedTlsTrustManager(bool immutable,
                                         std::unique_ptr<SslCertificateLookup> lookup)
    : immutable_(immutable), lookup_(std::move(lookup)), collectedDepth_(-1) {
  // The store starts as one empty head node; mbedtls_x509_crt_parse_der fills that node first and
  // then appends further nodes.
  mbedtls_x509_crt_init(&store_);
}

MbedTlsTrustManager::~MbedTlsTrustManager() {
  mbedtls_x509_crt_free(&store_);
}

const mbedtls_x509_crt_profile& MbedTlsTrustManager::profile() {
  return mbedtls_x509_crt_profile_next;
}

// Walks the list until the empty node, so a fresh store counts 0.
int MbedTlsTrustManager::storeCount() const {
  int n = 0;
  for (const mbedtls_x509_crt* c = &store_; !x509IsEmpty(c); c = x509Next(c))
    ++n;
  return n;
}

bool MbedTlsTrustManager::storeHasSubject(crypto::ByteView subject) const {
  for (const mbedtls_x509_crt* c = &store_; !x509IsEmpty(c); c = x509Next(c)) {
    if (sameBytes(x509RawSubject(*c), subject))
      return true;
  }
  return false;
}

// The store is searched first by exact raw subject bytes, and a hit is returned as a new
// MbedTlsCertificate; only then is lookup_ asked, and without one the result is null.
SslCertificateRef MbedTlsTrustManager::lookup(int length, const uint8_t* subject) {
  crypto::ByteView wanted{subject, length};
  for (const mbedtls_x509_crt* c = &store_; !x509IsEmpty(c); c = x509Next(c)) {
    if (sameBytes(x509RawSubject(*c), wanted))
      return std::make_shared<MbedTlsCertificate>(*c);
  }
  if (lookup_)
    return lookup_->lookup(length, subject);
  return nullptr;
}

// Order matters: an expired or not-yet-valid certificate throws from checkValidity before the
// store is touched, and a DER-identical duplicate throws next, so the store never holds the same
// bytes twice.
void MbedTlsTrustManager::addCertificate(const SslCertificate& cert) {
  if (immutable_)
    throw PLAT_ASSERTION("!immutable");
  cert.checkValidity();
  for (const mbedtls_x509_crt* c = &store_; !x509IsEmpty(c); c = x509Next(c)) {
    if (sameBytes(x509Der(*c), cert.der()))
      throw plat::Exception("Attempted to add duplicate certificate to store");
  }
  int ret = mbedtls_x509_crt_parse_der(&store_, cert.der().data, size_t(cert.der().length));
  PLAT_ASSERT(!ret);
}

int MbedTlsTrustManager::verifyCallback(void* ctx, mbedtls_x509_crt* crt, int depth,
                                        uint32_t* flags) {
  // ctx must be the manager itself, as passed to mbedTLS.
  return static_cast<MbedTlsTrustManager*>(ctx)->collect(crt, depth, flags);
}

// Runs inside mbedTLS: nothing may unwind through its frames, so an
// exception is kept for rethrowPending and the verification is stopped.
int MbedTlsTrustManager::collect(mbedtls_x509_crt* crt, int depth, uint32_t* flags) {
  try {
    // Certificates are kept only on the first call or when depth falls by exactly one, and each
    // goes to the front. For depths 2, 1, 0 this gives [depth 0, depth 1, depth 2], leaf first; a
    // repeated or skipped depth is not kept, but it still becomes the new reference depth.
    if (collectedDepth_ == -1 || collectedDepth_ == depth + 1)
      collected_.insert(collected_.begin(), std::make_shared<MbedTlsCertificate>(*crt));
    collectedDepth_ = depth;
    // Flags are only logged here and are left as they came.
    if (*flags != 0) {
      vlog.debug("Certificate validation failed for certificate:");
      vlog.debug("   Subject = %s", x509NameToText(&crt->subject).c_str());
      vlog.debug("   Issuer  = %s", x509NameToText(&crt->issuer).c_str());
      char info[256];
      // If rendering fails, the text is emptied so that no stale bytes are logged.
      if (mbedtls_x509_crt_verify_info(info, sizeof(info), "", *flags) < 0)
        info[0] = 0;
      char* cursor = info;
      while (char* line = plat::strSep(&cursor, '\n', true))
        vlog.debug("   %s", line);
    }
  } catch (...) {
    // Only the first exception is kept. The fatal return makes mbedTLS stop, and verify then
    // rethrows it.
    if (!pending_)
      pending_ = std::current_exception();
    return MBEDTLS_ERR_X509_FATAL_ERROR;
  }
  return 0;
}

// Replaces the validity flags mbedTLS computed for the present time by
// those for the time asked for (mbedTLS 2.28 has no clock override).
int MbedTlsTrustManager::verifyAtTimeCallback(void* ctx, mbedtls_x509_crt* crt, int depth,
                                              uint32_t* flags) {
  // ctx must point to a TimedVerify whose manager receives the certificate after the flags are
  // adjusted.
  TimedVerify* timed = static_cast<TimedVerify*>(ctx);
  int64_t notBefore = 0, notAfter = 0;
  // If either bound fails to convert, mbedTLS's own time flags stay.
  if (x509TimeToTicks(x509ValidFrom(*crt), notBefore) &&
      x509TimeToTicks(x509ValidTo(*crt), notAfter)) {
    // mbedTLS works in whole seconds.
    int64_t now = timed->time - timed->time % TicksPerSecond;
    *flags &= ~uint32_t(MBEDTLS_X509_BADCERT_EXPIRED | MBEDTLS_X509_BADCERT_FUTURE);
    // The bounds are inclusive: now equal to notAfter or notBefore sets no flag.
    if (now > notAfter)
      *flags |= MBEDTLS_X509_BADCERT_EXPIRED;
    if (now < notBefore)
      *flags |= MBEDTLS_X509_BADCERT_FUTURE;
  }
  return timed->manager->collect(crt, depth, flags);
}

void MbedTlsTrustManager::completeIssuers(const mbedtls_x509_crt* chain) {
  // Runs only for immutable managers that have a lookup and a non-empty chain.
  if (!immutable_ || !lookup_ || x509IsEmpty(chain))
    return;
  for (const mbedtls_x509_crt* c = chain; !x509IsEmpty(c); c = x509Next(c)) {
    crypto::ByteView issuer = x509RawIssuer(*c);
    // Once any certificate's issuer is already in the store, the path reaches an anchor and
    // nothing is added.
    if (storeHasSubject(issuer))
      return;
    SslCertificateRef found;
    try {
      // A lookup miss moves on to the next certificate's issuer. The first hit is parsed into the
      // store and ends the walk, and a lookup exception ends it silently.
      found = lookup_->lookup(issuer.length, issuer.data);
      if (found) {
        mbedtls_x509_crt_parse_der(&store_, found->der().data, size_t(found->der().length));
        return;
      }
    } catch (const plat::Exception&) {
      return;
    }
  }
}

SslCertificateChain MbedTlsTrustManager::takeCollectedChain() {
  SslCertificateChain chain;
  // The swap leaves collected_ empty, and resetting the depth lets the next collect start a fresh
  // chain.
  chain.swap(collected_);
  collectedDepth_ = -1;
  return chain;
}

void MbedTlsTrustManager::rethrowPending() {
  if (!pending_)
    return;
  // pending_ is cleared before rethrowing, so the same exception is not thrown again by a later
  // call.
  std::exception_ptr e = pending_;
  pending_ = nullptr;
  std::rethrow_exception(e);
}

void MbedTlsTrustManager::throwVerifyError(uint32_t flags, const SslCertificateChain& chain) {
  // The checks run in a fixed order: time problems win over trust, trust over usage, and usage
  // over weak keys; any other flag gives InvalidCertificate.
  if (flags & MBEDTLS_X509_BADCERT_FUTURE)
    throw SslException(SslException::NotYetValid);
  if (flags & MBEDTLS_X509_BADCERT_EXPIRED)
    throw SslException(SslException::Expired);
  if (flags & MBEDTLS_X509_BADCERT_NOT_TRUSTED) {
    // An untrusted path ending in a self-issued certificate reports SelfSignedNotTrusted; an empty
    // chain or another last certificate reports UnknownIssuer.
    if (!chain.empty() && chain.back()->isSelfIssued())
      throw SslException(SslException::SelfSignedNotTrusted);
    throw SslException(SslException::UnknownIssuer);
  }
  if (flags & (MBEDTLS_X509_BADCERT_KEY_USAGE | MBEDTLS_X509_BADCERT_EXT_KEY_USAGE |
               MBEDTLS_X509_BADCERT_NS_CERT_TYPE))
    throw SslException(SslException::BadUsage);
  if (flags & (MBEDTLS_X509_BADCERT_BAD_MD | MBEDTLS_X509_BADCERT_BAD_PK |
               MBEDTLS_X509_BADCERT_BAD_KEY))
    throw SslException(SslException::WeakSignature);
  throw SslException(SslException::InvalidCertificate);
}

SslCertificateChain MbedTlsTrustManager::verify(const SslCertificateRef& leaf,
                                                const SslCertificateChain& others, int64_t time) {
  // The leaf must be an MbedTlsCertificate, since its mbedTLS structure heads the path.
  const MbedTlsCertificate* leafCert = dynamic_cast<const MbedTlsCertificate*>(leaf.get());
  PLAT_ASSERT(leafCert);

  // The candidate path: shallow copies that borrow the certificates' data,
  // linked leaf first, each followed by the first of others that issued it.
  struct Path {
    mbedtls_x509_crt entries[MaxPath];
    // The entries are zeroed, not freed, because they borrow buffers that the certificates still
    // own.
    ~Path() { plat::secureZero(entries, sizeof(entries)); }
  } path;
  int used = 1;
  path.entries[0] = leafCert->crt();
  x509Link(path.entries[0], nullptr);
  const SslCertificate* current = leafCert;
  // The path grows until a self-issued certificate, MaxPath entries, or no match in others; the
  // first match wins, and a match that is not an MbedTlsCertificate also ends it. For leaf →
  // intermediate → self-issued root, used ends at 3.
  while (!current->isSelfIssued() && used < MaxPath) {
    const MbedTlsCertificate* issuer = nullptr;
    for (const SslCertificateRef& other : others) {
      if (sameBytes(other->rawSubject(), current->rawIssuer())) {
        issuer = dynamic_cast<const MbedTlsCertificate*>(other.get());
        break;
      }
    }
    if (!issuer)
      break;
    path.entries[used] = issuer->crt();
    x509Link(path.entries[used], nullptr);
    x509Link(path.entries[used - 1], &path.entries[used]);
    ++used;
    current = issuer;
  }

  // This runs before verification so that an anchor fetched from the lookup is already in store_
  // when mbedTLS searches it.
  completeIssuers(&path.entries[0]);
  // Discards a chain left by an earlier verification that threw, so that collect starts at depth
  // -1.
  takeCollectedChain();
  TimedVerify timed{this, time};
  uint32_t flags = 0;
  // No expected name is given, so no host name is checked here; flags receive the merged
  // per-certificate flags.
  int rc = mbedtls_x509_crt_verify_with_profile(&path.entries[0], &store_, nullptr, &profile(),
                                                nullptr, &flags, verifyAtTimeCallback, &timed);
  // Rethrown before the result is read; the partly collected chain is then cleared by the next
  // verify.
  rethrowPending();
  SslCertificateChain chain = takeCollectedChain();
  // Only a failed verification maps flags to a specific code; any other non-zero return gives
  // InvalidCertificate with the mbedTLS text.
  if (rc == MBEDTLS_ERR_X509_CERT_VERIFY_FAILED)
    throwVerifyError(flags, chain);
  if (rc != 0)
    throw SslException(SslException::InvalidCertificate, mbedTlsText(rc).c_str());
  // Leaf first, as mbedTLS walked it, which can end in an anchor from the store rather than in
  // others.
  return chain;
}

}  // namespace ssl
