/*
 * Checks and makes the signature trailer appended to a package: a PEM certificate chain, one
 * Base64 signature line and the end marker. Both checkers wrap the package in two callbacks and
 * hand them to check. One callback returns the last bytes and the total size, and the other hashes
 * a prefix. check parses the trailer from the end and verifies the chain against the given or
 * built-in root. It then tests the signer's key usages, hashes the bytes before the trailer and
 * verifies the signature over that SHA-256 digest. PackageSignatureMakeTrailer builds the same
 * layout from a key and a chain, writing each certificate back from its DER so the backward parse
 * finds it.
 */
#include "Security/PackageSignature.h"

#include <mbedtls/base64.h>
#include <mbedtls/ctr_drbg.h>
#include <mbedtls/entropy.h>
#include <mbedtls/oid.h>
#include <mbedtls/pem.h>
#include <mbedtls/pk.h>
#include <mbedtls/sha256.h>
#include <mbedtls/x509_crt.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <functional>
#include <vector>

const char* const PackageSignatureEndMarker = "-----END PACKAGE SIGNATURE-----\n";

namespace {

// The root PEM the build chose (an empty text when none), as a string
// literal generated at configure time.
const char* const builtInRoot =
#include "PackageSignerRoot.inc"
    ;

// These are exact block delimiters, each with its line feed: parseTrailer matches them byte for
// byte and mbedtls_pem_write_buffer writes them.
const char* const BeginCert = "-----BEGIN CERTIFICATE-----\n";
const char* const EndCert = "-----END CERTIFICATE-----\n";

// Owns a parsed certificate list for its scope: it is initialised on construction, freed on
// destruction and cannot be copied, so every early return in check and PackageSignatureMakeTrailer
// releases it.
struct Crt {
  Crt() { mbedtls_x509_crt_init(&crt); }
  ~Crt() { mbedtls_x509_crt_free(&crt); }
  Crt(const Crt&) = delete;
  Crt& operator=(const Crt&) = delete;
  mbedtls_x509_crt crt;
};

// The same scoped ownership for a key context.
struct Pk {
  Pk() { mbedtls_pk_init(&pk); }
  ~Pk() { mbedtls_pk_free(&pk); }
  Pk(const Pk&) = delete;
  Pk& operator=(const Pk&) = delete;
  mbedtls_pk_context pk;
};

// True when text[0, end) ends with suffix; the end >= n test keeps end - n from wrapping when
// fewer bytes remain than the suffix holds.
bool endsWith(const std::string& text, size_t end, const char* suffix) {
  size_t n = strlen(suffix);
  return end >= n && text.compare(end - n, n, suffix) == 0;
}

// The parts of a trailer found at the end of tail.
struct Trailer {
  // Offset in tail of the first certificate block, where the trailer begins; the file bytes before
  // it are the payload.
  size_t start = 0;  // in tail
  std::vector<std::string> chain;
  std::string signature;  // Base64
};

// Reads the trailer backwards from the end of tail: the end marker, the
// signature line, then as many certificate blocks as end right before it.
bool parseTrailer(const std::string& tail, Trailer& out) {
  size_t end = tail.size();
  if (!endsWith(tail, end, PackageSignatureEndMarker)) return false;
  end -= strlen(PackageSignatureEndMarker);
  // The marker must be preceded by the line feed that ends the signature line; a payload of only
  // 'p' bytes plus the marker fails here.
  if (end == 0 || tail[end - 1] != '\n') return false;
  // Searching from end - 2 skips that line feed, so lineStart lands just after the line feed
  // before the signature line, and the signature is the text between them without its own line
  // feed.
  size_t lineStart = tail.rfind('\n', end - 2);
  if (lineStart == std::string::npos) return false;
  lineStart++;
  out.signature = tail.substr(lineStart, end - 1 - lineStart);
  if (out.signature.empty()) return false;
  end = lineStart;
  // Walks backwards over adjacent certificate blocks, pairing each END line with the nearest BEGIN
  // before it and inserting at the front, so chain keeps file order with the signer first; at most
  // PackageSignatureMaxChain blocks are taken.
  while (int(out.chain.size()) < PackageSignatureMaxChain && endsWith(tail, end, EndCert)) {
    size_t begin = tail.rfind(BeginCert, end - strlen(EndCert));
    if (begin == std::string::npos) break;
    out.chain.insert(out.chain.begin(), tail.substr(begin, end - begin));
    end = begin;
  }
  // A signature line with no certificate block right before it counts as unsigned, not untrusted.
  if (out.chain.empty()) return false;
  out.start = end;
  return true;
}

// Appends a negative mbedtls code in hex, e.g. code -16 gives "what (-0x0010)".
std::string mbedError(const char* what, int code) {
  return std::string(what) + " (-0x" + [code] {
    char hex[16];
    snprintf(hex, sizeof(hex), "%04x", unsigned(-code));
    return std::string(hex);
  }() + ")";
}

// Parses a PEM text into crt; false when it holds no certificate or a bad one.
bool parsePem(mbedtls_x509_crt& crt, const std::string& pem) {
  // The length counts the terminating NUL, which mbedtls needs to read the text as PEM; each
  // parsed block is appended to crt's list, and a failing block makes the result nonzero.
  return mbedtls_x509_crt_parse(&crt, reinterpret_cast<const unsigned char*>(pem.c_str()), pem.size() + 1) == 0;
}

PackageSignatureResult fail(PackageSignatureStatus status, const std::string& reason) {
  PackageSignatureResult result;
  result.status = status;
  result.reason = reason;
  return result;
}

// The check itself: readTail gives the last bytes (up to the limit) and the
// total size; hashPayload hashes the first n bytes.
PackageSignatureResult check(const std::function<bool(std::string&, off_t&)>& readTail,
                             const std::function<bool(off_t, unsigned char*)>& hashPayload,
                             const char* rootPem) {
  // Null selects the built-in root; an empty root fails before the package is read, so nothing
  // passes without one.
  if (!rootPem) rootPem = builtInRoot;
  if (!*rootPem) return fail(kPackageSignatureNoRoot, "No package signer root is built in");
  std::string tail;
  off_t size = 0;
  if (!readTail(tail, size)) return fail(kPackageSignatureReadError, "Package could not be read");
  Trailer trailer;
  if (!parseTrailer(tail, trailer)) return fail(kPackageSignatureNotSigned, "Package is not signed");
  // The trailer is the tail from trailer.start on; e.g. a 100000-byte file, a 65536-byte tail and
  // a trailer starting at 63000 give 2536 trailer bytes and a payload of 97464.
  off_t payloadLength = size - off_t(tail.size() - trailer.start);

  // Every trailer block is appended to the same chain list, so chain.crt is the signer and its
  // next links are the intermediates handed to the verifier.
  Crt root, chain;
  if (!parsePem(root.crt, rootPem)) return fail(kPackageSignatureNoRoot, "Package signer root does not parse");
  for (const std::string& pem : trailer.chain)
    if (!parsePem(chain.crt, pem))
      return fail(kPackageSignatureUntrusted, "Package signer is not trusted: bad certificate");
  uint32_t flags = 0;
  // There is no revocation list, profile or name check; flags collects why the chain failed
  // against the single root.
  if (mbedtls_x509_crt_verify(&chain.crt, &root.crt, nullptr, nullptr, &flags, nullptr, nullptr) != 0) {
    char info[256];
    int n = mbedtls_x509_crt_verify_info(info, sizeof(info), "", flags);
    // The verifier's text has one line per failure; it is trimmed and joined with "; " so the
    // reason stays on one line.
    std::string why = n > 0 ? std::string(info, size_t(n)) : std::string("chain not verified");
    while (!why.empty() && why.back() == '\n') why.pop_back();
    size_t nl;
    while ((nl = why.find('\n')) != std::string::npos) why.replace(nl, 1, "; ");
    return fail(kPackageSignatureUntrusted, "Package signer is not trusted: " + why);
  }
  // The first trailer certificate is the signer; its usages are tested only after the chain is
  // trusted, so the root itself placed as signer reaches this test and fails it.
  mbedtls_x509_crt* signer = &chain.crt;
  if (mbedtls_x509_crt_check_key_usage(signer, MBEDTLS_X509_KU_DIGITAL_SIGNATURE) != 0 ||
      mbedtls_x509_crt_check_extended_key_usage(signer, MBEDTLS_OID_CODE_SIGNING,
                                                MBEDTLS_OID_SIZE(MBEDTLS_OID_CODE_SIGNING)) != 0)
    return fail(kPackageSignatureUntrusted, "Package signer is not trusted: not a signing certificate");

  // Decoded Base64 is never longer than its text, so a buffer of the text's size holds it;
  // malformed Base64 counts as a mismatching signature.
  std::vector<unsigned char> signature(trailer.signature.size());
  size_t sigLength = 0;
  if (mbedtls_base64_decode(signature.data(), signature.size(), &sigLength,
                            reinterpret_cast<const unsigned char*>(trailer.signature.data()),
                            trailer.signature.size()) != 0)
    return fail(kPackageSignatureBadSignature, "Package signature does not match");
  // The payload is hashed only after the trailer and chain have passed, so an untrusted package is
  // not read in full.
  unsigned char digest[32];
  if (!hashPayload(payloadLength, digest)) return fail(kPackageSignatureReadError, "Package could not be read");
  // The signer's key type decides RSA or ECDSA verification of the digest; sigLength is the
  // decoded length, not the buffer size.
  if (mbedtls_pk_verify(&signer->pk, MBEDTLS_MD_SHA256, digest, sizeof(digest), signature.data(), sigLength) != 0)
    return fail(kPackageSignatureBadSignature, "Package signature does not match");
  PackageSignatureResult result;
  result.status = kPackageSignatureValid;
  result.payloadLength = payloadLength;
  return result;
}

// Reads exactly length bytes at offset, retrying after EINTR and short reads; an error or end of
// file before all bytes arrive returns false. pread leaves the descriptor's offset untouched.
bool preadAll(int fd, void* buffer, size_t length, off_t offset) {
  auto* p = static_cast<unsigned char*>(buffer);
  while (length > 0) {
    ssize_t n = pread(fd, p, length, offset);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    p += n;
    length -= size_t(n);
    offset += n;
  }
  return true;
}

}  // namespace

