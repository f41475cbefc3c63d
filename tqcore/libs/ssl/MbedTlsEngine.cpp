// The TLS engine over one mbedTLS client context. The fields of
// mbedtls_ssl_context that 2.28 offers no accessor for are read here only.
#include <algorithm>
#include <cstring>
#include <exception>
#include <mbedtls/debug.h>
#include <mbedtls/net_sockets.h>
#include <mbedtls/ssl.h>
#include <mbedtls/ssl_ciphersuites.h>

#include "tqcore/base/crypto/MbedTlsException.h"
#include "tqcore/base/crypto/RandomStream.h"
#include "tqcore/base/io/EndpointName.h"
#include "tqcore/base/io/IpInfo.h"
#include "tqcore/base/plat/AssertionFail.h"
#include "tqcore/base/plat/ConfigParameter.h"
#include "tqcore/base/plat/LogSrc.h"
#include "tqcore/base/plat/MBuf.h"
#include "tqcore/base/rdr/InStream.h"
#include "tqcore/base/rdr/OutStream.h"
#include "tqcore/libs/ssl/MbedTlsCertificate.h"
#include "tqcore/libs/ssl/MbedTlsTrustManager.h"
#include "tqcore/libs/ssl/SslEngine.h"
#include "tqcore/libs/ssl/SslException.h"
#include "tqcore/libs/ssl/SslPrivateKey.h"

namespace ssl {

namespace {

plat::LogSrc vlog("SslEngine");

plat::IntParameter& tlsLoggingParam() {
  static plat::IntParameter param("_TlsLogging", "Level of the TLS library's debug output (0: none)",
                                  0, true);
  return param;
}

// Registered with the global configuration before main, like every parameter.
plat::IntParameter& registeredParam = tlsLoggingParam();

// Above level 2 mbedTLS writes the master secret and the key block into its
// debug output; those must never reach a log.
const int MaxDebugLevel = 2;

const int MaxRecordPlaintext = 16384;

void throwIfFailed(int rc, const char* what) {
  if (rc != 0)
    throw crypto::MbedTlsException(what, rc);
}

class MbedTlsEngine : public SslEngine {
public:
  MbedTlsEngine(MbedTlsTrustManager* tm, const std::vector<int>& suites,
                const std::vector<int>& versions, const char* endpoint,
                const SslClientCertificate* clientCert);
  ~MbedTlsEngine() override;
  MbedTlsEngine(const MbedTlsEngine&) = delete;
  MbedTlsEngine& operator=(const MbedTlsEngine&) = delete;

  bool handshake(rdr::InStream& in, rdr::OutStream& out) override;
  void write(crypto::ByteView data, rdr::OutStream& out) override;
  int read(rdr::InStream& in, rdr::OutStream& dest) override;
  void close(rdr::OutStream& out) override;
  const SslCertificateChain& peerCertificates() const override;
  bool clientCertificateUsed() const override;

private:
  // Makes the given streams current and restores the previous ones.
  class Streams {
  public:
    Streams(MbedTlsEngine& e, rdr::InStream* in, rdr::OutStream* out)
        : e_(e), in_(e.is), out_(e.os) {
      // The send and receive call-backs reach the current streams only through these members; the
      // previous pair is put back when the scope ends, including when an exception leaves it.
      e.is = in;
      e.os = out;
    }
    ~Streams() {
      e_.is = in_;
      e_.os = out_;
    }

  private:
    MbedTlsEngine& e_;
    rdr::InStream* in_;
    rdr::OutStream* out_;
  };

  static int send(void* ctx, const unsigned char* buf, size_t len);
  static int receive(void* ctx, unsigned char* buf, size_t len);
  static void debug(void* ctx, int level, const char* file, int line, const char* text);
  // Keeps an exception caught inside a call-back for rethrowPending.
  void keep(std::exception_ptr e);
  void rethrowPending();
  void verifyWithIssuerCompletion();
  void finishHandshake();

