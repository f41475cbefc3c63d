/*
 * Carries both ends of the single-instance channel. SetupComms registers itself as the reader of
 * "uri" and "fg" on one MsgIpc and listens on the named pipe. Each accepted connection is checked
 * for the peer's user, sent the version word, and then replaces the channel's previous connection;
 * MsgIpc then calls handleMessage for each message. SetupCommsClient connects, reads and compares
 * the version, checks the peer, and hands the connection to its own MsgIpc for the caller to write
 * on.
 */
#include "libs/tqSetup/SetupComms.h"

#include <unistd.h>

#include "libs/tqSetup/SetupDlg.h"
#include "libs/tqSetup/UiHooks.h"
#include "tqcore/base/io/Address.h"
#include "tqcore/base/os/NamedPipe.h"
#include "tqcore/base/os/NamedPipeListener.h"
#include "tqcore/base/plat/Exception.h"
#include "tqcore/base/plat/LogSrc.h"
#include "tqcore/base/rdr/Exceptions.h"

namespace tqSetup {

namespace {

plat::LogSrc& logSrc() {
  static plat::LogSrc src("SetupComms");
  return src;
}
plat::LogSrc& registeredLogSrc = logSrc();

const int HandshakeTimeoutMs = 10000;

}  // namespace

bool readUriBody(rdr::InStream& body, plat::String& uri) {
  try {
    // The true flag and the MaxUriLength limit make an oversized body throw
    // StringTooLongException, which becomes false here. Every other stream exception reaches the
    // caller.
    body.readString(uri, MaxUriLength, true);
  } catch (const rdr::StringTooLongException&) {
    return false;
  }
  return true;
}

plat::String setupCommsPath() {
  return os::getNamedPipePath("SetupComms", nullptr, nullptr, 0, -1);
}

// The channel exists before the listener, so a connection accepted as soon as listening starts has
// somewhere to go.
SetupComms::SetupComms(SetupDlg* dlg)
    : dlg_(dlg), ipc_(new io::MsgIpc(nullptr, "SetupComms")) {
  ipc_->addReader("uri", this);
  ipc_->addReader("fg", this);
  plat::String path = setupCommsPath();
  os::NamedPipeListener::Options options;
  options.path = path.str();
  listener_.reset(new os::NamedPipeListener(options));
  listener_->setAcceptor(this);
  logSrc().info("Listening on %s", listener_->getPath());
}

SetupComms::~SetupComms() {
  ipc_.reset();
  listener_.reset();
}

const char* SetupComms::getPath() const {
  return listener_->getPath();
}

void SetupComms::accept(io::Io* io) {
  bool handedOver = false;
  try {
    logSrc().debug("Got connection");
    // Any local process can reach the socket's directory only when it runs
    // as this user, but the channel gives orders: check the peer itself.
    os::namedPipeCredCheck(io, geteuid());
    rdr::OutStream* out = io->getOutStream();
    // The version word goes out before the channel takes the connection, so it is the first thing
    // the client reads.
    out->writeU32(SetupCommsVersion);
    out->flush();
    // Closes the previous client's connection: one client is served at a time.
    ipc_->close(false);
    // Set before the hand-over because the channel owns the connection from then on, and a later
    // failure must not shut it down here too.
    handedOver = true;
    ipc_->accept(io);
  } catch (const plat::Exception& e) {
    // One bad client must not end a wizard that may be installing.
    if (!handedOver) io->shutdown(false, false);
    logSrc().error("%s", e.displayText().str());
  } catch (...) {
    if (!handedOver) io->shutdown(false, false);
    throw;
  }
}

bool SetupComms::handleMessage(const char* name, rdr::InStream& body, io::MsgIpc&) {
  // An "fg" message leaves uri empty and only raises the window.
  plat::String uri;
  bool isUri = strcmp(name, "uri") == 0;
  if (isUri) {
    // Read whole before acting: a body that is not all here yet makes the
    // channel call again.
    if (!readUriBody(body, uri)) {
      logSrc().error("Ignoring a URI longer than %u bytes", unsigned(MaxUriLength));
      return true;
    }
  }
  // The window is raised only when both the dialog and a UI backend exist; with a null dlg_,
  // nothing is raised.
  mui::MuDialog* dialog = dlg_ ? dlg_->dialog() : nullptr;
  mui::Backend* backend = uiBackend();
  if (dialog && backend) backend->raise(*dialog);
  if (isUri && dlg_) {
    // The sign-in result carries the state and the tickets.
    io::Address address(uri.str());
    try {
      // uriReceived throws when the signing-in page is not shown or the URI is rejected; this is
      // logged and the channel stays open.
      dlg_->uriReceived(address.raw().c_str());
    } catch (const plat::Exception& e) {
      logSrc().error("Error handling URI '%s': %s", address.c_str(), e.displayText().str());
    }
  }
  // Every message, including an ignored or failed one, counts as handled.
  return true;
}

void SetupComms::forgetMsgIpc(io::MsgIpc* msgIpc) {
  io::MsgIpc::Reader::forgetMsgIpc(msgIpc);
}

SetupCommsClient::SetupCommsClient(const char* path)
    : io::FdSelectManager(true), ipc_(nullptr, "SetupCommsClient", true) {
  plat::String own = path ? plat::String(path) : setupCommsPath();
  std::unique_ptr<os::UnixIo> io(new os::UnixIo(own.str()));
  // The timeout bounds the handshake read, so a silent listener fails in 10 s instead of blocking.
  io->setTimeout(HandshakeTimeoutMs);
  uint32_t version = io->getInStream()->readU32();
  if (version != SetupCommsVersion)
    throw plat::Exception(0, "SetupComms version mismatch %x instead of %x", version,
                          SetupCommsVersion);
  os::namedPipeCredCheck(io.get(), geteuid());
  // The client's channel takes ownership of the connection from here.
  ipc_.accept(io.release());
}

SetupCommsClient::~SetupCommsClient() {
  ipc_.close(false);
}

}  // namespace tqSetup
