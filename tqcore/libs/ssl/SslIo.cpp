#include "tqcore/libs/ssl/SslIo.h"

#include <algorithm>

#include "tqcore/base/crypto/RsaKey.h"
#include "tqcore/base/plat/AssertionFail.h"
#include "tqcore/base/plat/ConfigParameter.h"
#include "tqcore/base/plat/LogSrc.h"
#include "tqcore/base/rdr/Exceptions.h"
#include "tqcore/libs/ssl/SslEngine.h"
#include "tqcore/libs/ssl/SslException.h"
#include "tqcore/libs/ssl/SslMessages.h"
#include "tqcore/libs/ssl/SslTrustManager.h"
#include "tqcore/libs/ssl/SslVerifier.h"

namespace ssl {

namespace {

plat::LogSrc& vlog() {
  static plat::LogSrc src("SslIo");
  return src;
}
plat::LogSrc& registeredSrc = vlog();

// Registered with the global configuration before main.
plat::EnumParameter& registeredParam = SslIo::tlsProfile();

// Plaintext queued in each direction.
const int MaxPlaintext = 10240;
// The largest payload of one TLS record.
const int MaxRecordPlaintext = 16384;
const int TransportReserve = 2048;

const std::vector<int> kTls12 = {2};

}  // namespace

plat::EnumParameter& SslIo::tlsProfile() {
  static const char* const names[] = {"Normal", "High", nullptr};
  // The description key needs its texts first.
  static bool messages = (registerMessages(), true);
  (void)messages;
  static plat::EnumParameter param("TlsProfile", plat::DescKey("ssl_param_tlsprofile"), "Normal",
                                   names);
  return param;
}

const std::vector<int>& SslIo::cipherSuites(int profile) {
  static const std::vector<int> high = {0xC0AD, 0xC02C, 0xC030, 0xC02E, 0xC032, 0xC09D, 0x009D};
  static const std::vector<int> normal = {
      0xC02B, 0xC02F, 0xCCA9, 0xCCA8, 0xC02C, 0xC030, 0xC02D, 0xC031, 0xC02E, 0xC032, 0x009C,
      0x009D, 0xC0AC, 0xC09C, 0xC0AD, 0xC09D, 0xC023, 0xC027, 0xC024, 0xC028, 0xC025, 0xC029,
      0xC026, 0xC02A, 0x003C, 0x003D, 0xC009, 0xC004, 0x002F, 0xC008, 0xC003, 0x000A};
  return profile == 1 ? high : normal;
}

int SslIo::SslOutStream::spaceAvailable() {
  int space = std::max(transportOut_->spaceAvailable(), TransportReserve) - TransportReserve;
  int scaled = int(int64_t(space) * 4 / 5);
  return scaled & ~7;
}

rdr::OutStream* SslIo::SslOutStream::underlying() {
  return transportOut_->underlying();
}

SslIo::SslIo(io::Io* transport, SslVerifier* verifier, SslTrustManager* trustManager,
             const char* endpoint, std::unique_ptr<SslClientCertificate> clientCert)
    : transport_(transport), plainIn_(this, MaxPlaintext),
      plainOut_(this, MaxPlaintext, transport->getOutStream()), verifier_(verifier) {
  PLAT_ASSERT(verifier);
  int profile = tlsProfile().getInt();
  engine_ = SslEngine::create(trustManager, cipherSuites(profile), kTls12, endpoint,
                              clientCert.get());
  setProperty(io::Io::SecureTransport);
}

SslIo::~SslIo() {
  inStream = nullptr;
  outStream = nullptr;
  engine_.reset();
  failure_.reset();
  if (transport_)
    releaseTransport();
}

void SslIo::releaseTransport() {
  io::Io* t = transport_;
  transport_ = nullptr;
  t->shutdown(true, false);
}

void SslIo::setHandler(io::IoHandler* handler, bool wantRead) {
  handler_ = handler;
  wantRead_ = wantRead;
  if (closed_ || !transport_)
    return;
  transport_->setHandler(handler ? this : nullptr, wantRead);
  if (handshaking_ && handler)
    transport_->markReadable();
}

void SslIo::shutdown(bool flush, bool tellHandler) {
  if (!tellHandler)
    handler_ = nullptr;
  if (!closed_) {
    if (transport_) {
      try {
        // Sends what the writer queued while the connection still accepts it.
        if (flush && outStream)
          sendQueued();
        closed_ = true;
        engine_->close(*transport_->getOutStream());
        transport_->getOutStream()->flush();
      } catch (const plat::Exception& e) {
        vlog().debug("error flushing on close: %s", e.str());
      }
    }
    closed_ = true;
  }
  if (transport_) {
    transport_->setHandler(this, false);
    transport_->shutdown(true, true);
  }
}

plat::String SslIo::displayName() {
  return transport_ ? transport_->displayName() : plat::String("");
}

plat::String SslIo::peerEndpoint() {
  return transport_ ? transport_->peerEndpoint() : plat::String("");
}

plat::String SslIo::peerAddress() {
  return transport_ ? transport_->peerAddress() : plat::String("");
}

plat::String SslIo::myEndpoint() {
  return transport_ ? transport_->myEndpoint() : plat::String("");
}

void SslIo::setTimeout(int ms) {
  if (transport_)
    transport_->setTimeout(ms);
}

const plat::Exception& SslIo::failure() {
  if (!failure_)
    failure_.reset(new plat::Exception("SSL handshake failed"));
  return *failure_;
}

bool SslIo::clientCertificateUsed() const {
  return engine_->clientCertificateUsed();
}

void SslIo::recordFailure(const plat::Exception& e) {
  if (!failure_)
    failure_.reset(new plat::Exception(e));
}

void SslIo::ioReadable(io::Io&) {
  if (handshaking_)
    handshakeStep();
  else
    readStep();
}

void SslIo::handshakeStep() {
  if (closed_ || !transport_)
    return;
  try {
    if (!engine_->handshake(*transport_->getInStream(), *transport_->getOutStream()))
      return;
    plat::String endpoint = peerEndpoint();
    verifier_->verify(engine_->peerCertificates(), endpoint.str());
  } catch (const plat::Exception& e) {
    vlog().info("Handshaking error: %s", e.str());
    recordFailure(e);
    shutdown(false, true);
    return;
  }
  handshaking_ = false;
  inStream = &plainIn_;
  outStream = &plainOut_;
  if (handler_)
    handler_->ioWritable(*this);
}

// Decrypts what the transport holds into the plaintext input. The end of
// the server's data is kept on the plaintext input behind the bytes already
// there: close_notify as its end, anything else as its error.
void SslIo::pullInput() {
  reading_ = true;
  try {
    engine_->read(*transport_->getInStream(), plainIn_);
  } catch (const SslException& e) {
    inputEnded_ = true;
    if (e.code() == SslException::ConnectionClosed) {
      plainIn_.shutdown();
    } else {
      recordFailure(e);
      plainIn_.setError(e);
    }
  } catch (const rdr::EndOfStream&) {
    inputEnded_ = true;
    SslException truncated(SslException::StreamTruncated);
    recordFailure(truncated);
    plainIn_.setError(truncated);
  } catch (const plat::Exception& e) {
    inputEnded_ = true;
    recordFailure(e);
    plainIn_.setError(e);
  }
  reading_ = false;
}

void SslIo::readStep() {
  if (closed_)
    throw PLAT_ASSERTION("!closed");
  if (!inputEnded_)
    pullInput();
  if (!handler_)
    return;
  try {
    handler_->ioReadable(*this);
  } catch (const rdr::BlockException&) {
  } catch (const plat::Exception& e) {
    vlog().error("ioReadable: %s", e.str());
  }
}

void SslIo::ioWritable(io::Io&) {
  if (handshaking_ || closed_ || !handler_)
    return;
  handler_->ioWritable(*this);
}

void SslIo::ioShutdown(io::Io&) {
  // The transport is completing its own shutdown and goes away by itself.
  transport_ = nullptr;
  io::IoHandler* handler = handler_;
  if (handler) {
    try {
      handler->ioShutdown(*this);
    } catch (const plat::Exception& e) {
      vlog().error("Shutdown error: %s", e.str());
    }
  }
  delete this;
}

void SslIo::dataAvailable(rdr::MemIoStream& stream) {
  if (&stream != &plainOut_)
    return;
  if (closed_)
    throw PLAT_ASSERTION("!closed");
  sendQueued();
}

void SslIo::sendQueued() {
  rdr::OutStream& out = *transport_->getOutStream();
  rdr::InStream& queued = plainOut_;
  while (queued.nUnread() > 0 || queued.check(false, 1)) {
    int n = std::min(queued.nUnread(), MaxRecordPlaintext);
    const uint8_t* p = queued.getPtr();
    engine_->write(crypto::ByteView{p, n}, out);
    queued.setPtr(p + n);
    plainOut_.setCheckpoint();
  }
  out.flush();
}

void SslIo::spaceAvailable(rdr::MemIoStream& stream) {
  if (&stream != &plainIn_ || reading_ || inputEnded_)
    return;
  if (closed_)
    throw PLAT_ASSERTION("!closed");
  int before = plainIn_.length();
  pullInput();
  // Records the engine held back reach a reader that has stopped reading
  // for now through the next readable event.
  if ((plainIn_.length() != before || inputEnded_) && transport_) {
    try {
      transport_->markReadable();
    } catch (const plat::Exception&) {
    }
  }
}

}  // namespace ssl