  mbedtls_ssl_context ssl_;
  mbedtls_ssl_config conf_;
  std::shared_ptr<SslCertificate> clientCert_;
  std::shared_ptr<SslPrivateKey> clientKey_;
  plat::SecureIntArray suites_;
  plat::SecureIntArray versions_;
  MbedTlsTrustManager* tm_;
  SslCertificateChain peerCerts_;
  bool closed_;
  rdr::InStream* is;
  rdr::OutStream* os;
  // The host name mbedTLS checks the server certificate against ("" for none).
  std::string hostName_;
  // A manager that completes issuers from its lookup verifies the chain
  // itself right after the server's Certificate message.
  bool completeIssuers_;
  std::exception_ptr pending_;
};

MbedTlsEngine::MbedTlsEngine(MbedTlsTrustManager* tm, const std::vector<int>& suites,
                             const std::vector<int>& versions, const char* endpoint,
                             const SslClientCertificate* clientCert)
    : tm_(tm), closed_(false), is(nullptr), os(nullptr), completeIssuers_(tm->isImmutable()) {
  mbedtls_ssl_init(&ssl_);
  mbedtls_ssl_config_init(&conf_);
  try {
    throwIfFailed(mbedtls_ssl_config_defaults(&conf_, MBEDTLS_SSL_IS_CLIENT,
                                              MBEDTLS_SSL_TRANSPORT_STREAM,
                                              MBEDTLS_SSL_PRESET_DEFAULT),
                  "mbedtls_ssl_config_defaults");
    // The chain is always verified: by mbedTLS, or, for a manager that
    // first fetches missing anchors, by verifyWithIssuerCompletion before
    // the handshake goes on.
    mbedtls_ssl_conf_authmode(&conf_, completeIssuers_ ? MBEDTLS_SSL_VERIFY_OPTIONAL
                                                       : MBEDTLS_SSL_VERIFY_REQUIRED);
    mbedtls_ssl_conf_rng(&conf_, crypto::mbedTlsRandom, nullptr);
    mbedtls_ssl_conf_dbg(&conf_, debug, this);
    mbedtls_ssl_conf_cert_profile(&conf_, &MbedTlsTrustManager::profile());
    mbedtls_debug_set_threshold(std::min(tlsLoggingParam().getInt(), MaxDebugLevel));
    mbedtls_ssl_conf_session_tickets(&conf_, MBEDTLS_SSL_SESSION_TICKETS_DISABLED);

    // The array is given one slot more than the suites passed in, as room for the terminator
    // mbedTLS reads the list up to; finishHandshake searches only up to end() - 1 because of it.
    suites_.assign(suites.data(), int(suites.size()), int(suites.size()) + 1);
    mbedtls_ssl_conf_ciphersuites(&conf_, suites_.data());

    versions_.assign(versions.data(), int(versions.size()));
    // Versions are numbered as the x in TLS 1.x, and mbedTLS minor numbers are one higher. For
    // versions {1, 2}, minMinor becomes 2 (TLS 1.1). Values of 3 or more count as TLS 1.2. The
    // maximum is always TLS 1.2.
    int minMinor = 3;
    for (int v : versions)
      minMinor = std::min(minMinor, v < 3 ? v + 1 : 3);
    mbedtls_ssl_conf_max_version(&conf_, MBEDTLS_SSL_MAJOR_VERSION_3, MBEDTLS_SSL_MINOR_VERSION_3);
    mbedtls_ssl_conf_min_version(&conf_, MBEDTLS_SSL_MAJOR_VERSION_3, minMinor);

    mbedtls_ssl_conf_ca_chain(&conf_, &tm->store(), nullptr);
    mbedtls_ssl_conf_verify(&conf_, MbedTlsTrustManager::verifyCallback, tm);

    // Both a certificate and a key are needed; with either missing, no client certificate is
    // offered.
    if (clientCert && clientCert->certificate && clientCert->key) {
      MbedTlsCertificate* cert = dynamic_cast<MbedTlsCertificate*>(clientCert->certificate.get());
      MbedTlsPrivateKey* key = dynamic_cast<MbedTlsPrivateKey*>(clientCert->key.get());
      PLAT_ASSERT(cert && key);
      // The shared pointers are held so that the certificate and key structures that conf_ points
      // to live as long as the engine.
      clientCert_ = clientCert->certificate;
      clientKey_ = clientCert->key;
      throwIfFailed(mbedtls_ssl_conf_own_cert(&conf_, &cert->crt(), &key->context()),
                    "mbedtls_ssl_conf_own_cert");
    }
    throwIfFailed(mbedtls_ssl_setup(&ssl_, &conf_), "mbedtls_ssl_setup");
    mbedtls_ssl_set_bio(&ssl_, this, send, receive, nullptr);

    if (endpoint) {
      plat::String host;
      int port = 0;
      // Port 443 is the default when the endpoint names none. Only an IP literal makes
      // fromNumericHost succeed.
      io::parseEndpointName(endpoint, host, &port, 443);
      plat::String bare = io::unbracketHost(host.str());
      bool ipLiteral = true;
      try {
        io::IpInfo::fromNumericHost(bare.str(), port);
      } catch (const plat::Exception&) {
        ipLiteral = false;
      }
      // Server name indication never carries an address; the address is
      // checked against the certificate after the handshake.
      if (!ipLiteral) {
        throwIfFailed(mbedtls_ssl_set_hostname(&ssl_, bare.str()), "mbedtls_ssl_set_hostname");
        hostName_ = bare.str();
      }
    }
  } catch (...) {
    // A constructor that throws runs no destructor, so both mbedTLS structures are released here.
    mbedtls_ssl_free(&ssl_);
    mbedtls_ssl_config_free(&conf_);
    throw;
  }
}

MbedTlsEngine::~MbedTlsEngine() {
  mbedtls_ssl_free(&ssl_);
  mbedtls_ssl_config_free(&conf_);
}

// Only the first exception is kept; later ones during the same mbedTLS call are dropped.
void MbedTlsEngine::keep(std::exception_ptr e) {
  if (!pending_)
    pending_ = e;
}

void MbedTlsEngine::rethrowPending() {
  // Exceptions kept by the trust manager's call-backs are raised before the engine's own.
  tm_->rethrowPending();
  if (!pending_)
    return;
  std::exception_ptr e = pending_;
  pending_ = nullptr;
  std::rethrow_exception(e);
}

int MbedTlsEngine::send(void* ctx, const unsigned char* buf, size_t len) {
  MbedTlsEngine* this_ = static_cast<MbedTlsEngine*>(ctx);
  try {
    // read installs no output stream, so anything mbedTLS wants to send while reading is dropped
    // and reported as sent.
    if (!this_->os) {
      vlog.debug("Discarding peer alert");
      return int(len);
    }
    this_->os->writeBytes(buf, int(len));
  } catch (const plat::Exception& e) {
    vlog.debug("Write failed: %s", e.str());
    return MBEDTLS_ERR_NET_SEND_FAILED;
  } catch (...) {
    this_->keep(std::current_exception());
    return MBEDTLS_ERR_NET_SEND_FAILED;
  }
  return int(len);
}

int MbedTlsEngine::receive(void* ctx, unsigned char* buf, size_t len) {
  MbedTlsEngine* this_ = static_cast<MbedTlsEngine*>(ctx);
  PLAT_ASSERT(this_->is);
  rdr::InStream& in = *this_->is;
  if (len == 0)
    return MBEDTLS_ERR_SSL_WANT_READ;
  try {
    // When nothing is buffered and check reports no byte, WANT_READ makes the mbedTLS call return
    // so the caller can supply more input.
    if (in.nUnread() == 0 && !in.check(false, 1))
      return MBEDTLS_ERR_SSL_WANT_READ;
  } catch (const rdr::EndOfStream&) {
    // A return of 0 tells mbedTLS the transport reached its end; handshake and read turn that into
    // their end-of-connection errors.
    return 0;
  } catch (const plat::Exception& e) {
    vlog.debug("Read failed: %s", e.str());
    return MBEDTLS_ERR_NET_RECV_FAILED;
  } catch (...) {
    this_->keep(std::current_exception());
    return MBEDTLS_ERR_NET_RECV_FAILED;
  }
  // At most the bytes already buffered are copied, so this never waits for more input.
  size_t n = std::min(size_t(in.nUnread()), len);
  memcpy(buf, in.consume(int(n)), n);
  in.setCheckpoint();
  return int(n);
}

void MbedTlsEngine::debug(void*, int level, const char*, int, const char* text) {
  try {
    size_t len = strlen(text);
    // One trailing newline is dropped so each mbedTLS line is logged as one message. Exceptions
    // are swallowed because this is called from C code.
    if (len > 0 && text[len - 1] == '\n')
      --len;
    vlog.debug("DEBUG<%d> %.*s", level, int(len), text);
  } catch (...) {
  }
}

bool MbedTlsEngine::handshake(rdr::InStream& in, rdr::OutStream& out) {
  Streams streams(*this, &in, &out);
  for (;;) {
    // A chain left over from an earlier step is discarded, so collected below holds only what this
    // step's verification produced.
    tm_->takeCollectedChain();
    int stateBefore = ssl_.state;
    int ret = mbedtls_ssl_handshake_step(&ssl_);
    rethrowPending();
    SslCertificateChain collected = tm_->takeCollectedChain();
    // In mbedTLS's own verification mode, the first non-empty collected chain becomes the peer
    // chain. With issuer completion, verifyWithIssuerCompletion sets it instead.
    if (peerCerts_.empty() && !completeIssuers_)
      peerCerts_ = collected;
    // This is the step that consumed the server's Certificate message: it ran from that state and
    // left it. In optional mode it succeeds even for a bad chain, so the engine's own verification
    // decides here.
    if (ret == 0 && completeIssuers_ && stateBefore == MBEDTLS_SSL_SERVER_CERTIFICATE &&
        ssl_.state != stateBefore)
      verifyWithIssuerCompletion();

    if (ret == MBEDTLS_ERR_SSL_WANT_READ) {
      // Pending output is sent and false is returned; the caller calls again with more input, and
      // stepping resumes where it stopped.
      out.flush();
      return false;
    }
    if (ret == MBEDTLS_ERR_X509_CERT_VERIFY_FAILED)
      MbedTlsTrustManager::throwVerifyError(mbedtls_ssl_get_verify_result(&ssl_), peerCerts_);
    // A trusted chain whose leaf may not serve a TLS server: mbedTLS
    // reports a bad Certificate message with the usage flags set.
    if (ret == MBEDTLS_ERR_SSL_BAD_HS_CERTIFICATE) {
      uint32_t flags = mbedtls_ssl_get_verify_result(&ssl_);
      // A value of all ones means no verification result is available, so that case and 0 fall
      // through to the generic error below.
      if (flags != 0 && flags != uint32_t(-1))
        MbedTlsTrustManager::throwVerifyError(flags, peerCerts_);
    }
    if (ret == MBEDTLS_ERR_SSL_CONN_EOF)
      throw SslException(SslException::ConnectionClosed);
    if (ret != 0)
      throw crypto::MbedTlsException("ssl_handshake", ret);
    // Each step may produce records, so output is flushed before the next step.
    if (ssl_.state != MBEDTLS_SSL_HANDSHAKE_OVER) {
      out.flush();
      continue;
    }
    finishHandshake();
    out.flush();
    return true;
  }
}

// The server's chain as received, with the anchor its issuer names fetched
// from the manager's lookup first, verified against the manager's store.
void MbedTlsEngine::verifyWithIssuerCompletion() {
  // The session being negotiated: the accessor answers for the established one.
  const mbedtls_x509_crt* peer =
      ssl_.session_negotiate ? ssl_.session_negotiate->peer_cert : nullptr;
  // A missing server certificate is rejected before any verification.
  if (!peer)
    throw SslException(SslException::InvalidCertificate);
  tm_->completeIssuers(peer);
  // A chain collected by completeIssuers is discarded, so the chain taken after the verification
  // below is the verified one.
  tm_->takeCollectedChain();
  uint32_t flags = 0;
  int rc = mbedtls_x509_crt_verify_with_profile(
      const_cast<mbedtls_x509_crt*>(peer), &tm_->store(), nullptr, &MbedTlsTrustManager::profile(),
      hostName_.empty() ? nullptr : hostName_.c_str(), &flags, MbedTlsTrustManager::verifyCallback,
      tm_);
  tm_->rethrowPending();
  peerCerts_ = tm_->takeCollectedChain();
  // mbedTLS's own checks of the certificate's use for TLS.
  flags |= mbedtls_ssl_get_verify_result(&ssl_) &
           (MBEDTLS_X509_BADCERT_KEY_USAGE | MBEDTLS_X509_BADCERT_EXT_KEY_USAGE |
            MBEDTLS_X509_BADCERT_NS_CERT_TYPE | MBEDTLS_X509_BADCERT_BAD_KEY);
  // Any failure flag, including the usage flags merged in just above, raises the verification
  // error with the chain. Other mbedTLS errors give an invalid-certificate error carrying
  // mbedTLS's text.
  if (rc == MBEDTLS_ERR_X509_CERT_VERIFY_FAILED || flags != 0)
    MbedTlsTrustManager::throwVerifyError(flags, peerCerts_);
  if (rc != 0)
    throw SslException(SslException::InvalidCertificate,
                       crypto::MbedTlsException("", rc).str());
}

void MbedTlsEngine::finishHandshake() {
  // mbedTLS minor 3 gives version 2, logged as TLS 1.2.
  int version = ssl_.minor_ver - 1;
  int suite = mbedtls_ssl_get_ciphersuite_id(mbedtls_ssl_get_ciphersuite(&ssl_));
  // The version and suite must both be among those requested. A version between the minimum and
  // maximum that was not in the list is rejected here.
  bool protocolOk = std::find(versions_.begin(), versions_.end(), version) != versions_.end();
  bool cipherOk = std::find(suites_.begin(), suites_.end() - 1, suite) != suites_.end() - 1;
  if (!(protocolOk && cipherOk))
    throw PLAT_ASSERTION("protocolOk && cipherOk");
  bool etm = ssl_.session && ssl_.session->encrypt_then_mac;
  vlog.debug("Established TLS 1.%d connection using %s%s", version,
             mbedtls_ssl_get_ciphersuite(&ssl_), etm ? " (EtM)" : "");
}

void MbedTlsEngine::write(crypto::ByteView data, rdr::OutStream& out) {
  if (closed_)
    throw SslException(SslException::ConnectionClosed);
  // The current input stream is kept; only the output is replaced.
  Streams streams(*this, is, &out);
  int done = 0;
  while (done < data.length) {
    // mbedTLS may accept fewer bytes than offered, so the loop resubmits the rest. Any return
    // below 1 is thrown as an error, including WANT_READ.
    int ret = mbedtls_ssl_write(&ssl_, data.data + done, size_t(data.length - done));
    rethrowPending();
    if (ret < 1)
      throw crypto::MbedTlsException("ssl_write", ret);
    done += ret;
  }
}

int MbedTlsEngine::read(rdr::InStream& in, rdr::OutStream& dest) {
  if (closed_)
    throw PLAT_ASSERTION("!closed");
  Streams streams(*this, &in, nullptr);
  for (;;) {
    // Flushing first makes the space the destination reports reflect what it can take now.
    dest.flush();
    int space = dest.spaceAvailable();
    // A full destination returns 0, leaving undecrypted data for a later call.
    if (space == 0)
      return 0;
    int room = std::min(int(dest.getEnd() - dest.getPtr()), space);
    if (room <= 0) {
      // At most one record's plaintext: an unbounded destination would
      // otherwise grow by all the space it reports at once.
      dest.overrun(1, std::min(space, MaxRecordPlaintext));
      room = std::min(int(dest.getEnd() - dest.getPtr()), space);
    }
    uint8_t* p = dest.getPtr();
    // The plaintext is decrypted straight into the destination's buffer, and the loop goes on
    // until mbedTLS reports WANT_READ.
    int ret = mbedtls_ssl_read(&ssl_, p, size_t(room));
    rethrowPending();
    if (ret > 0) {
      dest.setPtr(p + ret);
      continue;
    }
    if (ret == MBEDTLS_ERR_SSL_WANT_READ)
      return ret;
    if (ret == MBEDTLS_ERR_SSL_PEER_CLOSE_NOTIFY) {
      // closed_ makes any later read or write refuse. An orderly close-notify from the peer is
      // reported differently from a transport end without one.
      closed_ = true;
      throw SslException(SslException::ConnectionClosed);
    }
    if (ret == 0 || ret == MBEDTLS_ERR_SSL_CONN_EOF) {
      closed_ = true;
      throw rdr::EndOfStream("SSL connection truncated");
    }
    throw crypto::MbedTlsException("ssl_read", ret);
  }
}

void MbedTlsEngine::close(rdr::OutStream& out) {
  // closed_ is set before anything can fail, so a close that throws still blocks later reads and
  // writes.
  closed_ = true;
  // No input stream is installed; the close-notify is only sent, never awaited.
  Streams streams(*this, nullptr, &out);
  int ret = mbedtls_ssl_close_notify(&ssl_);
  rethrowPending();
  if (ret != 0)
    throw crypto::MbedTlsException("ssl_close_notify", ret);
  out.flush();
}

const SslCertificateChain& MbedTlsEngine::peerCertificates() const {
  // The chain is only known once the server's certificates have been verified, so asking earlier
  // is treated as an assertion failure.
  if (peerCerts_.empty())
    throw PLAT_ASSERTION("peerCerts.size()");
  return peerCerts_;
}

bool MbedTlsEngine::clientCertificateUsed() const {
  // True only when the server asked for a client certificate and one was configured.
  return ssl_.client_auth && clientCert_;
}

}  // namespace

std::unique_ptr<SslEngine> SslEngine::create(SslCertificateLookup* trustManager,
                                             const std::vector<int>& suites,
                                             const std::vector<int>& versions,
                                             const char* endpoint,
                                             const SslClientCertificate* clientCert) {
  MbedTlsTrustManager* mbedtlsTm = dynamic_cast<MbedTlsTrustManager*>(trustManager);
  // The engine needs the mbedTLS trust manager's store, profile and call-backs, so any other
  // lookup type fails the assertion.
  PLAT_ASSERT(mbedtlsTm);
  return std::unique_ptr<SslEngine>(
      new MbedTlsEngine(mbedtlsTm, suites, versions, endpoint, clientCert));
}

}  // namespace ssl
