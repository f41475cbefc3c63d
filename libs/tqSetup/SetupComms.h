// The single-instance channel "SetupComms": the running wizard listens on
// "<temporary directory>/ploxaconnectsetup.SetupComms"; a second start
// sends "fg" to raise it, and the "-uri" process sends "uri" with the URI
// the browser opened at the end of signing in.
//
// On each connection the wizard first writes the handshake 5E 7C BC 03;
// from then on both sides speak io::MsgIpc framing, client to wizard only:
//   "fg"   empty body     the wizard's window comes to the front
//   "uri"  one string     the window comes to the front, then the URI goes
//                         to SetupDlg::uriReceived (at most 8192 bytes)
// Only peers running as the wizard's effective user are served. One client
// is served at a time; a new connection replaces the one before. Main
// thread only.
#pragma once

#include <memory>

#include "tqcore/base/io/FdSelectManager.h"
#include "tqcore/base/io/MsgIpc.h"

namespace os {
class NamedPipeListener;
}

namespace tqSetup {

class SetupDlg;

// The handshake value, big-endian on the wire.
const uint32_t SetupCommsVersion = 0x5E7CBC03;
// The longest URI accepted, in bytes.
const uint32_t MaxUriLength = 8192;

// Reads the body of a "uri" message: a 32-bit big-endian length, then the
// URI (invalid UTF-8 repaired). False, with the body skipped, when it is
// longer than MaxUriLength; the stream's exceptions otherwise.
bool readUriBody(rdr::InStream& body, plat::String& uri);

// The endpoint path of the application's channel.
plat::String setupCommsPath();

class SetupComms : public io::IoAcceptor, public io::MsgIpc::Reader {
public:
  // Listens and logs "Listening on %s". A path another process listens on
  // throws "name already bound".
  explicit SetupComms(SetupDlg* dlg);
  ~SetupComms() override;
  SetupComms(const SetupComms&) = delete;
  SetupComms& operator=(const SetupComms&) = delete;

  // Refuses a peer of another user, writes the handshake and replaces the
  // channel's connection. A failure is logged and closes that connection
  // only: a bad client never ends the wizard.
  void accept(io::Io* io) override;
  bool handleMessage(const char* name, rdr::InStream& body, io::MsgIpc& from) override;
  void forgetMsgIpc(io::MsgIpc* msgIpc) override;

  const char* getPath() const;

private:
  SetupDlg* dlg_;
  std::unique_ptr<io::MsgIpc> ipc_;
  std::unique_ptr<os::NamedPipeListener> listener_;
};

// The sending side: connects, checks the handshake (10 s per read) and that
// the peer runs as this effective user; throws plat::Exception otherwise
// ("SetupComms version mismatch %x instead of %x"). Write through ipc(),
// end the message with a flush, then destroy the client.
class SetupCommsClient : public io::FdSelectManager {
public:
  // path null: setupCommsPath().
  explicit SetupCommsClient(const char* path = nullptr);
  ~SetupCommsClient() override;

  io::MsgIpc& ipc() { return ipc_; }

private:
  io::MsgIpc ipc_;
};

}  // namespace tqSetup
