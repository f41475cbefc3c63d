/*
 * Connects to a target through a proxy. start either opens a TCP connection to the proxy with an
 * inner TcpConnector or uses the Io handed in; startConnect then makes this object the Io's
 * handler, and subclasses drive the handshake as a chain of state functions set with setState.
 * Each ioReadable runs states until one needs more input, and the input counts as committed only
 * after a step makes progress. On success proxyConnected hands the connection, wrapped in a
 * NamedIo under the target's name, to the caller; an exception, a shutdown or the 10-second
 * handshake timer ends in a ProxyError instead. Socks5Connector implements the SOCKS5 greeting,
 * the user-name/password exchange and the CONNECT request.
 */
#include "tqcore/base/io/ProxyTcpConnector.h"

#include "tqcore/base/io/EndpointName.h"
#include "tqcore/base/io/IoTranslations.h"
#include "tqcore/base/io/IpInfo.h"
#include "tqcore/base/io/TcpConnector.h"
#include "tqcore/base/loc/FormatArgs.h"
#include "tqcore/base/loc/Localize.h"
#include "tqcore/base/plat/AssertionFail.h"
#include "tqcore/base/plat/LogSrc.h"
#include "tqcore/base/rdr/Exceptions.h"
#include "tqcore/base/rdr/InStream.h"
#include "tqcore/base/rdr/OutStream.h"

