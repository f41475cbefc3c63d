// The trust manager over an mbedTLS certificate chain, with what the TLS
// engine hands to mbedTLS: the store, the verification profile, the
// verification call-back and the issuer completion of managers that fetch
// their anchors from a lookup. One manager serves any number of
// connections on one thread; it is not for use from two threads at once.
#pragma once

#include <exception>
#include <mbedtls/x509_crt.h>

#include "tqcore/libs/ssl/SslTrustManager.h"

namespace ssl {

class MbedTlsTrustManager : public SslTrustManager {
public:
  // immutable: the store grows only through completeIssuers from lookup.
  MbedTlsTrustManager(bool immutable, std::unique_ptr<SslCertificateLookup> lookup);
  ~MbedTlsTrustManager() override;
  MbedTlsTrustManager(const MbedTlsTrustManager&) = delete;
  MbedTlsTrustManager& operator=(const MbedTlsTrustManager&) = delete;

  SslCertificateRef lookup(int length, const uint8_t* subject) override;
  void addCertificate(const SslCertificate& cert) override;
  SslCertificateChain verify(const SslCertificateRef& leaf, const SslCertificateChain& others,
                             int64_t time) override;

  bool isImmutable() const { return immutable_; }
  mbedtls_x509_crt& store() { return store_; }
  int storeCount() const;
  // mbedTLS's "next" profile: SHA-256 and up, RSA of 2048 bits and up.
  static const mbedtls_x509_crt_profile& profile();

  // The mbedTLS verification call-back (context: the manager): collects the
  // path leaf first, logs certificates with flags, never changes them.
  static int verifyCallback(void* ctx, mbedtls_x509_crt* crt, int depth, uint32_t* flags);
  // For a manager with a lookup: adds the missing issuer of chain (at most
  // one certificate) to the store when the lookup knows it.
  void completeIssuers(const mbedtls_x509_crt* chain);
  // The chain collected by verifyCallback since the last take; cleared.
  SslCertificateChain takeCollectedChain();
  // Throws the SslException for mbedTLS verification flags; chain is the
  // path mbedTLS built (its last certificate tells code 4 from code 3).
  [[noreturn]] static void throwVerifyError(uint32_t flags, const SslCertificateChain& chain);
  // An exception a call-back caught inside mbedTLS, thrown now.
  void rethrowPending();

private:
  int collect(mbedtls_x509_crt* crt, int depth, uint32_t* flags);
  static int verifyAtTimeCallback(void* ctx, mbedtls_x509_crt* crt, int depth, uint32_t* flags);
  bool storeHasSubject(crypto::ByteView subject) const;

  bool immutable_;
  mbedtls_x509_crt store_;
  std::unique_ptr<SslCertificateLookup> lookup_;
  SslCertificateChain collected_;
  int collectedDepth_;
  std::exception_ptr pending_;
};

}  // namespace ssl
