/*
 * Wraps one certificate parsed by mbedTLS. The object is built from PEM or DER through
 * mbedtls_x509_crt_parse_der, after which fillFields caches what the accessors need: the DER, both
 * names as RFC 4514 text, raw names, serial, public key bytes, attributes, validity ticks, key
 * usages, alternative names and key kind. Those cached views are built from pointers into crt_,
 * which the destructor frees. Extensions whose details are needed are walked by hand with getTag
 * and getAny over crt_.v3_ext, and the revocation address readers throw SslException when those
 * extensions are malformed.
 */
#include "tqcore/libs/ssl/MbedTlsCertificate.h"

#include <cstring>
#include <mbedtls/asn1.h>
#include <mbedtls/oid.h>
#include <mbedtls/pem.h>

#include "tqcore/base/crypto/EcKey.h"
#include "tqcore/base/crypto/MbedTlsException.h"
#include "tqcore/base/io/IpInfo.h"
#include "tqcore/base/plat/AssertionFail.h"
#include "tqcore/base/plat/Hex.h"
#include "tqcore/base/plat/Time.h"
#include "tqcore/base/plat/Utf8.h"
#include "tqcore/base/rdr/MemInStream.h"
#include "tqcore/base/rdr/MemOutStream.h"
#include "tqcore/libs/ssl/SslException.h"

