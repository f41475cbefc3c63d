#include "libs/smisc/CtrlCommsClient.h"

#include <cstring>

#include "libs/score/ServerMode.h"
#include "tqcore/base/os/NamedPipe.h"
#include "tqcore/base/plat/AssertionFail.h"
#include "tqcore/base/plat/Exception.h"
#include "tqcore/base/rdr/MemOutStream.h"
#include "tqcore/base/rdr/OutStreamV4.h"

namespace smisc {

const char* const kServiceUser = "ploxaservice";
const char* const kServerApp = "zivuzuderiz";

namespace {

const char* const kChannelCreds = "channelCreds";
const char* const kGetConfigReply = "getConfigReply";

// A short string's one length byte: longer arguments are refused rather
// than cut, which could name another client or setting.
void checkShortString(const char* text) {
  if (text && strlen(text) > 255)
    throw plat::Exception("CtrlCommsClient: argument too long");
}

}  // namespace

plat::String ctrlCommsPath(const char* user, const char* app) {
  return os::getNamedPipePath("CtrlComms", user, app, 0, 0);
}

void readConfigReply(rdr::InStream& body, plat::KeyValueMap& config) {
  config.clear();
  plat::readKeyValueLines(body, config);
}

namespace {

// The dialled connection with the channel's time-out, handed over whole.
// A listener that does not accept fails the dial at once: waiting for room
// in its queue would have no time-out.
os::UnixIo* dial(const char* path) {
  plat::UniqueFd fd = os::dialNamedPipeNoWait(path);
  os::UnixIo* io = new os::UnixIo(path, fd.release());
  io->setTimeout(CtrlCommsClient::TimeoutMs);
  return io;
}

}  // namespace

CtrlCommsClient::CtrlCommsClient(const char* path) : io::MsgIpc(nullptr, "CtrlCommsClient", true) {
  io_ = dial(path);
  accept(io_);
}

os::UnixIo* CtrlCommsClient::connection() {
  // The channel holds no other connection than the one dialled here.
  return isConnected() ? io_ : nullptr;
}

CtrlCommsClientHelper::CtrlCommsClientHelper(const char* path, os::Uid uid) : uid_(uid) {
  ipc_.reset(new CtrlCommsClient(path));
  verify();
}

CtrlCommsClientHelper::CtrlCommsClientHelper()
    : uid_(score::mode == score::ModeService ? os::Uid("0") : os::Uid()) {
  try {
    plat::String path =
        ctrlCommsPath(score::mode == score::ModeService ? kServiceUser : nullptr, nullptr);
    ipc_.reset(new CtrlCommsClient(path.str()));
  } catch (const plat::Exception& e) {
    throw plat::Exception(0, "Contacting Ploxa Server failed: %s", e.str());
  }
  verify();
}

CtrlCommsClientHelper::~CtrlCommsClientHelper() {}

void CtrlCommsClientHelper::verify() {
  // The listener's user is known from the connection itself: a socket of
  // another user is refused before a byte goes to it or is read from it,
  // so that it can neither hold the caller nor learn anything.
  os::namedPipeCredCheck(ipc_->connection(), uid_);
  ipc_->addReader(kChannelCreds, this);
  ipc_->addReader(kGetConfigReply, this);
  send("verifyChannel");
  try {
    ipc_->readUntil(kChannelCreds);
  } catch (const plat::TimedOut&) {
    throw plat::TimedOut("Timed out waiting for response from Ploxa Server");
  }
  PLAT_ASSERT(gotValidCreds_);
}

bool CtrlCommsClientHelper::handleMessage(const char* name, rdr::InStream& body, io::MsgIpc&) {
  if (strcmp(name, kChannelCreds) == 0) {
    os::namedPipeCredCheck(ipc_->connection(), uid_);
    gotValidCreds_ = true;
  } else if (strcmp(name, kGetConfigReply) == 0) {
    readConfigReply(body, config_);
  }
  return true;
}

void CtrlCommsClientHelper::send(const char* name) {
  ipc_->writeMsg(name).endMsg(true);
  ipc_->flush();
}

void CtrlCommsClientHelper::showStatus() { send("showStatus"); }
void CtrlCommsClientHelper::showStatusDialog() { send("showStatusDialog"); }
void CtrlCommsClientHelper::reload() { send("reload"); }
void CtrlCommsClientHelper::stop() { send("stop"); }

void CtrlCommsClientHelper::disconnClient(const char* a, const char* b) {
  checkShortString(a);
  checkShortString(b);
  rdr::OutStreamV4& out = ipc_->writeMsg("disconnClient");
  out.writeShortString(a);
  out.writeShortString(b);
  out.endMsg(true);
  ipc_->flush();
}

void CtrlCommsClientHelper::getConfig(const char* a) {
  checkShortString(a);
  rdr::OutStreamV4& out = ipc_->writeMsg("getConfig");
  out.writeShortString(a);
  out.endMsg(true);
  ipc_->flush();
}

void CtrlCommsClientHelper::setConfig(const plat::KeyValueMap& values) {
  // Made whole first: a key that cannot be written leaves no half message.
  rdr::MemOutStream lines;
  plat::writeKeyValueLines(lines, values);
  rdr::OutStreamV4& out = ipc_->writeMsg("setConfig");
  out.writeBytes(lines.data(), lines.length());
  out.endMsg(true);
  ipc_->flush();
}

}  // namespace smisc