namespace io {

namespace {

plat::LogSrc& logSrc() {
  static plat::LogSrc src("ProxyTcpConnector");
  return src;
}
// Calls logSrc() during static initialization, so the "ProxyTcpConnector" source exists before any
// connector logs.
plat::LogSrc& registeredSrc = logSrc();

void logException(const plat::Exception& e) {
  // Failures are logged at debug level with their display text before they are reported.
  logSrc().debug("%s", e.displayText().str());
}

}  // namespace

// The connection to the proxy and the handshake's frame ---------------------------------

ProxyTcpConnector::ProxyTcpConnector(const char* targetHost, int targetPort, const char* proxyName,
                                     Io* io, ProxyPasswdPrompt* prompt)
    : targetHost_(unbracketHost(targetHost)), targetPort_(targetPort), proxyName_(proxyName),
      io_(io), passwdPrompt_(prompt), handshakeTimer_(this), alive_(new bool(true)) {}

ProxyTcpConnector::~ProxyTcpConnector() {
  *alive_ = false;
  cancel();
}

void ProxyTcpConnector::setUserPassword(const char* user, const char* password) {
  user_.assign(user);
  password_.assign(password);
}

plat::String ProxyTcpConnector::getMethod(bool localized) {
  return localized ? localizedMethod_ : method_;
}

void ProxyTcpConnector::start(IoConnected* cb) {
  if (io_) {
    IoConnectorBase::start(cb);
    return;
  }
  // Stores the caller in the base class's callback member and connects at once; startConnect runs
  // later from ioConnected.
  callback = cb;
  connectToProxy();
}

void ProxyTcpConnector::connectToProxy() {
  // Any previous TcpConnector is deleted here; reconnect depends on this to start over.
  tcpConnector_.reset(new TcpConnector(proxyName_.str(), -1, true));
  tcpConnector_->start(this);
}

void ProxyTcpConnector::ioConnected(IoConnector&, Io* io) {
  // Adopts the proxy connection and starts the handshake at once, not on a later pass.
  tcpConnector_.reset();
  io_ = io;
  startConnect();
}

void ProxyTcpConnector::ioConnectFailed(IoConnector&, const plat::Exception& error) {
  tcpConnector_.reset();
  // The TCP error becomes the cause, so localizedMessage can show the connect error's text, e.g.
  // for a refused connection.
  ProxyError e(ProxyError::BadConnection, proxyName_.str(), nullptr, &error);
  logException(e);
  cancel();
  notifyFailed(e);
}

void ProxyTcpConnector::startConnect() {
  try {
    // From here on, the connection's events go to ioReadable and ioShutdown of this object.
    io_->setHandler(this, true);
    in_ = io_->getInStream();
    out_ = io_->getOutStream();
    // Marks the start of the handshake's input; processHandshake moves the mark after each step
    // that makes progress.
    in_->setCheckpoint();
    // Bounds the handshake at 10000 ms; methodReply stops the timer while a password prompt is
    // open, and setCredentials restarts it for a full 10 s.
    handshakeTimer_.start(HandshakeTimeoutMs);
    resetHandshake();
  } catch (plat::Exception& e) {
    // A failure here, e.g. while resetHandshake writes the first message, is reported like any
    // handshake error.
    fail(e);
  }
}

void ProxyTcpConnector::cancel() {
  // timer is the base class's own timer, separate from handshakeTimer_; handleTimeout tells the
  // two apart.
  timer.cancel();
  tcpConnector_.reset();
  dropConnection();
  handshakeTimer_.cancel();
}

void ProxyTcpConnector::dropConnection() {
  // The members are cleared and the handler detached before the shutdown, so this object gets no
  // callback from the closing connection and later calls find no connection.
  Io* io = io_;
  io_ = nullptr;
  in_ = nullptr;
  out_ = nullptr;
  if (io) {
    io->setHandler(nullptr);
    io->shutdown(false, false);
  }
}

void ProxyTcpConnector::reconnect() {
  // The caller sets the state first; the new TCP connection then leads through ioConnected and
  // startConnect to resetHandshake, which sends a fresh greeting.
  dropConnection();
  handshakeTimer_.cancel();
  connectToProxy();
}

bool ProxyTcpConnector::handleTimeout(plat::Timer* t) {
  if (t != &handshakeTimer_)
    return IoConnectorBase::handleTimeout(t);
  // Example: the handshake starts at 0 ms, nothing arrives, and at 10000 ms the caller gets
  // BadProtocol "Connecting to Proxy Server timed out".
  logSrc().debug("Timed out trying to connect to proxyserver %s", proxyName_.str());
  ProxyError e(ProxyError::BadProtocol, proxyName_.str(), "Connecting to Proxy Server timed out");
  cancel();
  notifyFailed(e);
  return false;
}

bool ProxyTcpConnector::processHandshake() {
  // A copy: the state may set the next one while it runs.
  std::function<bool()> stateFn = stateFn_;
  PLAT_ASSERT(stateFn);
  std::shared_ptr<bool> alive = alive_;
  try {
    // A state returns true after handling a complete message, false when it must wait; readU8
    // throws BlockException when the bytes have not arrived, which leaves the checkpoint where it
    // was.
    bool progress = stateFn();
    // The state may have ended in proxyConnected, or in a failure whose callback deleted this
    // object; only the local copy of alive_ can be read then.
    if (!*alive)
      return false;
    if (progress && in_)
      in_->setCheckpoint();
    // in_ is null after proxyConnected, cancel or reconnect, which also stops the loop in
    // ioReadable.
    return progress && in_;
  } catch (rdr::BlockException&) {
    return false;
  }
}

void ProxyTcpConnector::ioReadable(Io&) {
  std::shared_ptr<bool> alive = alive_;
  try {
    // Runs steps while they make progress; a deleted object ends the loop through the alive flag.
    while (processHandshake() && *alive) {
    }
  } catch (rdr::BlockException&) {
  } catch (plat::Exception& e) {
    // Errors thrown by states, such as the ProxyErrors from Socks5Connector::error, arrive here;
    // nothing is reported once the object is gone.
    if (*alive)
      fail(e);
  }
}

void ProxyTcpConnector::ioShutdown(Io&) {
  // The connection releases itself after this call.
  io_ = nullptr;
  // fail wraps this plain exception as a ConnectionError with "ioShutdown" as detail.
  fail(plat::Exception("ioShutdown"));
}

void ProxyTcpConnector::fail(const plat::Exception& error) {
  logException(error);
  // A ProxyError keeps its code, e.g. AuthenticationFailed; it is copied before cancel runs.
  if (const ProxyError* pe = dynamic_cast<const ProxyError*>(&error)) {
    ProxyError copy(*pe);
    cancel();
    notifyFailed(copy);
    return;
  }
  // Any other error becomes a ConnectionError with its message as detail and itself as cause; an
  // end-of-stream cause later reads "disconnected by proxy" in localizedMessage.
  ProxyError e(ProxyError::ConnectionError, proxyName_.str(), error.str(), &error);
  cancel();
  notifyFailed(e);
}

void ProxyTcpConnector::proxyConnected() {
  handshakeTimer_.cancel();
  // Example: target "abcdefgh.com" and 443 give "abcdefgh.com:443" as display name and both peer
  // endpoints, with "abcdefgh.com" as peer address.
  plat::String name = formatEndpointName(targetHost_.str(), targetPort_);
  Io* io = io_;
  // Clearing the members before notifyConnected hands the Io over: neither cancel nor the
  // destructor shuts it down afterwards.
  io_ = nullptr;
  in_ = nullptr;
  out_ = nullptr;
  io->setHandler(nullptr);
  Io* named = new NamedIo(io, name.str(), targetHost_.str(), name.str(), name.str());
  notifyConnected(named);
}

// SOCKS5 ---------------------------------------------------------------------------

namespace {

// SOCKS5 values: the protocol version, the no-authentication and user-name/password methods, the
// refusal answer, the version of the login exchange, the CONNECT command, and the IPv4,
// domain-name and IPv6 address types.
const uint8_t Version = 5;
const uint8_t MethodNone = 0;
const uint8_t MethodUserPass = 2;
const uint8_t MethodRefused = 0xff;
const uint8_t AuthVersion = 1;
const uint8_t CmdConnect = 1;
const uint8_t AddrIpv4 = 1;
const uint8_t AddrName = 3;
const uint8_t AddrIpv6 = 4;

}  // namespace

Socks5Connector::Socks5Connector(const char* targetHost, int targetPort, const char* proxyName,
                                 Io* io, ProxyPasswdPrompt* prompt)
    : ProxyTcpConnector(targetHost, targetPort, proxyName, io, prompt) {
  // Registers the io translations before LOC_TR_RAW looks up "io_socks5_connection_type".
  registerTranslations(0);
  method_ = plat::String::format("Direct TCP via SOCKS5 proxy %s", proxyName_.str());
  loc::FormatArgs args;
  args.addText(proxyName_.str());
  localizedMethod_ = loc::formatArgs(LOC_TR_RAW("io_socks5_connection_type"), args);
}

Socks5Connector::~Socks5Connector() {
  // passwdPrompt_ is null once setCredentials has answered; otherwise the prompt is told to drop
  // this callback before the object goes.
  if (passwdPrompt_)
    passwdPrompt_->withdraw(this);
  passwdPrompt_ = nullptr;
}

ProxyError Socks5Connector::error(const char* code, const char* detail) const {
  return ProxyError(code, proxyName_.str(), detail);
}

void Socks5Connector::resetHandshake() {
  // Both values must be non-empty to count, as in methodReply.
  bool credentials = !user_.empty() && !password_.empty();
  out_->writeU8(Version);
  // Examples: with no prompt, no credentials and no earlier try, the greeting is 05 01 00; with a
  // prompt, with credentials, or after a refused first greeting, it is 05 02 02 00, and
  // authOffered_ records that.
  if (!passwdPrompt_ && !credentials && !retried_) {
    out_->writeU8(1);
    out_->writeU8(MethodNone);
    authOffered_ = false;
  } else {
    out_->writeU8(2);
    out_->writeU8(MethodUserPass);
    out_->writeU8(MethodNone);
    authOffered_ = true;
  }
  out_->flush();
  setState([this] { return methodReply(); });
}

bool Socks5Connector::retryWithAuthentication() {
  // Only a greeting without authentication is retried, and only once, so a proxy that refuses
  // twice fails with AuthenticationUnsupported after two connections.
  if (authOffered_ || retried_)
    return false;
  retried_ = true;
  setState([this] { return methodReply(); });
  // Also clears in_, so the caller's false return ends ioReadable's loop.
  reconnect();
  return true;
}

bool Socks5Connector::methodReply() {
  // Both bytes are read before any check, so a reply of one byte waits through BlockException
  // without consuming anything.
  uint8_t version = in_->readU8();
  uint8_t method = in_->readU8();
  if (version != Version)
    throw error(ProxyError::BadProtocol);
  switch (method) {
    case MethodNone:
      setState([this] { return connectRequest(); });
      return true;
    case MethodUserPass: {
      // Credentials given up front skip the prompt.
      if (!user_.empty() && !password_.empty()) {
        setState([this] { return authRequest(); });
        return true;
      }
      if (!passwdPrompt_)
        throw error(ProxyError::AuthenticationRequired,
                    "UserPass authentication selected by proxy but no password supplied");
      // The user's time to answer does not count toward the handshake limit.
      handshakeTimer_.cancel();
      setState([this] { return awaitingCredentials(); });
      passwdPrompt_->askCredentials(proxyName_.str(), this);
      // setCredentials may have answered inside the call.
      return passwdPrompt_ == nullptr;
    }
    case MethodRefused:
      // A refused greeting without authentication is retried on a new connection; false ends this
      // pass.
      if (retryWithAuthentication())
        return false;
      throw error(ProxyError::AuthenticationUnsupported);
    default:
      // Any other method, e.g. 1, is unsupported.
      throw error(ProxyError::AuthenticationUnsupported);
  }
}

bool Socks5Connector::awaitingCredentials() {
  // While the prompt is open, no data makes readU8 throw BlockException and the loop waits; any
  // byte from the proxy fails the connection.
  in_->readU8();
  throw plat::Exception("unexpected data");
}

void Socks5Connector::setCredentials(const char* user, const char* password) {
  // A null passwdPrompt_ tells methodReply that the answer came inside askCredentials and keeps
  // the destructor from withdrawing.
  passwdPrompt_ = nullptr;
  user_.assign(user);
  password_.assign(password);
  setState([this] { return authRequest(); });
  // The proxy sends nothing until it gets the login, so the handshake is woken through the
  // connection instead of by incoming data.
  if (io_)
    io_->markReadable();
  handshakeTimer_.start(HandshakeTimeoutMs);
}

bool Socks5Connector::authRequest() {
  // Both checks also cover credentials from setCredentials, which may be empty.
  if (user_.empty())
    throw error(ProxyError::AuthenticationFailed, "Username not provided");
  if (password_.empty())
    throw error(ProxyError::AuthenticationFailed, "Password not provided");
  // Example: user "u" and password "p" give 01 01 75 01 70: the version, then each value as a
  // length byte followed by its text.
  out_->writeU8(AuthVersion);
  out_->writeShortString(user_.str());
  out_->writeShortString(password_.str());
  out_->flush();
  // The credentials are cleared once sent.
  user_.assign(nullptr);
  password_.assign(nullptr);
  setState([this] { return authReply(); });
  return true;
}

bool Socks5Connector::authReply() {
  uint8_t version = in_->readU8();
  uint8_t status = in_->readU8();
  if (version != AuthVersion)
    throw error(ProxyError::BadProtocol);
  // Any non-zero status is a rejected login.
  if (status != 0)
    throw error(ProxyError::AuthenticationFailed);
  setState([this] { return connectRequest(); });
  return true;
}

bool Socks5Connector::connectRequest() {
  out_->writeU8(Version);
  out_->writeU8(CmdConnect);
  // 05 01 00: version, CONNECT, reserved byte.
  out_->writeU8(0);
  bool numeric = false;
  try {
    IpInfo address = IpInfo::fromNumericHost(targetHost_.str(), targetPort_);
    plat::MBuf<unsigned char> bytes = address.binaryAddress();
    out_->writeU8(address.family() == AF_INET ? AddrIpv4 : AddrIpv6);
    out_->writeBytes(bytes.data(), bytes.length());
    numeric = true;
  } catch (GetAddrInfoException&) {
  }
  if (!numeric) {
    out_->writeU8(AddrName);
    // Example: "abcdefgh.com" gives type 03, length 0C and the 12 characters.
    out_->writeShortString(targetHost_.str());
  }
  // Port in network byte order: 443 is 01 BB.
  out_->writeU16(uint16_t(targetPort_));
  out_->flush();
  setState([this] { return connectReply(); });
  return true;
}

bool Socks5Connector::connectReply() {
  uint8_t version = in_->readU8();
  uint8_t reply = in_->readU8();
  if (version != Version)
    throw error(ProxyError::BadProtocol);
  switch (reply) {
    case 0: {
      in_->readU8();  // reserved
      uint8_t type = in_->readU8();
      // The bound address the proxy reports is skipped; a domain-name address type is rejected
      // here.
      if (type == AddrIpv4)
        in_->skip(4);
      else if (type == AddrIpv6)
        in_->skip(16);
      else
        throw error(ProxyError::BadProtocol);
      in_->skip(2);
      // Commits the reply here, because proxyConnected clears in_ and processHandshake can no
      // longer do it.
      in_->setCheckpoint();
      proxyConnected();
      // False ends the loop: the connection belongs to the caller now.
      return false;
    }
    case 2:
      // Reply 2 (not allowed by ruleset) after a greeting without authentication retries once with
      // authentication.
      if (retryWithAuthentication())
        return false;
      throw error(ProxyError::ConnectDenied);
    // Replies 3 to 6 become ConnectFailed, 8 becomes ConnectDenied, and 1, 7 or any other code
    // becomes BadProtocol.
    case 3:
    case 4:
    case 5:
    case 6:
      throw error(ProxyError::ConnectFailed);
    case 8:
      throw error(ProxyError::ConnectDenied);
    default:
      throw error(ProxyError::BadProtocol);
  }
}

}  // namespace io
