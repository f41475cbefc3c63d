// ssl::SslIo: a TLS client connection layered on a transport io::Io. Its
// in-stream yields the decrypted bytes, its out-stream takes plaintext; the
// TLS engine runs the handshake when the handler is installed, the trust
// manager verifies the server's chain inside it, and the verifier checks
// the chain against the transport's peer endpoint before the streams are
// published. Like every io::Io it deletes itself after its transport has
// reported the shutdown.
#pragma once

#include <memory>
#include <vector>

#include "tqcore/base/io/Io.h"
#include "tqcore/libs/ssl/SslEngine.h"
#include "tqcore/base/plat/Exception.h"
#include "tqcore/base/rdr/MemIoStream.h"

namespace plat {
class EnumParameter;
}

namespace ssl {

class SslEngine;
class SslTrustManager;
class SslVerifier;

class SslIo : public io::Io, public io::IoHandler, public rdr::MemIoStream::Callback {
public:
  // The "TlsProfile" setting: "Normal" (0, the default) or "High" (1).
  static plat::EnumParameter& tlsProfile();
  // The cipher suites (IANA numbers, preferred first) of a profile.
  static const std::vector<int>& cipherSuites(int profile);

  // Takes over transport. verifier and trustManager are not owned and must
  // outlive the connection; endpoint ("host:port", or null) names the server
  // to the engine; clientCert (may be null) moves into the connection.
  // Reads "TlsProfile" once. A missing verifier is a fatal assertion.
  SslIo(io::Io* transport, SslVerifier* verifier, SslTrustManager* trustManager,
        const char* endpoint, std::unique_ptr<SslClientCertificate> clientCert);

  // Installing a handler makes this connection the transport's handler;
  // while handshaking it also makes the first handshake step run soon.
  void setHandler(io::IoHandler* handler, bool wantRead = true) override;
  // Sends what is queued (flush), then close_notify, and shuts the
  // transport down; the handler hears ioShutdown when tellHandler is set.
  void shutdown(bool flush, bool tellHandler) override;
  plat::String displayName() override;
  plat::String peerEndpoint() override;
  plat::String peerAddress() override;
  plat::String myEndpoint() override;
  void setTimeout(int ms) override;

  // The recorded failure; when none was recorded, "SSL handshake failed".
  const plat::Exception& failure();
  bool clientCertificateUsed() const;

  // The transport's events.
  void ioReadable(io::Io& io) override;
  void ioWritable(io::Io& io) override;
  void ioShutdown(io::Io& io) override;

  // The plaintext streams' notifications.
  void dataAvailable(rdr::MemIoStream& stream) override;
  void spaceAvailable(rdr::MemIoStream& stream) override;
  int bufferedBytes() override { return 0; }
  bool shutdown(rdr::MemIoStream&) override { return true; }

  // The plaintext out-stream: its room follows the transport's.
  class SslOutStream : public rdr::MemIoStream {
  public:
    SslOutStream(Callback* callback, int maxSize, rdr::OutStream* transportOut)
        : rdr::MemIoStream(callback, maxSize), transportOut_(transportOut) {}
    // Four fifths of the transport's room above a 2048-byte reserve, in
    // multiples of 8.
    int spaceAvailable() override;
    // The connection closes itself; nothing to do here.
    bool shutdown() override { return false; }
    rdr::OutStream* underlying() override;

  private:
    rdr::OutStream* transportOut_;
  };

private:
  // Deleted by itself only, after the transport's ioShutdown.
  ~SslIo() override;

  void handshakeStep();
  void readStep();
  void pullInput();
  void recordFailure(const plat::Exception& e);
  void sendQueued();
  void releaseTransport();

  io::Io* transport_;
  rdr::MemIoStream plainIn_;
  SslOutStream plainOut_;
  std::unique_ptr<SslEngine> engine_;
  std::unique_ptr<plat::Exception> failure_;
  SslVerifier* verifier_;
  bool handshaking_ = true;
  bool closed_ = false;
  io::IoHandler* handler_ = nullptr;
  bool wantRead_ = true;
  bool reading_ = false;
  // The engine reported the end of the server's data (or a failure).
  bool inputEnded_ = false;
};

}  // namespace ssl
