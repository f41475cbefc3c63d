// Distinguished names (the DER of a Name) formatted as text and normalised
// for the system store's subject match: no crash, failures only as
// plat::Exception, the text is valid UTF-8 and normalising keeps the length
// and is idempotent.
// fuzz-link: ssl
#include <cstdint>
#include <mbedtls/asn1.h>
#include <mbedtls/platform.h>
#include <mbedtls/x509.h>

#include "fuzz/FuzzCheck.h"
#include "tqcore/base/plat/Utf8.h"
#include "tqcore/libs/ssl/MacCertificateStore.h"
#include "tqcore/libs/ssl/MbedTlsCertificate.h"

namespace {

void freeNames(mbedtls_x509_name* name) {
  mbedtls_x509_name* n = name->next;
  while (n) {
    mbedtls_x509_name* next = n->next;
    mbedtls_free(n);
    n = next;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 1 << 14)
    return 0;
  try {
    std::string normal = ssl::normaliseSubject(int(size), data);
    FUZZ_CHECK(normal.size() == size);
    FUZZ_CHECK(ssl::normaliseSubject(int(size), reinterpret_cast<const uint8_t*>(normal.data())) ==
               normal);
  } catch (const plat::Exception&) {
  }
  unsigned char* p = const_cast<unsigned char*>(data);
  const unsigned char* end = data + size;
  size_t len;
  if (mbedtls_asn1_get_tag(&p, end, &len, MBEDTLS_ASN1_CONSTRUCTED | MBEDTLS_ASN1_SEQUENCE) != 0)
    return 0;
  mbedtls_x509_name name = {};
  int rc = mbedtls_x509_get_name(&p, p + len, &name);
  if (rc == 0) {
    try {
      std::string text = ssl::x509NameToText(&name);
      FUZZ_CHECK(plat::isValidUtf8(text.data(), text.data() + text.size()));
    } catch (const plat::Exception&) {
    }
  }
  freeNames(&name);
  return 0;
}