const char* PackageSignatureBuiltInRoot() { return builtInRoot; }

PackageSignatureResult PackageSignatureCheckFd(int fd, const char* rootPem) {
  auto readTail = [fd](std::string& tail, off_t& size) {
    struct stat st;
    // Only regular files are accepted; a pipe, socket or device gives a read error.
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return false;
    size = st.st_size;
    // At most the last PackageSignatureMaxTrailer bytes are read; a shorter file is read whole.
    size_t n = size_t(std::min<off_t>(size, off_t(PackageSignatureMaxTrailer)));
    tail.resize(n);
    return preadAll(fd, &tail[0], n, size - off_t(n));
  };
  auto hashPayload = [fd](off_t length, unsigned char* digest) {
    mbedtls_sha256_context sha;
    mbedtls_sha256_init(&sha);
    mbedtls_sha256_starts_ret(&sha, 0);
    // Hashes in 64 KiB reads so memory stays bounded for large packages; a failed read ends the
    // loop and leaves digest unwritten.
    std::vector<unsigned char> buffer(1 << 16);
    bool ok = true;
    for (off_t at = 0; ok && at < length;) {
      size_t n = size_t(std::min<off_t>(length - at, off_t(buffer.size())));
      ok = preadAll(fd, buffer.data(), n, at);
      if (ok) mbedtls_sha256_update_ret(&sha, buffer.data(), n);
      at += off_t(n);
    }
    if (ok) mbedtls_sha256_finish_ret(&sha, digest);
    mbedtls_sha256_free(&sha);
    return ok;
  };
  return check(readTail, hashPayload, rootPem);
}

