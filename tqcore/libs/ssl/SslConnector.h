// ssl::SslConnector: connects through an inner connector (TCP, SOCKS or an
// HTTP proxy), runs the TLS handshake over the connection it yields and
// hands over the ssl::SslIo only once the server's chain is verified. It
// has no time-out of its own: a caller that needs one cancels it.
#pragma once

#include <memory>

#include "tqcore/base/io/Io.h"
#include "tqcore/libs/ssl/SslEngine.h"
#include "tqcore/base/plat/String.h"

namespace ssl {

class SslIo;
class SslTrustManager;
class SslVerifier;

class SslConnector : public io::IoConnectorBase, public io::IoConnected, public io::IoHandler {
public:
  // Takes over inner and clientCert (may be null); verifier and
  // trustManager are not owned and must outlive the connector and its
  // connection; endpoint ("host:port", or null) is copied.
  SslConnector(io::IoConnector* inner, SslVerifier* verifier, SslTrustManager* trustManager,
               const char* endpoint, std::unique_ptr<SslClientCertificate> clientCert);
  // Over a transport that is connected already: the TLS connection exists
  // at once and the handshake starts with start().
  SslConnector(io::Io* transport, SslVerifier* verifier, SslTrustManager* trustManager,
               const char* endpoint, std::unique_ptr<SslClientCertificate> clientCert);
  ~SslConnector() override;

  void startConnect() override;
  // Deletes the inner connector and lets go of the TLS connection; nothing
  // is reported afterwards.
  void cancel() override;

  // The inner connector's outcome.
  void ioConnected(io::IoConnector& connector, io::Io* io) override;
  void ioConnectFailed(io::IoConnector& connector, const plat::Exception& error) override;

  // The TLS connection's events while handshaking: ioWritable is success,
  // ioShutdown failure.
  void ioReadable(io::Io& io) override;
  void ioWritable(io::Io& io) override;
  void ioShutdown(io::Io& io) override;

private:
  void releaseConnection();

  SslIo* conn_ = nullptr;
  plat::String endpoint_;
  SslVerifier* verifier_;
  SslTrustManager* trustManager_;
  std::unique_ptr<SslClientCertificate> clientCert_;
  std::unique_ptr<io::IoConnector> inner_;
};

}  // namespace ssl
