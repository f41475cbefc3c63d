/*
 * Implements the parser-independent operations of the certificate type: splitting a PEM text into
 * a chain through create, searching name attributes by OID, choosing a display name, the SHA-1
 * fingerprint, and the self-issue and extended key usage tests.
 */
#include "tqcore/libs/ssl/SslCertificate.h"

#include <cstring>

#include "tqcore/base/crypto/Sha.h"
#include "tqcore/base/plat/Exception.h"
#include "tqcore/base/plat/Hex.h"

namespace ssl {

SslCertificateChain SslCertificate::parsePemChain(const char* text, int length) {
  SslCertificateChain chain;
  if (!text || length <= 0)
    return chain;
  // The copy stops at the first NUL inside length, so bytes after it are never searched.
  std::string copy(text, strnlen(text, size_t(length)));
  static const char End[] = "-----END CERTIFICATE-----";
  size_t pos = 0;
  while (pos < copy.size()) {
    // A block runs from pos, not from BEGIN, to the end of the next END marker; text between
    // blocks is therefore handed to create, which skips it.
    if (copy.find("BEGIN CERTIFICATE", pos) == std::string::npos)
      break;
    size_t end = copy.find(End, pos);
    if (end == std::string::npos)
      break;
    end += sizeof(End) - 1;
    std::string block = copy.substr(pos, end - pos);
    try {
      // A block that fails to parse is dropped, and parsing goes on after its END marker.
      chain.push_back(SslCertificateRef(create(block.c_str())));
    } catch (const plat::Exception&) {
    }
    pos = end;
  }
  return chain;
}

const char* SslCertificate::getNameValue(const std::vector<NameAttribute>& attrs,
                                         const char* oid) {
  for (const NameAttribute& a : attrs) {
    if (a.oid == oid)
      return a.value.c_str();
  }
  return nullptr;
}

std::vector<std::string> SslCertificate::getNameValues(const std::vector<NameAttribute>& attrs,
                                                       const char* oid) {
  std::vector<std::string> values;
  for (const NameAttribute& a : attrs) {
    if (a.oid == oid)
      values.push_back(a.value);
  }
  return values;
}

std::string SslCertificate::displayName(const std::vector<NameAttribute>& subject,
                                        const std::vector<AltName>* altNames) {
  // The order is common name, unit, organisation, then the e-mail attribute; an empty value counts
  // as absent.
  for (const char* oid : {"2.5.4.3", "2.5.4.11", "2.5.4.10", "1.2.840.113549.1.9.1"}) {
    const char* value = getNameValue(subject, oid);
    if (value && *value)
      return value;
  }
  if (altNames) {
    for (const AltName& n : *altNames) {
      // Only the first e-mail alternative name counts; if it is empty, the search falls through to
      // the first attribute.
      if (n.type == AltEmail) {
        if (!n.value.empty())
          return n.value;
        break;
      }
    }
  }
  // The first attribute is returned even when its value is empty.
  if (!subject.empty())
    return subject.front().value;
  return "";
}

std::string SslCertificate::fingerprint() const {
  plat::MBuf<unsigned char> digest;
  crypto::shaDigest(160, der_.length, der_.data, digest, true);
  return plat::binToHex(digest.data(), digest.length()).str();
}

bool SslCertificate::isSelfIssued() const {
  // Equal lengths are checked first, and two empty names count as self-issued.
  return rawSubject_.length == rawIssuer_.length &&
         (rawSubject_.length == 0 ||
          memcmp(rawSubject_.data, rawIssuer_.data, size_t(rawSubject_.length)) == 0);
}

bool SslCertificate::hasExtendedKeyUsage(const char* oid) const {
  for (const std::string& usage : extKeyUsage_) {
    if (usage == oid)
      return true;
  }
  return false;
}

// Order does not matter, and an empty list is true.
bool SslCertificate::hasAllExtendedKeyUsages(const std::vector<std::string>& oids) const {
  for (const std::string& oid : oids) {
    if (!hasExtendedKeyUsage(oid.c_str()))
      return false;
  }
  return true;
}

}  // namespace ssl