PackageSignatureResult PackageSignatureCheckBytes(const void* data, size_t length, const char* rootPem) {
  const char* bytes = static_cast<const char*>(data);
  // Reading from memory cannot fail; the tail is the last min(length, PackageSignatureMaxTrailer)
  // bytes.
  auto readTail = [bytes, length](std::string& tail, off_t& size) {
    size_t n = std::min(length, PackageSignatureMaxTrailer);
    tail.assign(bytes + length - n, n);
    size = off_t(length);
    return true;
  };
  auto hashPayload = [bytes](off_t n, unsigned char* digest) {
    return mbedtls_sha256_ret(reinterpret_cast<const unsigned char*>(bytes), size_t(n), digest, 0) == 0;
  };
  return check(readTail, hashPayload, rootPem);
}

bool PackageSignatureMakeTrailer(const void* data, size_t length, const std::string& keyPem,
                                 const std::string& chainPem, std::string* trailer, std::string* error) {
  // If the data ended in an END CERTIFICATE line, parseTrailer would take that block into the
  // chain and the checker would see a different payload length, so such data is refused.
  std::string payloadEnd(static_cast<const char*>(data) + length - std::min(length, strlen(EndCert)),
                         std::min(length, strlen(EndCert)));
  if (payloadEnd == EndCert) {
    *error = "The package ends like a certificate block";
    return false;
  }
  Crt chain;
  // The first certificate of chainPem becomes chain.crt, the one matched against the private key;
  // the rest follow it in the list.
  if (!parsePem(chain.crt, chainPem)) {
    *error = "The certificate chain does not parse";
    return false;
  }
  Pk key;
  int rc = mbedtls_pk_parse_key(&key.pk, reinterpret_cast<const unsigned char*>(keyPem.c_str()), keyPem.size() + 1,
                                nullptr, 0);
  if (rc != 0) {
    *error = mbedError("The private key does not parse", rc);
    return false;
  }
  // Refusing a key that does not match the signer certificate means the trailer never carries a
  // signature its own chain cannot verify.
  if (mbedtls_pk_check_pair(&chain.crt.pk, &key.pk) != 0) {
    *error = "The private key does not belong to the signer's certificate";
    return false;
  }
  unsigned char digest[32];
  // The digest covers all length bytes, the payloadLength the checker will later derive.
  mbedtls_sha256_ret(static_cast<const unsigned char*>(data), length, digest, 0);

  mbedtls_entropy_context entropy;
  mbedtls_ctr_drbg_context drbg;
  mbedtls_entropy_init(&entropy);
  mbedtls_ctr_drbg_init(&drbg);
  unsigned char signature[MBEDTLS_PK_SIGNATURE_MAX_SIZE];
  size_t sigLength = 0;
  // A DRBG seeded from the entropy source is passed to the signer as its random generator; both
  // contexts are freed whatever rc is.
  rc = mbedtls_ctr_drbg_seed(&drbg, mbedtls_entropy_func, &entropy, nullptr, 0);
  if (rc == 0)
    rc = mbedtls_pk_sign(&key.pk, MBEDTLS_MD_SHA256, digest, sizeof(digest), signature, &sigLength,
                         mbedtls_ctr_drbg_random, &drbg);
  mbedtls_ctr_drbg_free(&drbg);
  mbedtls_entropy_free(&entropy);
  if (rc != 0) {
    *error = mbedError("Signing failed", rc);
    return false;
  }
  // Base64 of n bytes needs 4*ceil(n/3) characters plus the NUL the encoder writes; e.g. 256
  // signature bytes need 4*86+1 = 345.
  std::vector<unsigned char> base64(4 * ((sigLength + 2) / 3) + 1);
  size_t base64Length = 0;
  mbedtls_base64_encode(base64.data(), base64.size(), &base64Length, signature, sigLength);

  // The chain as the certificates' own PEM blocks, normalised to one
  // line feed after each.
  trailer->clear();
  // Stops at the list's end or an empty entry; only each parsed certificate's DER is written back,
  // so every block matches BeginCert and EndCert exactly.
  for (const mbedtls_x509_crt* crt = &chain.crt; crt && crt->raw.len; crt = crt->next) {
    unsigned char pem[16384];
    size_t pemLength = 0;
    if (mbedtls_pem_write_buffer(BeginCert, EndCert, crt->raw.p, crt->raw.len, pem, sizeof(pem), &pemLength) != 0) {
      *error = "A certificate of the chain is too large";
      return false;
    }
    trailer->append(reinterpret_cast<const char*>(pem), pemLength - 1);  // without its NUL
  }
  // Signature line, its line feed, then the marker: the layout parseTrailer reads backwards.
  trailer->append(reinterpret_cast<const char*>(base64.data()), base64Length);
  trailer->append("\n");
  trailer->append(PackageSignatureEndMarker);
  return true;
}
