/*
 * Builds a TLS connection either over a transport that an inner connector yields or over one
 * handed in at construction, and reports it once the handshake ends. While handshaking, the
 * connector is the SslIo's handler, so the SslIo's first ioWritable means success and ioShutdown
 * means failure. conn_ holds the connection only during the handshake: it is detached before being
 * handed on, and shut down by cancel or the destructor.
 */
#include "tqcore/libs/ssl/SslConnector.h"

#include "tqcore/base/plat/Exception.h"
#include "tqcore/libs/ssl/SslEngine.h"
#include "tqcore/libs/ssl/SslIo.h"

namespace ssl {

SslConnector::SslConnector(io::IoConnector* inner, SslVerifier* verifier,
                           SslTrustManager* trustManager, const char* endpoint,
                           std::unique_ptr<SslClientCertificate> clientCert)
    : endpoint_(endpoint), verifier_(verifier), trustManager_(trustManager),
      clientCert_(std::move(clientCert)), inner_(inner) {}

SslConnector::SslConnector(io::Io* transport, SslVerifier* verifier,
                           SslTrustManager* trustManager, const char* endpoint,
                           std::unique_ptr<SslClientCertificate> clientCert)
    : endpoint_(endpoint), verifier_(verifier), trustManager_(trustManager) {
  // The connection exists at once, so startConnect only attaches the handler and inner_ stays
  // empty.
  conn_ = new SslIo(transport, verifier, trustManager, endpoint, std::move(clientCert));
}

SslConnector::~SslConnector() {
  inner_.reset();
  clientCert_.reset();
  releaseConnection();
}

void SslConnector::releaseConnection() {
  SslIo* c = conn_;
  conn_ = nullptr;
  if (c)
    c->shutdown(false, false);
}

void SslConnector::startConnect() {
  if (conn_) {
    conn_->setHandler(this, true);
    return;
  }
  if (inner_)
    inner_->start(this);
}

void SslConnector::cancel() {
  timer.cancel();
  inner_.reset();
  releaseConnection();
}

void SslConnector::ioConnected(io::IoConnector&, io::Io* io) {
  inner_.reset();
  SslIo* c;
  try {
    c = new SslIo(io, verifier_, trustManager_, endpoint_.isNull() ? nullptr : endpoint_.str(),
                  std::move(clientCert_));
  } catch (const plat::Exception& e) {
    // No SslIo took over the transport, so it is shut down here before the failure is reported.
    io->shutdown(false, false);
    notifyFailed(e);
    return;
  }
  releaseConnection();
  conn_ = c;
  c->setHandler(this, true);
}

void SslConnector::ioConnectFailed(io::IoConnector&, const plat::Exception& error) {
  notifyFailed(error);
}

void SslConnector::ioReadable(io::Io&) {}

void SslConnector::ioWritable(io::Io&) {
  SslIo* c = conn_;
  if (!c)
    return;
  // Cleared first so that a later cancel or the destructor does not shut down the connection
  // handed on.
  conn_ = nullptr;
  c->setHandler(nullptr, true);
  notifyConnected(c);
}

void SslConnector::ioShutdown(io::Io&) {
  SslIo* c = conn_;
  if (!c)
    return;
  plat::Exception failure(c->failure());
  conn_ = nullptr;
  notifyFailed(failure);
}

}  // namespace ssl
