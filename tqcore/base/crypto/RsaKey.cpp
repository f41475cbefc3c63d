// The fields of mbedtls_rsa_context that 2.28 offers no accessor for are
// read and written in this file only.
#include "tqcore/base/crypto/RsaKey.h"

#include <cstring>
#include <mbedtls/pk.h>
#include <mbedtls/rsa.h>

#include "tqcore/base/crypto/BigNum.h"
#include "tqcore/base/crypto/MbedTlsException.h"
#include "tqcore/base/crypto/RandomStream.h"
#include "tqcore/base/crypto/Sha.h"
#include "tqcore/base/plat/AssertionFail.h"
#include "tqcore/base/plat/LogSrc.h"
#include "tqcore/base/rdr/InStream.h"
#include "tqcore/base/rdr/OutStream.h"

namespace crypto {

namespace {

// Log source for the debug messages of decryptPkcs1.
plat::LogSrc vlog("RsaPrivateKey");

// Written in place of the bit count when the modulus is zero; readPublic and readPrivate accept it
// as "no key" with nothing after it.
const uint32_t NoKeyMarker = 0xFFFFFFFFu;

// Maps a digest size to its mbedTLS hash id. Any other size fails the assertion, and
// MBEDTLS_MD_NONE is returned only if execution goes on past it.
int hashId(int digestBits) {
  switch (digestBits) {
    case 160: return MBEDTLS_MD_SHA1;
    case 256: return MBEDTLS_MD_SHA256;
    case 512: return MBEDTLS_MD_SHA512;
  }
  int l = digestBits;
  PLAT_ASSERT(l == 160 || l == 256 || l == 512);
  return MBEDTLS_MD_NONE;
}

// Sets the padding an operation needs and puts "none" back when it ends.
class Padding {
public:
  // Every operation shares the one context, so each sets its own padding. The destructor restores
  // the state even when the operation throws.
  Padding(mbedtls_rsa_context* ctx, int padding, int hash) : ctx_(ctx) {
    mbedtls_rsa_set_padding(ctx, padding, hash);
  }
  ~Padding() { mbedtls_rsa_set_padding(ctx_, -1, -1); }

private:
  mbedtls_rsa_context* ctx_;
};

// Ends a block read however the operation on it ends.
class BlockEnd {
public:
  // Built before readBlock, so endBlock runs on every return path and on exceptions.
  BlockEnd(RsaKeyImpl& impl, rdr::InStream& in) : impl_(impl), in_(in) {}
  ~BlockEnd() { impl_.endBlock(in_); }

private:
  RsaKeyImpl& impl_;
  rdr::InStream& in_;
};

// The digest of data into a 64-byte secure buffer; returns its length.
int digest(ByteView data, int digestBits, bool allowSha1, unsigned char* hash) {
  plat::MBuf<unsigned char> out(true);
  shaDigest(digestBits, data.length, data.data, out, allowSha1);
  memcpy(hash, out.data(), size_t(out.length()));
  return out.length();
}

// Writes a 16-bit length followed by the bytes; readBlock reads the same layout and requires the
// length to equal the modulus size.
void writeBlock(rdr::OutStream& out, const plat::MBuf<unsigned char>& bytes) {
  out.writeU16(static_cast<uint16_t>(bytes.length()));
  out.writeBytes(bytes.data(), bytes.length());
}

void initContext(mbedtls_rsa_context* ctx) {
  // Starts the context with no padding, the same state that Padding restores.
  mbedtls_rsa_init(ctx, -1, -1);
}

}  // namespace

// readBits_ 0 means no key read is in progress.
RsaKeyImpl::RsaKeyImpl() : ctx_(new mbedtls_rsa_context), readBits_(0) {
  initContext(ctx_.get());
}

RsaKeyImpl::~RsaKeyImpl() {
  // Any partial read is dropped before the context is freed.
  reader_.reset();
  mbedtls_rsa_free(ctx_.get());
}

// Delegating first gives ctx_ an initialised context, which operator= then clears and fills.
RsaKeyImpl::RsaKeyImpl(const RsaKeyImpl& other) : RsaKeyImpl() {
  *this = other;
}

RsaKeyImpl& RsaKeyImpl::operator=(const RsaKeyImpl& other) {
  // Without this check, clear() would wipe the source before it is copied.
  if (this == &other)
    return *this;
  clear();
  int rc = mbedtls_rsa_copy(ctx_.get(), other.ctx_.get());
  // Padding goes back to "none" even if the copy failed, and the error is thrown after that.
  mbedtls_rsa_set_padding(ctx_.get(), -1, -1);
  if (rc != 0)
    throw MbedTlsException("mbedtls_rsa_copy", rc);
  return *this;
}

void RsaKeyImpl::clear() {
  // The context is freed and set up again so that it stays usable; zeroing readBits_ and resetting
  // reader_ drop any partial read.
  mbedtls_rsa_free(ctx_.get());
  initContext(ctx_.get());
  readBits_ = 0;
  reader_.reset();
}

int RsaKeyImpl::bits() const {
  // 0 when no modulus is set.
  return static_cast<int>(mbedtls_mpi_bitlen(&ctx_->N));
}

int RsaKeyImpl::modulusBytes() const {
  // Rounds up: 2047 bits give 256 bytes, 1025 bits give 129.
  return (bits() + 7) / 8;
}

void RsaKeyImpl::setFromContext(const mbedtls_rsa_context& ctx) {
  // Clearing first means a failed copy leaves an empty key rather than a half-set one.
  clear();
  // Only N and E are taken, so any private parts in ctx are left behind.
  int rc = mbedtls_mpi_copy(&ctx_->N, &ctx.N);
  if (rc == 0)
    rc = mbedtls_mpi_copy(&ctx_->E, &ctx.E);
  if (rc != 0) {
    clear();
    throw MbedTlsException("MbedTls error", rc);
  }
  ctx_->len = ctx.len;
}

// Can resume: it returns false when the stream runs short, and readBits_ and reader_ keep the
// progress so the next call continues. The layout is a 32-bit bit count, then N as m bytes, then E
// as m bytes or in the variable form. Callers must call resetReadState after it returns true.
bool RsaKeyImpl::readPublic(rdr::InStream& in, bool variableExponent) {
  if (readBits_ == 0) {
    clear();
    // Returns false before consuming anything when no byte is available yet.
    if (in.nUnread() == 0 && !in.check(false, 1))
      return false;
    uint32_t bits = in.readU32();
    in.setCheckpoint();
    if (bits == NoKeyMarker) {
      readBits_ = bits;
      return true;
    }
    // Accepts only key sizes of 512 to 8192 bits.
    if (bits < 512 || bits > 8192)
      throw MbedTlsException("Unsupported RSA key length", 0);
    readBits_ = bits;
  }
  if (readBits_ == NoKeyMarker)
    return true;
  int m = static_cast<int>((readBits_ + 7) / 8);
  if (!bigNumReadF(in, ctx_->N, m, reader_))
    return false;
  bool done = variableExponent ? bigNumReadV(in, ctx_->E, reader_, m)
                               : bigNumReadF(in, ctx_->E, m, reader_);
  if (!done)
    return false;
  // len is set only once both N and E are complete.
  ctx_->len = static_cast<size_t>(m);
  return true;
}

void RsaKeyImpl::writePublic(rdr::OutStream& out, bool variableExponent) const {
  // A zero modulus means no key, which is written as the marker alone.
  if (mbedtls_mpi_cmp_int(&ctx_->N, 0) == 0) {
    out.writeU32(NoKeyMarker);
    return;
  }
  int m = modulusBytes();
  out.writeU32(static_cast<uint32_t>(bits()));
  bigNumWriteF(out, ctx_->N, m);
  if (variableExponent)
    bigNumWriteV(out, ctx_->E, m, 0);
  else
    bigNumWriteF(out, ctx_->E, m);
}

bool RsaKeyImpl::readPrivateRest(rdr::InStream& in) {
  int m = static_cast<int>((readBits_ + 7) / 8);
  // h is the byte size of half the key: 1025 bits give m = 129 and h = (513 + 7) / 8 = 65. D takes
  // m bytes and each CRT part takes h bytes.
  int h = static_cast<int>(((readBits_ + 1) / 2 + 7) / 8);
  mbedtls_mpi* parts[] = {&ctx_->D, &ctx_->P, &ctx_->Q, &ctx_->DP, &ctx_->DQ, &ctx_->QP};
  for (int i = 0; i < 6; ++i) {
    if (!bigNumReadF(in, *parts[i], i == 0 ? m : h, reader_))
      return false;
  }
  return true;
}

void RsaKeyImpl::writePrivate(rdr::OutStream& out) const {
  // The exponent is always written at fixed width here, matching readPrivate, which reads with
  // variableExponent false.
  writePublic(out, false);
  if (mbedtls_mpi_cmp_int(&ctx_->N, 0) == 0)
    return;
  int m = modulusBytes();
  int h = ((bits() + 1) / 2 + 7) / 8;
  bigNumWriteF(out, ctx_->D, m);
  // Same order as readPrivateRest: D first, then P, Q, DP, DQ and QP.
  const mbedtls_mpi* parts[] = {&ctx_->P, &ctx_->Q, &ctx_->DP, &ctx_->DQ, &ctx_->QP};
  for (const mbedtls_mpi* part : parts)
    bigNumWriteF(out, *part, h);
}

const uint8_t* RsaKeyImpl::readBlock(rdr::InStream& in, int expected) {
  // The length prefix is read only when a block starts; while a block is still in progress, the
  // bound reader carries on.
  if (!reader_.isBound()) {
    int len = in.readU16();
    if (len != expected)
      throw MbedTlsException(0, "RSA decrypt/check error: bad length %d (should be %d)", len,
                             expected);
    reader_.init(&in, len);
  }
  // Callers treat a null result as "not all bytes yet" and return false.
  return reader_.read(false);
}

// Sets the stream's checkpoint and unbinds the reader so that the next block starts with a fresh
// length prefix.
void RsaKeyImpl::endBlock(rdr::InStream& in) {
  in.setCheckpoint();
  reader_.reset();
}

void RsaKeyImpl::encrypt(ByteView input, plat::MBuf<unsigned char>& out, int padding, int hash) {
  Padding pad(ctx_.get(), padding, hash);
  // The ciphertext is always exactly the modulus size.
  out.assign(nullptr, 0, modulusBytes());
  // A null source makes mbedTlsRandom take all padding randomness from the generator.
  int rc = mbedtls_rsa_pkcs1_encrypt(ctx_.get(), mbedTlsRandom, nullptr, MBEDTLS_RSA_PUBLIC,
                                     size_t(input.length), input.data, out.data());
  if (rc != 0)
    throw MbedTlsException("RSA encrypt error", rc);
}

void RsaKeyImpl::decrypt(ByteView data, plat::MBuf<unsigned char>& out, int padding, int hash,
                         int mode) {
  // The plaintext can be at most len bytes; out is cut to the real length after decryption.
  size_t len = ctx_->len;
  PLAT_ASSERT(data.length >= (int)len);
  Padding pad(ctx_.get(), padding, hash);
  out.assign(nullptr, 0, static_cast<int>(len));
  size_t outLen = 0;
  int rc = mbedtls_rsa_pkcs1_decrypt(ctx_.get(), mbedTlsRandom, nullptr, mode, &outLen, data.data,
                                     out.data(), len);
  if (rc != 0)
    throw MbedTlsException("RSA decrypt error", rc);
  out.resize(static_cast<int>(outLen));
}

void RsaKeyImpl::signPss(rdr::OutStream& out, ByteView data, int digestBits) {
  int shaLen = digestBits;
  PLAT_ASSERT(shaLen == 256 || shaLen == 512);
  unsigned char hash[64];
  // SHA-1 is refused for PSS; the hash is wiped right after signing.
  int hashLen = digest(data, digestBits, false, hash);
  int id = hashId(digestBits);
  Padding pad(ctx_.get(), MBEDTLS_RSA_PKCS_V21, id);
  plat::MBuf<unsigned char> sig;
  sig.resize(modulusBytes());
  int rc = mbedtls_rsa_rsassa_pss_sign(ctx_.get(), mbedTlsRandom, nullptr, MBEDTLS_RSA_PRIVATE,
                                       static_cast<mbedtls_md_type_t>(id), unsigned(hashLen), hash,
                                       sig.data());
  plat::secureZero(hash, sizeof(hash));
  if (rc != 0)
    throw MbedTlsException("RSA signature error", rc);
  writeBlock(out, sig);
}

void RsaKeyImpl::signPkcs1(rdr::OutStream& out, ByteView data, int digestBits) {
  int shaLen = digestBits;
  PLAT_ASSERT(shaLen == 160 || shaLen == 256 || shaLen == 512);
  unsigned char hash[64];
  int hashLen = digest(data, digestBits, true, hash);
  int id = hashId(digestBits);
  // The hash id is given to the sign call itself, so the context's hash setting is left as none.
  Padding pad(ctx_.get(), MBEDTLS_RSA_PKCS_V15, MBEDTLS_MD_NONE);
  plat::MBuf<unsigned char> sig;
  sig.resize(modulusBytes());
  int rc = mbedtls_rsa_rsassa_pkcs1_v15_sign(ctx_.get(), mbedTlsRandom, nullptr,
                                             MBEDTLS_RSA_PRIVATE,
                                             static_cast<mbedtls_md_type_t>(id), unsigned(hashLen),
                                             hash, sig.data());
  plat::secureZero(hash, sizeof(hash));
  if (rc != 0)
    throw MbedTlsException("RSA signature error", rc);
  writeBlock(out, sig);
}

void RsaKeyImpl::verifyPss(ByteView signature, ByteView data, int digestBits, bool anySalt) {
  int shaLen = digestBits;
  PLAT_ASSERT(shaLen == 256 || shaLen == 512);
  int m = modulusBytes();
  // The length is checked before any hashing; a wrong length throws with both sizes in the
  // message.
  if (signature.length != m)
    throw MbedTlsException(0, "RSA verify error: bad length %d (should be %d)", signature.length, m);
  unsigned char hash[64];
  int hashLen = digest(data, digestBits, false, hash);
  auto id = static_cast<mbedtls_md_type_t>(hashId(digestBits));
  Padding pad(ctx_.get(), MBEDTLS_RSA_PKCS_V21, id);
  int rc = mbedtls_rsa_rsassa_pss_verify_ext(
      ctx_.get(), mbedTlsRandom, nullptr, MBEDTLS_RSA_PUBLIC, id, unsigned(hashLen), hash, id,
      anySalt ? MBEDTLS_RSA_SALT_LEN_ANY : shaLen / 8, signature.data);
  if (rc != 0)
    throw MbedTlsException("RSA verify error", rc);
}

void RsaKeyImpl::verifyPkcs1(ByteView signature, ByteView data, int digestBits) {
  int shaLen = digestBits;
  PLAT_ASSERT(shaLen == 160 || shaLen == 256 || shaLen == 512);
  int m = modulusBytes();
  if (signature.length != m)
    throw MbedTlsException(0, "RSA verify error: bad length %d (should be %d)", signature.length, m);
  unsigned char hash[64];
  int hashLen = digest(data, digestBits, true, hash);
  auto id = static_cast<mbedtls_md_type_t>(hashId(digestBits));
  Padding pad(ctx_.get(), MBEDTLS_RSA_PKCS_V15, MBEDTLS_MD_NONE);
  int rc = mbedtls_rsa_rsassa_pkcs1_v15_verify(ctx_.get(), mbedTlsRandom, nullptr,
                                               MBEDTLS_RSA_PUBLIC, id, unsigned(hashLen), hash,
                                               signature.data);
  if (rc != 0)
    throw MbedTlsException("RSA verify error", rc);
}

bool RsaKeyImpl::equals(const RsaKeyImpl& other) const {
  // Compares only the public parts; private values play no part.
  return mbedtls_mpi_cmp_mpi(&ctx_->N, &other.ctx_->N) == 0 &&
         mbedtls_mpi_cmp_mpi(&ctx_->E, &other.ctx_->E) == 0;
}

// ---- RsaPublicKey

bool RsaPublicKey::read(rdr::InStream& in, bool variableExponent) {
  if (!impl_.readPublic(in, variableExponent))
    return false;
  // Clears the read state only after a complete read, so a short stream can be retried with the
  // same object.
  impl_.resetReadState();
  return true;
}

void RsaPublicKey::write(rdr::OutStream& out, bool variableExponent) const {
  impl_.writePublic(out, variableExponent);
}

void RsaPublicKey::setFromPem(const char* text) {
  // Clearing first means a failed parse leaves an empty key.
  impl_.clear();
  mbedtls_pk_context pk;
  mbedtls_pk_init(&pk);
  struct PkFree {
    mbedtls_pk_context* pk;
    ~PkFree() { mbedtls_pk_free(pk); }
  } pkFree{&pk};
  // The length includes the terminating NUL, which mbedTLS requires for PEM input; text must not
  // be null here.
  int rc = mbedtls_pk_parse_public_key(&pk, reinterpret_cast<const unsigned char*>(text),
                                       strlen(text) + 1);
  if (rc != 0)
    throw MbedTlsException("mbedtls_pk_parse_public_key", rc);
  // Keys that parse but are not RSA are rejected.
  if (!mbedtls_pk_can_do(&pk, MBEDTLS_PK_RSA))
    throw plat::Exception("Invalid key type, expected an RSA public key");
  impl_.setFromContext(*mbedtls_pk_rsa(pk));
}

std::vector<RsaPublicKey> RsaPublicKey::readAllFromPem(const char* text) {
  std::vector<RsaPublicKey> keys;
  if (!text)
    return keys;
  static const char Begin[] = "-----BEGIN ";
  // Visits each "-----BEGIN " in order, returns the keys in text order, and skips blocks whose
  // parse throws plat::Exception.
  for (const char* p = strstr(text, Begin); p; p = strstr(p + 1, Begin)) {
    // Each block is parsed on its own text, cut after its END line, so that
    // one block never yields the key of a later one.
    std::string block(p);
    size_t endMark = block.find("-----END ");
    if (endMark != std::string::npos) {
      // Searches past the 9 characters of "-----END " for the closing dashes; the cut keeps those
      // 5 dashes, so the block ends right after "-----END PUBLIC KEY-----".
      size_t close = block.find("-----", endMark + 9);
      if (close != std::string::npos)
        block.resize(close + 5);
    }
    try {
      RsaPublicKey key;
      key.setFromPem(block.c_str());
      keys.push_back(key);
    } catch (const plat::Exception&) {
    }
  }
  return keys;
}

void RsaPublicKey::writeDer(rdr::OutStream& out) const {
  mbedtls_pk_context pk;
  mbedtls_pk_init(&pk);
  // pk only borrows the key's context, so it is not passed to mbedtls_pk_free, which would free
  // that context.
  pk.pk_info = mbedtls_pk_info_from_type(MBEDTLS_PK_RSA);
  pk.pk_ctx = impl_.context();
  // Room for N, E and the DER headers: twice the modulus size plus 20 bytes.
  size_t size = 2 * size_t(impl_.modulusBytes()) + 20;
  plat::MBuf<unsigned char> buf;
  buf.resize(static_cast<int>(size));
  unsigned char* p = buf.data() + size;
  // The writer fills buf from its end backwards, leaving p at the first byte; rc is the number of
  // bytes written.
  int rc = mbedtls_pk_write_pubkey(&p, buf.data(), &pk);
  if (rc < 0)
    throw MbedTlsException("mbedtls_pk_write_pubkey", rc);
  out.writeBytes(p, rc);
}

void RsaPublicKey::encryptOaep(rdr::OutStream& out, ByteView data, int shaLen) {
  PLAT_ASSERT(shaLen == 256 || shaLen == 512);
  plat::MBuf<unsigned char> cipher;
  // The hash id picks the OAEP hash, and the ciphertext is written as a length-prefixed block.
  impl_.encrypt(data, cipher, MBEDTLS_RSA_PKCS_V21, hashId(shaLen));
  writeBlock(out, cipher);
}

void RsaPublicKey::encryptPkcs1(rdr::OutStream& out, ByteView data) {
  plat::MBuf<unsigned char> cipher;
  impl_.encrypt(data, cipher, MBEDTLS_RSA_PKCS_V15, MBEDTLS_MD_NONE);
  writeBlock(out, cipher);
}

void RsaPublicKey::verifyPss(ByteView signature, ByteView data, int shaLen, bool anySaltLength) {
  impl_.verifyPss(signature, data, shaLen, anySaltLength);
}

void RsaPublicKey::verifyPkcs1(ByteView signature, ByteView data, int shaLen) {
  impl_.verifyPkcs1(signature, data, shaLen);
}

bool RsaPublicKey::readAndVerifyPss(rdr::InStream& in, ByteView data, int shaLen,
                                    bool anySaltLength) {
  int m = impl_.modulusBytes();
  // A short stream makes these methods return false; the caller calls again when more data has
  // arrived.
  BlockEnd end(impl_, in);
  const uint8_t* sig = impl_.readBlock(in, m);
  if (!sig)
    return false;
  impl_.verifyPss({sig, m}, data, shaLen, anySaltLength);
  return true;
}

bool RsaPublicKey::readAndVerifyPkcs1(rdr::InStream& in, ByteView data, int shaLen) {
  int m = impl_.modulusBytes();
  BlockEnd end(impl_, in);
  const uint8_t* sig = impl_.readBlock(in, m);
  if (!sig)
    return false;
  impl_.verifyPkcs1({sig, m}, data, shaLen);
  return true;
}

bool RsaPublicKey::decryptPublic(rdr::InStream& in, plat::MBuf<unsigned char>& out) {
  int m = impl_.modulusBytes();
  BlockEnd end(impl_, in);
  const uint8_t* block = impl_.readBlock(in, m);
  if (!block)
    return false;
  // Uses the public key for the operation, in PKCS#1 v1.5 form.
  impl_.decrypt({block, m}, out, MBEDTLS_RSA_PKCS_V15, MBEDTLS_MD_NONE, MBEDTLS_RSA_PUBLIC);
  return true;
}

// ---- RsaPrivateKey

bool RsaPrivateKey::readPrivate(rdr::InStream& in) {
  if (!impl_.readPublic(in, false))
    return false;
  // After the marker no private part follows; otherwise a short stream returns false and the read
  // state is kept for the next call.
  if (impl_.readState() != NoKeyMarker && !impl_.readPrivateRest(in))
    return false;
  impl_.resetReadState();
  return true;
}

void RsaPrivateKey::writePrivate(rdr::OutStream& out) const {
  impl_.writePrivate(out);
}

void RsaPrivateKey::checkPrivate() const {
  // Hands the full private context to mbedTLS's consistency check and throws on any error code.
  int rc = mbedtls_rsa_check_privkey(impl_.context());
  if (rc != 0)
    throw MbedTlsException("RSA key invalid", rc);
}

bool RsaPrivateKey::decryptOaep(rdr::InStream& in, plat::MBuf<unsigned char>& out, int shaLen) {
  PLAT_ASSERT(shaLen == 256 || shaLen == 512);
  int m = impl_.modulusBytes();
  BlockEnd end(impl_, in);
  const uint8_t* block = impl_.readBlock(in, m);
  if (!block)
    return false;
  // The OAEP hash follows shaLen, so 256 selects SHA-256 and 512 selects SHA-512.
  impl_.decrypt({block, m}, out, MBEDTLS_RSA_PKCS_V21, hashId(shaLen), MBEDTLS_RSA_PRIVATE);
  return true;
}

bool RsaPrivateKey::decryptPkcs1(rdr::InStream& in, plat::MBuf<unsigned char>& out,
                                 int expectedLength) {
  int m = impl_.modulusBytes();
  BlockEnd end(impl_, in);
  const uint8_t* block = impl_.readBlock(in, m);
  if (!block)
    return false;
  try {
    impl_.decrypt({block, m}, out, MBEDTLS_RSA_PKCS_V15, MBEDTLS_MD_NONE, MBEDTLS_RSA_PRIVATE);
    // A negative expectedLength accepts any length and lets every error pass to the caller.
    if (expectedLength < 0 || out.length() == expectedLength)
      return true;
    vlog.debug("Ignoring RSA decrypt length mismatch");
  } catch (const MbedTlsException& e) {
    // When a length is expected, a padding error or a wrong-length result does not throw. The
    // output becomes expectedLength random bytes instead, so the caller gets a result of the same
    // shape either way.
    if (e.code() != MBEDTLS_ERR_RSA_INVALID_PADDING || expectedLength < 0)
      throw;
    vlog.debug("Ignoring RSA decrypt error (PKCS#1 v1.5 padding: %s)", e.str());
  }
  out.resize(expectedLength);
  RandomStream random;
  const uint8_t* bytes = random.readBytes(out.data(), expectedLength);
  // readBytes can return the stream's buffer rather than filling out.
  if (bytes != out.data())
    memcpy(out.data(), bytes, size_t(expectedLength));
  return true;
}

void RsaPrivateKey::signPss(rdr::OutStream& out, ByteView data, int shaLen) {
  impl_.signPss(out, data, shaLen);
}

void RsaPrivateKey::signPkcs1(rdr::OutStream& out, ByteView data, int shaLen) {
  impl_.signPkcs1(out, data, shaLen);
}

}  // namespace crypto
