// RSA public and private keys over mbedTLS: their resumable stream forms,
// PEM and DER conversion, OAEP and PKCS#1 v1.5 encryption, PSS and PKCS#1
// v1.5 signatures. The TLS layer hands certificate and private keys over
// through the stream forms; the bootstrap check verifies PSS signatures.
//
// Stream forms (all numbers big-endian, m = modulus bytes, h = half bytes):
//   public:  bits (U32; 0xFFFFFFFF = no key, nothing follows), N (m bytes),
//            E (m bytes, or a U16 count of at most m and that many bytes)
//   private: the public form with the fixed E, then D (m), P, Q, DP, DQ, QP (h each)
//   block:   U16 length (must be m), then m bytes; ciphertexts and signatures
//            are written the same way.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "tqcore/base/plat/MBuf.h"
#include "tqcore/base/plat/Timer.h"
#include "tqcore/base/rdr/ByteReader.h"

struct mbedtls_rsa_context;

namespace rdr {
class InStream;
class OutStream;
}  // namespace rdr

namespace crypto {

// A view of bytes (not owned).
struct ByteView {
  const uint8_t* data;
  int length;
};

// The mbedTLS context and the progress of a resumable read, shared by both
// key classes. Every operation sets the padding it needs and puts "none"
// back afterwards, also when it fails.
class RsaKeyImpl {
public:
  RsaKeyImpl();
  ~RsaKeyImpl();
  RsaKeyImpl(const RsaKeyImpl& other);
  // mbedtls_rsa_copy; a failure throws MbedTlsException "mbedtls_rsa_copy".
  RsaKeyImpl& operator=(const RsaKeyImpl& other);

  // No key afterwards; a read in progress is forgotten.
  void clear();
  // The bit length of N, 0 for no key.
  int bits() const;
  // Modulus bytes (ceil(bits / 8)).
  int modulusBytes() const;
  // Takes N, E and the length of ctx; an mbedTLS failure throws MbedTlsException "MbedTls error".
  void setFromContext(const mbedtls_rsa_context& ctx);

  // The public stream form; false while bytes are missing (call again with
  // the same stream). A bits field outside 512..8192 throws MbedTlsException
  // "Unsupported RSA key length". Leaves readState() at the bits read (the
  // caller resets it when done).
  bool readPublic(rdr::InStream& in, bool variableExponent);
  void writePublic(rdr::OutStream& out, bool variableExponent) const;
  // The private numbers after the public form; false while incomplete.
  bool readPrivateRest(rdr::InStream& in);
  void writePrivate(rdr::OutStream& out) const;

  // A block of exactly expected bytes, or null while incomplete. Another
  // length throws MbedTlsException "RSA decrypt/check error: bad length %d
  // (should be %d)". The caller ends every block with endBlock.
  const uint8_t* readBlock(rdr::InStream& in, int expected);
  // Sets the stream's checkpoint and forgets the block.
  void endBlock(rdr::InStream& in);

  // out becomes the m-byte ciphertext; failure throws "RSA encrypt error".
  void encrypt(ByteView input, plat::MBuf<unsigned char>& out, int padding, int hashId);
  // out becomes the recovered data; input must hold m bytes (fatal
  // assertion). Failure throws "RSA decrypt error".
  void decrypt(ByteView input, plat::MBuf<unsigned char>& out, int padding, int hashId, int mode);

  // Signatures over the digest of data made with digestBits.
  void signPss(rdr::OutStream& out, ByteView data, int digestBits);
  void signPkcs1(rdr::OutStream& out, ByteView data, int digestBits);
  void verifyPss(ByteView signature, ByteView data, int digestBits, bool anySaltLength);
  void verifyPkcs1(ByteView signature, ByteView data, int digestBits);

  bool equals(const RsaKeyImpl& other) const;
  mbedtls_rsa_context* context() const { return ctx_.get(); }
  uint32_t readState() const { return readBits_; }
  void resetReadState() { readBits_ = 0; }

private:
  std::unique_ptr<mbedtls_rsa_context> ctx_;
  uint32_t readBits_;
  rdr::ByteReader reader_;
};

// An empty base of the private key.
class RsaKey {};

class RsaPublicKey {
public:
  RsaPublicKey() = default;
  RsaPublicKey(const RsaPublicKey&) = default;
  RsaPublicKey& operator=(const RsaPublicKey&) = default;
  // N and E both equal.
  bool operator==(const RsaPublicKey& other) const { return impl_.equals(other.impl_); }
  bool operator!=(const RsaPublicKey& other) const { return !(*this == other); }

