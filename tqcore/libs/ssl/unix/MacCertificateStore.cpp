// The system's trusted roots on this platform: the PEM bundle of the CA
// certificates package, read on every lookup (the store keeps no state).
#include "tqcore/libs/ssl/MacCertificateStore.h"

#include <mbedtls/x509_crt.h>

#include "tqcore/base/crypto/MbedTlsException.h"
#include "tqcore/base/plat/LogSrc.h"
#include "tqcore/libs/ssl/MbedTlsCertificate.h"

namespace ssl {

namespace {

plat::LogSrc vlog("MacCertificateStore");

struct Bundle {
  Bundle() { mbedtls_x509_crt_init(&chain); }
  ~Bundle() { mbedtls_x509_crt_free(&chain); }
  Bundle(const Bundle&) = delete;
  Bundle& operator=(const Bundle&) = delete;
  mbedtls_x509_crt chain;
};

}  // namespace

const char* const MacCertificateStore::DefaultBundle = "/etc/ssl/certs/ca-certificates.crt";

MacCertificateStore::MacCertificateStore(const char* bundle) : bundle_(bundle) {}

SslCertificateRef MacCertificateStore::lookup(int length, const uint8_t* subject) {
  try {
    std::string wanted = normaliseSubject(length, subject);
    Bundle bundle;
    // A positive result counts certificates of the bundle that did not parse.
    int rc = mbedtls_x509_crt_parse_file(&bundle.chain, bundle_.c_str());
    if (rc < 0)
      throw crypto::MbedTlsException(bundle_.c_str(), rc);
    for (const mbedtls_x509_crt* c = &bundle.chain; !x509IsEmpty(c); c = x509Next(c)) {
      crypto::ByteView raw = x509RawSubject(*c);
      std::string candidate;
      try {
        candidate = normaliseSubject(raw.length, raw.data);
      } catch (const plat::Exception&) {
        continue;
      }
      if (candidate == wanted) {
        crypto::ByteView der = x509Der(*c);
        return SslCertificateRef(SslCertificate::createFromDer(der.length, der.data));
      }
    }
    throw plat::Exception(0, "no trusted root certificate with this subject in %s",
                          bundle_.c_str());
  } catch (const plat::Exception& e) {
    vlog.info("Certificate lookup failed: %s", e.str());
  }
  return nullptr;
}

}  // namespace ssl
