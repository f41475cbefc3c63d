// The TLS 1.2 client state machine that a TLS connection drives: it turns
// transport bytes into plaintext and back, runs the handshake step by step,
// verifies the server's chain with a trust manager while handshaking and
// keeps the verified chain. The transport's streams are handed to each
// call and used only during it.
#pragma once

#include <memory>
#include <vector>

#include "tqcore/base/crypto/RsaKey.h"
#include "tqcore/libs/ssl/SslCertificate.h"

namespace rdr {
class InStream;
class OutStream;
}  // namespace rdr

namespace ssl {

class SslCertificateLookup;
class SslPrivateKey;

// A client certificate with its private key, shared with the engine that
// offers them (mbedTLS keeps pointers into both).
struct SslClientCertificate {
  SslCertificateRef certificate;
  std::shared_ptr<SslPrivateKey> key;
};

class SslEngine {
public:
  virtual ~SslEngine() = default;

  // One or more handshake steps; false when more transport input is
  // needed, true once when the handshake is over. Failures: SslException
  // 0-7 for a refused chain, 8 when the transport ends, MbedTlsException
  // "ssl_handshake" for other errors (alerts, no common suite, versions).
  virtual bool handshake(rdr::InStream& in, rdr::OutStream& out) = 0;
  // Encrypts all of data to out (the caller flushes); after close throws
  // SslException 8.
  virtual void write(crypto::ByteView data, rdr::OutStream& out) = 0;
  // Decrypts what in holds into dest until dest is full or in runs dry.
  // The peer's close_notify throws SslException 8; a transport that ends
  // without one throws rdr::EndOfStream "SSL connection truncated".
  virtual int read(rdr::InStream& in, rdr::OutStream& dest) = 0;
  // Sends close_notify and flushes out.
  virtual void close(rdr::OutStream& out) = 0;
  // The verified chain: leaf, intermediates, trust anchor (a thrown
  // plat::AssertionFail "peerCerts.size()" before the chain was verified).
  virtual const SslCertificateChain& peerCertificates() const = 0;
  // The server asked for a client certificate and the engine has one.
  virtual bool clientCertificateUsed() const = 0;

  // trustManager must be an MbedTlsTrustManager that outlives the engine;
  // suites are IANA cipher-suite numbers; versions are 0 (TLS 1.0), 1, 2
  // (TLS 1.2); endpoint "host:port" names the server (null: none);
  // clientCert may be null. mbedTLS set-up failures throw MbedTlsException.
  static std::unique_ptr<SslEngine> create(SslCertificateLookup* trustManager,
                                           const std::vector<int>& suites,
                                           const std::vector<int>& versions, const char* endpoint,
                                           const SslClientCertificate* clientCert);
};

}  // namespace ssl