  int bits() const { return impl_.bits(); }
  RsaKeyImpl& impl() { return impl_; }
  const RsaKeyImpl& impl() const { return impl_; }

  // The public stream form; false while incomplete. After a complete key the
  // same object reads the next one.
  bool read(rdr::InStream& in, bool variableExponent = false);
  void write(rdr::OutStream& out, bool variableExponent = false) const;

  // The key of a "PUBLIC KEY" or "RSA PUBLIC KEY" PEM block. mbedTLS
  // failures throw MbedTlsException "mbedtls_pk_parse_public_key"; a key of
  // another kind throws plat::Exception "Invalid key type, expected an RSA public key".
  void setFromPem(const char* text);
  // Every RSA key found in the PEM blocks of text, in order; blocks that are
  // no RSA public key are skipped. Null text gives none.
  static std::vector<RsaPublicKey> readAllFromPem(const char* text);
  // The PKCS#1 RSAPublicKey DER, without a length prefix.
  void writeDer(rdr::OutStream& out) const;

  // Encrypts data and writes the U16 length and the ciphertext.
  void encryptOaep(rdr::OutStream& out, ByteView data, int shaLen);
  void encryptPkcs1(rdr::OutStream& out, ByteView data);
  // Return when the signature holds, throw MbedTlsException otherwise.
  void verifyPss(ByteView signature, ByteView data, int shaLen, bool anySaltLength);
  void verifyPkcs1(ByteView signature, ByteView data, int shaLen);
  // Read a signature block, then verify; false while the block is incomplete.
  bool readAndVerifyPss(rdr::InStream& in, ByteView data, int shaLen, bool anySaltLength);
  bool readAndVerifyPkcs1(rdr::InStream& in, ByteView data, int shaLen);
  // Reads a block and recovers the data of a PKCS#1 v1.5 type 1 block.
  bool decryptPublic(rdr::InStream& in, plat::MBuf<unsigned char>& out);

private:
  RsaKeyImpl impl_;
};

class RsaPrivateKey : public RsaKey, public plat::Timer::Callback {
public:
  // Told once a generated key is complete.
  class GenerateCallback {
  public:
    virtual void keyGenerated(RsaPrivateKey* key) = 0;

  protected:
    virtual ~GenerateCallback() {}
  };

  RsaPrivateKey() : timer_(this) {}
  // Copies the key, never a generation in progress.
  RsaPrivateKey(const RsaPrivateKey& other) : RsaKey(), impl_(other.impl_), timer_(this) {}
  RsaPrivateKey& operator=(const RsaPrivateKey& other) {
    impl_ = other.impl_;
    return *this;
  }
  // Ends a running generation without calling its callback.
  virtual ~RsaPrivateKey() = default;

  // Makes a new key of "RsaModulusBits" bits with E = 65537. Asynchronous:
  // returns at once and works in slices of about 10 ms from the event loop
  // of the calling thread; otherwise returns when done. cb->keyGenerated is
  // called once, when the key is complete. A null cb, or a generation
  // already running, is a fatal assertion.
  void generate(GenerateCallback* cb, bool asynchronous);
  // One slice of a generation; true when the key is finished (the callback
  // has then been called).
  bool generateStep();
  bool handleTimeout(plat::Timer* timer) override;

  int bits() const { return impl_.bits(); }
  RsaKeyImpl& impl() { return impl_; }
  const RsaKeyImpl& impl() const { return impl_; }

  // The private stream form; false while incomplete. Not checked: see checkPrivate.
  bool readPrivate(rdr::InStream& in);
  void writePrivate(rdr::OutStream& out) const;
  // mbedtls_rsa_check_privkey; failure throws MbedTlsException "RSA key invalid".
  void checkPrivate() const;

  // Read a ciphertext block and decrypt it into out; false while incomplete.
  bool decryptOaep(rdr::InStream& in, plat::MBuf<unsigned char>& out, int shaLen);
  // PKCS#1 v1.5. With expectedLength 0 or more, a wrong length or bad
  // padding gives expectedLength random bytes instead of an error, so that
  // a peer learns nothing from the outcome.
  bool decryptPkcs1(rdr::InStream& in, plat::MBuf<unsigned char>& out, int expectedLength);
  // Sign the digest of data; write the U16 length and the signature.
  void signPss(rdr::OutStream& out, ByteView data, int shaLen);
  void signPkcs1(rdr::OutStream& out, ByteView data, int shaLen);

private:
  RsaKeyImpl impl_;
  uint32_t generateBits_ = 0;
  GenerateCallback* generateCb_ = nullptr;
  plat::Timer timer_;
};

}  // namespace crypto