namespace ssl {

namespace {

// A read-only cursor; the ASN.1 helpers advance it past what they read.
typedef const unsigned char* Ptr;

// Only the OID content bytes are stored, without tag or length, because findExtension and
// getOcspUrls compare them with memcmp against the content returned by getTag.
const unsigned char OidSubjectAltName[] = {0x55, 0x1D, 0x11};
const unsigned char OidCrlDistributionPoints[] = {0x55, 0x1D, 0x1F};
const unsigned char OidAuthorityInfoAccess[] = {0x2B, 0x06, 0x01, 0x05, 0x05, 0x07, 0x01, 0x01};
const unsigned char OidOcsp[] = {0x2B, 0x06, 0x01, 0x05, 0x05, 0x07, 0x30, 0x01};

// Tag bytes: constructed SEQUENCE, and the context-specific class without or with the constructed
// bit, to be ORed with a tag number as in Context | 6.
const int Sequence = MBEDTLS_ASN1_CONSTRUCTED | MBEDTLS_ASN1_SEQUENCE;
const int Context = MBEDTLS_ASN1_CONTEXT_SPECIFIC;
const int ContextConstructed = MBEDTLS_ASN1_CONTEXT_SPECIFIC | MBEDTLS_ASN1_CONSTRUCTED;

// Only the message text for an mbedTLS error code is wanted, so the MbedTlsException gets an empty
// prefix.
std::string mbedTlsText(int code) {
  return crypto::MbedTlsException("", code).str();
}

// Reads a tag and its length; mbedTLS's pointer type is not const.
int getTag(Ptr& p, Ptr end, size_t& len, int tag) {
  // mbedtls_asn1_get_tag takes a non-const unsigned char**. The cursor is converted for the call
  // and the advanced position copied back.
  unsigned char* q = const_cast<unsigned char*>(p);
  int rc = mbedtls_asn1_get_tag(&q, end, &len, tag);
  p = q;
  return rc;
}

// Reads any tag byte and its length; the value follows at p.
int getAny(Ptr& p, Ptr end, int& tag, size_t& len) {
  // At least the tag byte must be present. Otherwise this returns the same out-of-data code that
  // mbedTLS uses.
  if (end - p < 1)
    return MBEDTLS_ERR_ASN1_OUT_OF_DATA;
  // The whole first byte is the tag, class and constructed bit included, so callers compare it
  // against combined values like ContextConstructed | 0.
  tag = *p++;
  unsigned char* q = const_cast<unsigned char*>(p);
  int rc = mbedtls_asn1_get_len(&q, end, &len);
  p = q;
  return rc;
}

// The dotted text of an OID, trying buffers of 32, 64 and 128 bytes; ""
// when it does not fit.
std::string oidText(const mbedtls_asn1_buf& oid, std::initializer_list<size_t> sizes = {32, 64, 128}) {
  // Each size must be at most the 128 bytes of buf. A negative result means the text did not fit,
  // so the next size is tried; an OID needing 40 characters fails at 32 and succeeds at 64.
  for (size_t size : sizes) {
    char buf[128];
    if (mbedtls_oid_get_numeric_string(buf, size, &oid) >= 0)
      return buf;
  }
  return "";
}

// Wraps raw OID content bytes, as left by getTag, in the buffer form that
// mbedtls_oid_get_numeric_string expects.
std::string oidText(Ptr p, size_t len, std::initializer_list<size_t> sizes = {32, 64, 128}) {
  mbedtls_asn1_buf oid;
  oid.tag = MBEDTLS_ASN1_OID;
  oid.p = const_cast<unsigned char*>(p);
  oid.len = len;
  return oidText(oid, sizes);
}

// Only these three string types count as text. Other values are shown as hex in names and left
// without a value in attributes.
bool isTextTag(int tag) {
  return tag == MBEDTLS_ASN1_UTF8_STRING || tag == MBEDTLS_ASN1_PRINTABLE_STRING ||
         tag == MBEDTLS_ASN1_IA5_STRING;
}

// A zero byte inside a value would cut it short once used as a C string, so such values are
// dropped or hex-encoded instead.
bool hasNul(Ptr p, size_t len) {
  return memchr(p, 0, len) != nullptr;
}

std::string validText(Ptr p, size_t len) {
  const char* s = reinterpret_cast<const char*>(p);
  return plat::makeValidUtf8(s, s + len).str();
}

bool startsWithAny(const std::string& text, std::initializer_list<const char*> prefixes) {
  for (const char* prefix : prefixes) {
    if (text.compare(0, strlen(prefix), prefix) == 0)
      return true;
  }
  return false;
}

// The extension value (the content of extnValue) of the extension whose
// OID content bytes are oid; false when the certificate has none.
bool findExtension(const mbedtls_x509_crt& crt, const unsigned char* oid, size_t oidLen, Ptr& p,
                   Ptr& end) {
  // A certificate without v3 extensions has none to find, which is not an error.
  if (!crt.v3_ext.p || crt.v3_ext.len == 0)
    return false;
  Ptr q = crt.v3_ext.p;
  Ptr all = q + crt.v3_ext.len;
  size_t len;
  // Any framing error in the extension list gives false rather than throwing, so a broken list
  // looks like a missing extension.
  if (getTag(q, all, len, Sequence) != 0)
    return false;
  all = q + len;
  while (q < all) {
    if (getTag(q, all, len, Sequence) != 0)
      return false;
    Ptr extEnd = q + len;
    if (getTag(q, extEnd, len, MBEDTLS_ASN1_OID) != 0)
      return false;
    // The match is decided before q moves past the OID, since only the extension's value is
    // returned.
    bool match = len == oidLen && memcmp(q, oid, oidLen) == 0;
    q += len;
    // The critical flag is optional and skipped only when its BOOLEAN tag byte is present.
    if (q < extEnd && *q == MBEDTLS_ASN1_BOOLEAN) {
      if (getTag(q, extEnd, len, MBEDTLS_ASN1_BOOLEAN) != 0)
        return false;
      q += len;
    }
    if (getTag(q, extEnd, len, MBEDTLS_ASN1_OCTET_STRING) != 0)
      return false;
    // The first extension with the OID wins; p..end is the OCTET STRING content.
    if (match) {
      p = q;
      end = q + len;
      return true;
    }
    // The next extension starts at this one's end, whatever its value contains.
    q = extEnd;
  }
  return false;
}

// mbedTLS forms a combined error code by adding a low-level ASN.1 code to a high-level X.509 one,
// so the text names both.
[[noreturn]] void throwExtensionError(int asn1Error) {
  throw SslException(SslException::InvalidCertificate,
                     mbedTlsText(MBEDTLS_ERR_X509_INVALID_EXTENSIONS + asn1Error).c_str());
}

// The SEQUENCE that must fill the value of the extension whose OID content
// bytes are oid: p..end is then its content and len its length. False when
// the certificate has no such extension; a malformed value throws.
bool openExtensionSequence(const mbedtls_x509_crt& crt, const unsigned char* oid, size_t oidLen,
                           Ptr& p, Ptr& end, size_t& len) {
  if (!findExtension(crt, oid, oidLen, p, end))
    return false;
  int rc = getTag(p, end, len, Sequence);
  // Bytes after the SEQUENCE inside the value count as a length mismatch and throw.
  if (rc == 0 && p + len != end)
    rc = MBEDTLS_ERR_ASN1_LENGTH_MISMATCH;
  if (rc != 0)
    throwExtensionError(rc);
  return true;
}

// One entry per node, in mbedTLS's list order; a node yields an entry as long as it has either a
// dotted OID or a text value.
void nameAttributes(const mbedtls_x509_name* name, std::vector<SslCertificate::NameAttribute>& out) {
  for (const mbedtls_x509_name* n = name; n; n = n->next) {
    std::string oid = n->oid.p ? oidText(n->oid) : std::string();
    std::string value;
    if (isTextTag(n->val.tag) && n->val.p && !hasNul(n->val.p, n->val.len))
      value = validText(n->val.p, n->val.len);
    if (oid.empty() && value.empty())
      continue;
    out.push_back({oid, value});
  }
}

uint8_t reverseBits(uint8_t b) {
  uint8_t r = 0;
  // Mirrors a byte, for example 0x80 becomes 0x01 and 0x03 becomes 0xC0.
  for (int i = 0; i < 8; ++i)
    r = uint8_t(r | (((b >> i) & 1) << (7 - i)));
  return r;
}

void appendAltName(std::vector<SslCertificate::AltName>& out, int type, Ptr v, size_t len) {
  // A name containing a zero byte is skipped silently. The third field stays empty for all but
  // other-names.
  if (hasNul(v, len))
    return;
  out.push_back({type, validText(v, len), std::string()});
}

// Walks the GeneralNames of the subject alternative names; a malformed or
// unexpected entry ends the walk and keeps the names found before it.
void readAltNames(const mbedtls_x509_crt& crt, std::vector<SslCertificate::AltName>& out) {
  Ptr p, end;
  if (!findExtension(crt, OidSubjectAltName, sizeof(OidSubjectAltName), p, end))
    return;
  size_t len;
  // The value must open with a SEQUENCE of GeneralNames; anything else leaves out unchanged.
  if (getTag(p, end, len, Sequence) != 0)
    return;
  end = p + len;
  while (p < end) {
    int tag;
    if (getAny(p, end, tag, len) != 0)
      return;
    Ptr v = p;
    // p moves past the whole entry before it is examined, so a skipped tag still advances the
    // walk.
    p += len;
    switch (tag) {
      case Context | 1:
        appendAltName(out, SslCertificate::AltEmail, v, len);
        break;
      case Context | 2:
        appendAltName(out, SslCertificate::AltDns, v, len);
        break;
      case Context | 7: {
        // An IP address must be 4 or 16 bytes; any other length ends the walk.
        if (len != 4 && len != 16)
          return;
        try {
          plat::MBuf<unsigned char> address(v, int(len));
          // A conversion failure also ends the walk rather than escaping, keeping the names found
          // so far.
          io::IpInfo ip = io::IpInfo::fromBinAddr(address, 0);
          out.push_back({SslCertificate::AltIp, ip.getNumericHost(), std::string()});
        } catch (const plat::Exception&) {
          return;
        }
        break;
      }
      case ContextConstructed | 0: {
        Ptr q = v, qEnd = v + len;
        size_t l;
        if (getTag(q, qEnd, l, MBEDTLS_ASN1_OID) != 0)
          return;
        // The type-id is tried only with a 128-byte buffer. An OID that does not fit skips just
        // this entry (break, not return).
        std::string typeId = oidText(q, l, {128});
        q += l;
        if (typeId.empty())
          break;
        // After the type-id comes an explicit [0] wrapper, then a text-tagged value; anything else
        // ends the walk.
        if (getTag(q, qEnd, l, ContextConstructed | 0) != 0)
          return;
        int valueTag;
        if (getAny(q, qEnd, valueTag, l) != 0 || !isTextTag(valueTag))
          return;
        // The type-id goes in the third field so callers can tell other-names apart.
        out.push_back({SslCertificate::AltOther, validText(q, l), typeId});
        break;
      }
      default:
        break;
    }
  }
}

// Writes one value of a distinguished name with RFC 4514 escaping.
void appendNameValue(std::string& out, const mbedtls_x509_buf& val) {
  // A value that is not printable text is written as '#' followed by the hex of its raw bytes, the
  // form RFC 4514 uses.
  if (!isTextTag(val.tag) || !val.p || hasNul(val.p, val.len)) {
    out += "#";
    out += plat::binToHex(val.p, int(val.len)).str();
    return;
  }
  const char* p = reinterpret_cast<const char*>(val.p);
  const char* end = p + val.len;
  bool first = true;
  while (p < end) {
    const char* start = p;
    unsigned char c = static_cast<unsigned char>(*p++);
    // utf8DecodeTail moves p past the continuation bytes, so a multi-byte character is appended
    // whole. Its lead byte is never in the escape set.
    if (c >= 0x80 && plat::utf8DecodeTail(c, p, size_t(end - p)) < 0)
      throw plat::Exception("bad UTF-8 in certificate");
    bool last = p == end;
    if (strchr("\"+,;<>\\", c) || ((c == ' ' || c == '#') && first) || (c == ' ' && last))
      out += '\\';
    out.append(start, size_t(p - start));
    first = false;
  }
}

}  // namespace

// ---- Names and times

std::string x509NameToText(const mbedtls_x509_name* name) {
  // The nodes are collected first because the text is written from the last node to the first, the
  // reverse of the list.
  std::vector<const mbedtls_x509_name*> nodes;
  for (const mbedtls_x509_name* n = name; n; n = n->next)
    nodes.push_back(n);
  std::string out;
  bool wrote = false;
  for (size_t i = nodes.size(); i-- > 0;) {
    const mbedtls_x509_name* n = nodes[i];
    // Nodes without an OID are skipped. wrote keeps them from adding a separator.
    if (!n->oid.p || n->oid.len == 0)
      continue;
    if (wrote)
      out += n->next_merged ? "+" : ",";
    const char* shortName = nullptr;
    // The short name is used when mbedTLS knows the OID, otherwise the dotted form. An OID that
    // fits neither throws rather than being dropped.
    if (mbedtls_oid_get_attr_short_name(&n->oid, &shortName) == 0 && shortName) {
      out += shortName;
    } else {
      std::string dotted = oidText(n->oid, {128});
      if (dotted.empty())
        throw plat::Exception("unsupported OID");
      out += dotted;
    }
    out += "=";
    appendNameValue(out, n->val);
    wrote = true;
  }
  return out;
}

bool x509TimeToTicks(const mbedtls_x509_time& t, int64_t& ticks) {
  // A false result is turned into InvalidCertificate by fillFields.
  return plat::timeFromCivil(ticks, t.year, t.mon, t.day, t.hour, t.min, t.sec);
}

bool x509IsEmpty(const mbedtls_x509_crt* crt) {
  // An unparsed crt has version 0 after mbedtls_x509_crt_init, so it counts as empty just like
  // null.
  return !crt || crt->version == 0;
}

const mbedtls_x509_crt* x509Next(const mbedtls_x509_crt* crt) {
  // crt must not be null.
  return crt->next;
}

crypto::ByteView x509Der(const mbedtls_x509_crt& crt) {
  return {crt.raw.p, int(crt.raw.len)};
}

crypto::ByteView x509RawSubject(const mbedtls_x509_crt& crt) {
  return {crt.subject_raw.p, int(crt.subject_raw.len)};
}

crypto::ByteView x509RawIssuer(const mbedtls_x509_crt& crt) {
  return {crt.issuer_raw.p, int(crt.issuer_raw.len)};
}

const mbedtls_x509_time& x509ValidFrom(const mbedtls_x509_crt& crt) {
  return crt.valid_from;
}

const mbedtls_x509_time& x509ValidTo(const mbedtls_x509_crt& crt) {
  return crt.valid_to;
}

void x509Link(mbedtls_x509_crt& crt, mbedtls_x509_crt* next) {
  // mbedtls_x509_crt_free on crt follows next as well, so after linking, freeing crt frees that
  // chain too.
  crt.next = next;
}

bool sameBytes(crypto::ByteView a, crypto::ByteView b) {
  // Zero lengths compare equal without touching data, so empty views with null pointers are fine.
  return a.length == b.length && (a.length == 0 || memcmp(a.data, b.data, size_t(a.length)) == 0);
}

// ---- Creation

std::unique_ptr<SslCertificate> SslCertificate::create(const char* pem) {
  mbedtls_pem_context ctx;
  mbedtls_pem_init(&ctx);
  size_t used = 0;
  // Only the first certificate block is read, with no password.
  int rc = mbedtls_pem_read_buffer(&ctx, "-----BEGIN CERTIFICATE-----",
                                   "-----END CERTIFICATE-----",
                                   reinterpret_cast<const unsigned char*>(pem), nullptr, 0, &used);
  // The context is freed here by hand because the guard below does not exist yet.
  if (rc != 0) {
    mbedtls_pem_free(&ctx);
    throw SslException(SslException::InvalidCertificate, mbedTlsText(rc).c_str());
  }
  // The guard frees the PEM buffer after the constructor has parsed it, whether the constructor
  // returns or throws. mbedtls_x509_crt_parse_der copies the DER, so crt_ keeps no pointer into
  // the buffer.
  struct PemFree {
    mbedtls_pem_context* ctx;
    ~PemFree() { mbedtls_pem_free(ctx); }
  } pemFree{&ctx};
  return std::unique_ptr<SslCertificate>(new MbedTlsCertificate(int(ctx.buflen), ctx.buf));
}

std::unique_ptr<SslCertificate> SslCertificate::createFromDer(int length, const uint8_t* der) {
  // A negative length is clamped in parse.
  return std::unique_ptr<SslCertificate>(new MbedTlsCertificate(length, der));
}

MbedTlsCertificate::MbedTlsCertificate(int length, const uint8_t* der) {
  // Initialising before parsing lets the catch block free crt_ whatever state the parse or
  // fillFields left it in.
  mbedtls_x509_crt_init(&crt_);
  try {
    parse(length, der);
    fillFields();
  } catch (...) {
    mbedtls_x509_crt_free(&crt_);
    throw;
  }
}

MbedTlsCertificate::MbedTlsCertificate(const mbedtls_x509_crt& other) {
  mbedtls_x509_crt_init(&crt_);
  // other has already been parsed once, so a failure here is asserted rather than thrown.
  int ret = mbedtls_x509_crt_parse_der(&crt_, other.raw.p, other.raw.len);
  PLAT_ASSERT(!ret);
  try {
    fillFields();
  } catch (...) {
    mbedtls_x509_crt_free(&crt_);
    throw;
  }
}

MbedTlsCertificate::~MbedTlsCertificate() {
  mbedtls_x509_crt_free(&crt_);
}

void MbedTlsCertificate::parse(int length, const uint8_t* der) {
  // A negative length becomes 0, so mbedTLS reports a parse error instead of receiving a wrapped
  // size_t.
  if (length < 0)
    length = 0;
  int rc = mbedtls_x509_crt_parse_der(&crt_, der, size_t(length));
  if (rc != 0)
    throw SslException(SslException::InvalidCertificate, mbedTlsText(rc).c_str());
}

void MbedTlsCertificate::fillFields() {
  der_ = x509Der(crt_);
  issuerText_ = x509NameToText(&crt_.issuer);
  subjectText_ = x509NameToText(&crt_.subject);
  rawIssuer_ = x509RawIssuer(crt_);
  rawSubject_ = x509RawSubject(crt_);
  serial_ = {crt_.serial.p, int(crt_.serial.len)};

  // The encoded key is part of the certificate, so a scratch buffer as large as the whole DER is
  // always big enough.
  std::vector<unsigned char> scratch(crt_.raw.len);
  unsigned char* c = scratch.data() + scratch.size();
  // mbedtls_pk_write_pubkey writes backwards from the end of the buffer, moves c to the first
  // written byte, and returns the length.
  int n = mbedtls_pk_write_pubkey(&c, scratch.data(), &crt_.pk);
  if (n < 0)
    throw crypto::MbedTlsException("mbedtls_pk_write_pubkey", n);
  // publicKey_ must point into crt_ rather than scratch, which is gone when this function returns.
  // A zero-length encoding therefore counts as not found.
  const void* found = n > 0 ? memmem(crt_.raw.p, crt_.raw.len, c, size_t(n)) : nullptr;
  if (!found)
    throw SslException(SslException::InvalidCertificate, "key not substring");
  publicKey_ = {static_cast<const uint8_t*>(found), n};

  nameAttributes(&crt_.subject, subjectAttrs_);
  nameAttributes(&crt_.issuer, issuerAttrs_);

  if (!x509TimeToTicks(crt_.valid_from, notBefore_) || !x509TimeToTicks(crt_.valid_to, notAfter_))
    throw SslException(SslException::InvalidCertificate);

  if (crt_.ext_types & MBEDTLS_X509_EXT_KEY_USAGE) {
    // mbedTLS keeps the first byte of the bit string in the low byte, each
    // byte with its first named bit as the most significant one.
    keyUsage_ = uint16_t(reverseBits(uint8_t(crt_.key_usage & 0xff)) |
                         reverseBits(uint8_t((crt_.key_usage >> 8) & 0xff)) << 8);
    hasKeyUsage_ = true;
  }
  if (crt_.ext_types & MBEDTLS_X509_EXT_EXTENDED_KEY_USAGE) {
    hasExtKeyUsage_ = true;
    // The loop stops at a node with no buffer, which is how an empty list looks. OIDs that cannot
    // be printed are left out.
    for (const mbedtls_x509_sequence* s = &crt_.ext_key_usage; s && s->buf.p; s = s->next) {
      std::string oid = oidText(s->buf);
      if (!oid.empty())
        extKeyUsage_.push_back(oid);
    }
  }
  readAltNames(crt_, altNames_);

  mbedtls_pk_type_t type = mbedtls_pk_get_type(&crt_.pk);
  // Other key types leave keyKind_ at its initial value.
  if (type == MBEDTLS_PK_RSA)
    keyKind_ = KeyRsa;
  else if (type == MBEDTLS_PK_ECKEY || type == MBEDTLS_PK_ECDSA)
    keyKind_ = KeyEc;
}

// ---- Keys and validity

std::unique_ptr<crypto::RsaPublicKey> MbedTlsCertificate::getRsaPublicKey() const {
  if (mbedtls_pk_get_type(&crt_.pk) != MBEDTLS_PK_RSA)
    throw plat::Exception("Certificate public key is not an RSA key");
  const mbedtls_rsa_context* rsa = mbedtls_pk_rsa(crt_.pk);
  mbedtls_mpi N, E;
  mbedtls_mpi_init(&N);
  mbedtls_mpi_init(&E);
  int rc = mbedtls_rsa_export(rsa, &N, nullptr, nullptr, nullptr, &E);
  // The key is written as a 32-bit bit count, then N and E each as B big-endian bytes. For a
  // 2048-bit key, B is 256 and E is left-padded with zeros to 256 bytes. key->read then reads that
  // stream.
  int bits = int(mbedtls_mpi_bitlen(&N));
  int B = (bits + 7) / 8;
  rdr::MemOutStream out;
  if (rc == 0) {
    out.writeU32(uint32_t(bits));
    std::vector<unsigned char> buf(size_t(B) + 1);
    for (mbedtls_mpi* x : {&N, &E}) {
      if (rc == 0)
        rc = mbedtls_mpi_write_binary(x, buf.data(), size_t(B));
      out.writeBytes(buf.data(), B);
    }
  }
  // The numbers are freed before any throw, so an export failure does not leak them.
  mbedtls_mpi_free(&N);
  mbedtls_mpi_free(&E);
  if (rc != 0)
    throw crypto::MbedTlsException("MbedTls error", rc);
  rdr::MemInStream in(out.data(), out.length());
  std::unique_ptr<crypto::RsaPublicKey> key(new crypto::RsaPublicKey);
  key->read(in);
  return key;
}

std::unique_ptr<crypto::EcKey> MbedTlsCertificate::getEcPublicKey() const {
  mbedtls_pk_type_t type = mbedtls_pk_get_type(&crt_.pk);
  if (type != MBEDTLS_PK_ECKEY && type != MBEDTLS_PK_ECDSA)
    throw plat::Exception("Certificate public key is not an ECDSA key");
  const mbedtls_ecp_keypair* ec = mbedtls_pk_ec(crt_.pk);
  mbedtls_ecp_group_id id = ec->grp.id;
  // Only these four curves are accepted, and point is sized for the largest of them. For P-521,
  // 66-byte coordinates give 2*66+1 = 133 bytes.
  if (id != MBEDTLS_ECP_DP_SECP224R1 && id != MBEDTLS_ECP_DP_SECP256R1 &&
      id != MBEDTLS_ECP_DP_SECP384R1 && id != MBEDTLS_ECP_DP_SECP521R1)
    throw plat::Exception("Unsupported curve");
  unsigned char point[2 * 66 + 1];
  size_t len = 0;
  // An uncompressed point is one format byte plus two coordinates; P-256 has a pbits of 256,
  // giving 2*32+1 = 65.
  size_t size = 2 * ((ec->grp.pbits + 7) / 8) + 1;
  int ret = mbedtls_ecp_point_write_binary(&ec->grp, &ec->Q, MBEDTLS_ECP_PF_UNCOMPRESSED, &len,
                                           point, size);
  PLAT_ASSERT(!ret && len < 256);
  rdr::MemOutStream out;
  // The stream handed to readPublic is these four marker bytes, a one-byte length and the point.
  // The assert keeps the length within a byte.
  const uint8_t marker[4] = {0xFF, 0xFE, 0xCD, 0x5A};
  out.writeBytes(marker, 4);
  out.writeU8(uint8_t(len));
  out.writeBytes(point, int(len));
  rdr::MemInStream in(out.data(), out.length());
  std::unique_ptr<crypto::EcKey> key(new crypto::EcKey(crypto::EcKey::Curve(id)));
  key->readPublic(in);
  return key;
}

void MbedTlsCertificate::checkValidity() const {
  // Expiry is checked first, so a certificate whose start lies after its end reports Expired.
  if (mbedtls_x509_time_is_past(&crt_.valid_to))
    throw SslException(SslException::Expired);
  if (mbedtls_x509_time_is_future(&crt_.valid_from))
    throw SslException(SslException::NotYetValid);
}

// ---- Revocation addresses

std::vector<std::string> MbedTlsCertificate::getCrlUrls() const {
  std::vector<std::string> result;
  Ptr p, end;
  size_t len;
  if (!openExtensionSequence(crt_, OidCrlDistributionPoints, sizeof(OidCrlDistributionPoints),
                             p, end, len))
    return result;
  int rc;
  // An empty distribution point list yields no addresses and no error.
  if (len == 0)
    return result;
  bool relativeGiven = false, noUrlGiven = false, reasonsGiven = false, issuerGiven = false;
  while (p < end) {
    rc = getTag(p, end, len, Sequence);
    // Each point must be a non-empty SEQUENCE whose first element has the context-specific class.
    if (rc == 0 && (len == 0 || (*p & 0xC0) != Context))
      rc = MBEDTLS_ERR_ASN1_UNEXPECTED_TAG;
    if (rc != 0)
      throwExtensionError(rc);
    Ptr q = p, pointEnd = p + len;
    // p moves to the next point first, so the continue below and every other branch resume there.
    p = pointEnd;
    std::vector<std::string> urls;
    bool relative = false;
    if (*q == (ContextConstructed | 0)) {
      size_t nameLen;
      if ((rc = getTag(q, pointEnd, nameLen, ContextConstructed | 0)) != 0)
        throwExtensionError(rc);
      Ptr n = q, nameEnd = q + nameLen;
      q = nameEnd;
      int tag;
      size_t l;
      if ((rc = getAny(n, nameEnd, tag, l)) != 0)
        throwExtensionError(rc);
      // A [1] nameRelativeToCRLIssuer gives no URL to use; it only sets its flag.
      if (tag == (ContextConstructed | 1)) {
        relative = relativeGiven = true;
      } else if (tag == (ContextConstructed | 0)) {
        Ptr g = n, gEnd = n + l;
        while (g < gEnd) {
          int gTag;
          size_t gLen;
          if ((rc = getAny(g, gEnd, gTag, gLen)) != 0)
            throwExtensionError(rc);
          if ((gTag & 0xC0) != Context)
            throwExtensionError(MBEDTLS_ERR_ASN1_UNEXPECTED_TAG);
          // Only [6] URI entries with one of the four schemes are kept; other context-tagged names
          // are passed over.
          if (gTag == (Context | 6)) {
            std::string url = validText(g, gLen);
            if (startsWithAny(url, {"http://", "https://", "ldap://", "ldaps://"}))
              urls.push_back(url);
          }
          g += gLen;
        }
      }
      // A fullName with no usable URL counts as "no URLs".
      if (!relative && urls.empty())
        noUrlGiven = true;
    } else {
      // A point whose first element is not a distributionPoint, that is reasons or cRLIssuer, also
      // counts as "no URLs".
      noUrlGiven = true;
    }
    if (relative)
      continue;
    // A point's URLs are used only when nothing follows its distributionPoint. One with a reasons
    // or cRLIssuer field is dropped and flagged instead.
    if (q == pointEnd) {
      result.insert(result.end(), urls.begin(), urls.end());
    } else if (*q == (Context | 1)) {
      reasonsGiven = true;
    } else {
      issuerGiven = true;
    }
  }
  // Any URL from any point is enough; the flags matter only when none was found.
  if (!result.empty())
    return result;
  std::string detail;
  auto add = [&detail](bool given, const char* text) {
    if (!given)
      return;
    if (!detail.empty())
      detail += ", ";
    detail += text;
  };
  // Example: a single point with an http URL plus reasons throws NoCrlEndpoint with "no CRL found
  // with all reasons".
  add(relativeGiven, "nameRelativeToCRLIssuer given");
  add(noUrlGiven, "no URLs specifying the CRL given");
  add(reasonsGiven, "no CRL found with all reasons");
  add(issuerGiven, "no CRL with matching issuer given");
  throw SslException(SslException::NoCrlEndpoint, detail.c_str());
}

std::vector<std::string> MbedTlsCertificate::getOcspUrls() const {
  std::vector<std::string> result;
  Ptr p, end;
  size_t len;
  // A certificate without the extension yields an empty list rather than the error getCrlUrls
  // throws when it finds no URL.
  if (!openExtensionSequence(crt_, OidAuthorityInfoAccess, sizeof(OidAuthorityInfoAccess),
                             p, end, len))
    return result;
  int rc;
  while (p < end) {
    if ((rc = getTag(p, end, len, Sequence)) != 0)
      throwExtensionError(rc);
    Ptr q = p, descEnd = p + len;
    // p moves past the whole AccessDescription before its parts are read, so non-OCSP entries are
    // skipped whole.
    p = descEnd;
    size_t oidLen;
    if ((rc = getTag(q, descEnd, oidLen, MBEDTLS_ASN1_OID)) != 0)
      throwExtensionError(rc);
    bool ocsp = oidLen == sizeof(OidOcsp) && memcmp(q, OidOcsp, oidLen) == 0;
    q += oidLen;
    int tag;
    size_t l;
    if ((rc = getAny(q, descEnd, tag, l)) != 0)
      throwExtensionError(rc);
    // Only OCSP entries whose location is a [6] URI with an http or https scheme are returned;
    // other methods and schemes are ignored.
    if (ocsp && tag == (Context | 6)) {
      std::string url = validText(q, l);
      if (startsWithAny(url, {"http://", "https://"}))
        result.push_back(url);
    }
  }
  return result;
}

}  // namespace ssl
