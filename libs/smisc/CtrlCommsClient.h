// The client of the installed server's control channel: a local socket
// named after "CtrlComms" that speaks io::MsgIpc named messages. It
// connects, proves that the server runs as the expected user ("channelCreds")
// and sends the server's control commands, none of which waits for an
// answer. The privileged helper uses it to make the server reload its
// settings after writing them.
#pragma once

#include <memory>

#include "tqcore/base/io/MsgIpc.h"
#include "tqcore/base/os/Users.h"
#include "tqcore/base/plat/String.h"
#include "tqcore/base/rdr/KeyValueLines.h"

namespace os {
class UnixIo;
}

namespace smisc {

// The user part of the service-mode server's endpoint directory and the
// installed server's application name.
extern const char* const kServiceUser;  // "ploxaservice"
extern const char* const kServerApp;    // "zivuzuderiz"

// The one place the control channel's path is made: os::getNamedPipePath
// with the name "CtrlComms", user (null: this process's own private
// directory, which is then made or checked), app (null: this application),
// pid 0 and index 0. ctrlCommsPath(kServiceUser, kServerApp) is
// "/tmp/.ploxa-ploxaservice/zivuzuderiz.CtrlComms.0" for the path
// component "ploxa".
plat::String ctrlCommsPath(const char* user, const char* app);

// Reads the parameter lines of a "getConfigReply" body into config, which
// is emptied first: one "key=value" (escapes undone) or bare "key" a line,
// until the body ends. Throws what the stream throws beyond its end
// (rdr::StringTooLongException for a line over 262144 bytes).
void readConfigReply(rdr::InStream& body, plat::KeyValueMap& config);

// The connection: a synchronous io::MsgIpc named "CtrlCommsClient" over an
// os::UnixIo dialled to path, whose blocking reads and writes time out
// after TimeoutMs. Throws plat::SystemException "connect" when nobody
// listens or the listener's queue is full (the dial never waits).
class CtrlCommsClient : public io::MsgIpc {
public:
  static const int TimeoutMs = 5000;

  explicit CtrlCommsClient(const char* path);

  // The connection, owned by the channel; null once it is closed.
  os::UnixIo* connection();

private:
  os::UnixIo* io_;
};

class CtrlCommsClientHelper : public io::MsgIpc::Reader {
public:
  // Connects to path and waits for "channelCreds", whose sender must run
  // as uid; a listener of another user is refused as soon as the
  // connection is made, before anything is sent or read. Throws what the
  // connection throws; plat::TimedOut "Timed out
  // waiting for response from Ploxa Server" when no answer comes within
  // CtrlCommsClient::TimeoutMs; plat::Exception "namedPipeCredCheck: uid
  // mismatch" for a server of another user.
  CtrlCommsClientHelper(const char* path, os::Uid uid);
  // The same for the running server of the current score::mode: root's
  // server in "ploxaservice"'s directory in service mode, else the
  // effective user's in its own, named after this application. A failure
  // to make the path or to connect throws plat::Exception "Contacting
  // Ploxa Server failed: %s"; failures of the check pass unchanged.
  CtrlCommsClientHelper();
  ~CtrlCommsClientHelper() override;

  CtrlCommsClientHelper(const CtrlCommsClientHelper&) = delete;
  CtrlCommsClientHelper& operator=(const CtrlCommsClientHelper&) = delete;

  // Each sends its message and flushes; a failed write throws what the
  // connection throws.
  void showStatus();
  void showStatusDialog();
  void reload();
  void stop();
  // Each argument travels as a short string: over 255 bytes throws
  // plat::Exception "CtrlCommsClient: argument too long" and sends nothing.
  void disconnClient(const char* a, const char* b);
  void getConfig(const char* a);
  // The entries as parameter lines, in the map's order. A key holding '='
  // throws plat::Exception "Key=value lines: key holds '='" and sends
  // nothing.
  void setConfig(const plat::KeyValueMap& values);

  // The parameters of the last "getConfigReply" read.
  const plat::KeyValueMap& config() const { return config_; }

  // "channelCreds" checks the peer; "getConfigReply" replaces config.
  bool handleMessage(const char* name, rdr::InStream& body, io::MsgIpc& from) override;

private:
  void verify();
  void send(const char* name);

  plat::KeyValueMap config_;
  std::unique_ptr<CtrlCommsClient> ipc_;
  os::Uid uid_;
  bool gotValidCreds_ = false;
};

}  // namespace smisc
