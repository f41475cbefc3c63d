#include "tqcore/base/crypto/Sha.h"

#include <cstring>
#include <mbedtls/sha1.h>
#include <mbedtls/sha256.h>
#include <mbedtls/sha512.h>

#include "tqcore/base/plat/AssertionFail.h"
#include "tqcore/base/plat/Exception.h"
#include "tqcore/base/plat/StrUtil.h"
#include "tqcore/base/rdr/InStream.h"
#include "tqcore/base/rdr/OutStream.h"

namespace crypto {

// One block for every size, as large as the largest context.
union Sha::Context {
  mbedtls_sha1_context sha1;
  mbedtls_sha256_context sha256;
  mbedtls_sha512_context sha512;
};

Sha::Sha(int digestBits, bool allowSha1ForLegacyCode) : digestBits_(digestBits), ctx_(nullptr) {
  PLAT_ASSERT((digestBits == 160 && allowSha1ForLegacyCode) || digestBits == 224 ||
              digestBits == 256 || digestBits == 384 || digestBits == 512);
  ctx_ = new Context;
  plat::secureZero(ctx_, sizeof(Context));
  reset();
}

Sha::~Sha() {
  plat::secureZero(ctx_, sizeof(Context));
  delete ctx_;
}

// The mbedTLS software hashes do not fail in practice; a failure would mean
// a broken library, so it is a fatal assertion rather than an exception.
void Sha::reset() {
  int rc;
  switch (digestBits_) {
    case 160: rc = mbedtls_sha1_starts_ret(&ctx_->sha1); break;
    case 224: rc = mbedtls_sha256_starts_ret(&ctx_->sha256, 1); break;
    case 256: rc = mbedtls_sha256_starts_ret(&ctx_->sha256, 0); break;
    case 384: rc = mbedtls_sha512_starts_ret(&ctx_->sha512, 1); break;
    default: rc = mbedtls_sha512_starts_ret(&ctx_->sha512, 0); break;
  }
  PLAT_ASSERT(rc == 0);
}

void Sha::update(int length, const void* bytes) {
  if (length <= 0)
    return;
  const unsigned char* p = static_cast<const unsigned char*>(bytes);
  size_t n = static_cast<size_t>(length);
  int rc;
  switch (digestBits_) {
    case 160: rc = mbedtls_sha1_update_ret(&ctx_->sha1, p, n); break;
    case 224:
    case 256: rc = mbedtls_sha256_update_ret(&ctx_->sha256, p, n); break;
    default: rc = mbedtls_sha512_update_ret(&ctx_->sha512, p, n); break;
  }
  PLAT_ASSERT(rc == 0);
}

void Sha::finish(void* buffer, int bufSize) {
  const int digestBits = digestBits_;
  PLAT_ASSERT(bufSize >= digestBits/8);
  // mbedTLS writes the full family width (32 or 64 bytes) even for SHA-224
  // and SHA-384: finish into a private block, then copy the digest only.
  unsigned char out[64];
  int rc;
  switch (digestBits) {
    case 160: rc = mbedtls_sha1_finish_ret(&ctx_->sha1, out); break;
    case 224:
    case 256: rc = mbedtls_sha256_finish_ret(&ctx_->sha256, out); break;
    default: rc = mbedtls_sha512_finish_ret(&ctx_->sha512, out); break;
  }
  PLAT_ASSERT(rc == 0);
  memcpy(buffer, out, static_cast<size_t>(digestBits / 8));
  plat::secureZero(out, sizeof(out));
}

namespace {

// Reads exactly len bytes into dest, waiting for them.
void readField(rdr::InStream& in, void* dest, int len) {
  const uint8_t* p = in.readBytes(dest, len);
  if (p != dest)
    memcpy(dest, p, static_cast<size_t>(len));
}

}  // namespace

void Sha::writeState(rdr::OutStream& out) const {
  switch (digestBits_) {
    case 160:
      out.writeBytes(ctx_->sha1.total, sizeof(ctx_->sha1.total));
      out.writeBytes(ctx_->sha1.state, sizeof(ctx_->sha1.state));
      out.writeBytes(ctx_->sha1.buffer, sizeof(ctx_->sha1.buffer));
      break;
    case 224:
    case 256:
      out.writeBytes(ctx_->sha256.total, sizeof(ctx_->sha256.total));
      out.writeBytes(ctx_->sha256.state, sizeof(ctx_->sha256.state));
      out.writeBytes(ctx_->sha256.buffer, sizeof(ctx_->sha256.buffer));
      out.writeU8(static_cast<uint8_t>(ctx_->sha256.is224));
      break;
    default:
      out.writeBytes(ctx_->sha512.total, sizeof(ctx_->sha512.total));
      out.writeBytes(ctx_->sha512.state, sizeof(ctx_->sha512.state));
      out.writeBytes(ctx_->sha512.buffer, sizeof(ctx_->sha512.buffer));
      out.writeU8(static_cast<uint8_t>(ctx_->sha512.is384));
      break;
  }
}

void Sha::readState(rdr::InStream& in) {
  // Read into a copy first, so that a refused state leaves this hash as it was.
  // The copy is wiped however this ends, a stream error included.
  struct Copy {
    Context ctx;
    ~Copy() { plat::secureZero(&ctx, sizeof(ctx)); }
  } copy;
  Context& state = copy.ctx;
  memcpy(&state, ctx_, sizeof(Context));
  int variant = 0;
  switch (digestBits_) {
    case 160:
      readField(in, state.sha1.total, sizeof(state.sha1.total));
      readField(in, state.sha1.state, sizeof(state.sha1.state));
      readField(in, state.sha1.buffer, sizeof(state.sha1.buffer));
      break;
    case 224:
    case 256:
      readField(in, state.sha256.total, sizeof(state.sha256.total));
      readField(in, state.sha256.state, sizeof(state.sha256.state));
      readField(in, state.sha256.buffer, sizeof(state.sha256.buffer));
      state.sha256.is224 = variant = in.readU8();
      break;
    default:
      readField(in, state.sha512.total, sizeof(state.sha512.total));
      readField(in, state.sha512.state, sizeof(state.sha512.state));
      readField(in, state.sha512.buffer, sizeof(state.sha512.buffer));
      state.sha512.is384 = variant = in.readU8();
      break;
  }
  bool expectVariant = digestBits_ == 224 || digestBits_ == 384;
  if (digestBits_ != 160 && variant != (expectVariant ? 1 : 0))
    throw plat::Exception("Hash state does not match the digest size");
  memcpy(ctx_, &state, sizeof(Context));
}

void shaDigest(int digestBits, int length, const void* bytes, plat::MBuf<unsigned char>& out,
               bool allowSha1) {
  Sha sha(digestBits, allowSha1);
  sha.update(length, bytes);
  out.resize(sha.digestBytes());
  sha.finish(out.data(), out.length());
}

void shaDigestStream(plat::MBuf<unsigned char>& out, int digestBits, rdr::InStream& in,
                     bool allowSha1) {
  Sha sha(digestBits, allowSha1);
  for (;;) {
    if (in.nUnread() == 0) {
      try {
        if (!in.check(false, 1))
          break;
      } catch (const rdr::EndOfStream&) {
        break;
      }
    }
    int n = in.nUnread() < 4096 ? in.nUnread() : 4096;
    sha.update(n, in.consume(n));
    in.setCheckpoint();
  }
  plat::MBuf<unsigned char> digest(false);
  digest.resize(sha.digestBytes());
  sha.finish(digest.data(), digest.length());
  out = std::move(digest);
  out.setSecure(false);
}

}  // namespace crypto
