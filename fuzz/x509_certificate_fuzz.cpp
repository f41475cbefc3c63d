// X.509 certificates as DER and as PEM text: no crash, failures only as
// plat::Exception (SslException for bad certificates), every field and
// extension reader runs on what parses, and a parsed certificate read again
// from its own DER gives the same texts and fingerprint.
// fuzz-link: ssl
#include <cstdint>
#include <string>

#include "fuzz/FuzzCheck.h"
#include "tqcore/base/crypto/EcKey.h"
#include "tqcore/libs/ssl/SslCertificate.h"

namespace {

void exercise(const ssl::SslCertificate& cert) {
  std::string fingerprint = cert.fingerprint();
  FUZZ_CHECK(fingerprint.size() == 40);
  try {
    cert.getCrlUrls();
  } catch (const plat::Exception&) {
  }
  try {
    cert.getOcspUrls();
  } catch (const plat::Exception&) {
  }
  try {
    cert.getRsaPublicKey();
  } catch (const plat::Exception&) {
  }
  try {
    cert.getEcPublicKey();
  } catch (const plat::Exception&) {
  }
  ssl::SslCertificate::displayName(cert.subjectAttributes(), &cert.altNames());
  std::unique_ptr<ssl::SslCertificate> again =
      ssl::SslCertificate::createFromDer(cert.der().length, cert.der().data);
  FUZZ_CHECK(again->fingerprint() == fingerprint);
  FUZZ_CHECK(again->subjectText() == cert.subjectText());
  FUZZ_CHECK(again->issuerText() == cert.issuerText());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 1 << 16)
    return 0;
  try {
    exercise(*ssl::SslCertificate::createFromDer(int(size), data));
  } catch (const plat::Exception&) {
  }
  std::string text(reinterpret_cast<const char*>(data), size);
  ssl::SslCertificateChain chain = ssl::SslCertificate::parsePemChain(text.c_str(), int(size));
  for (const ssl::SslCertificateRef& cert : chain)
    exercise(*cert);
  return 0;
}
