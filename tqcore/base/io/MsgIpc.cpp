/*
 * Carries named messages over one connection. Ipc holds the Io and its streams, writing to a null
 * output stream while unconnected. It turns readable and shutdown events into callback calls and
 * closes on any plat::Exception that is not a block. MsgIpc, as that callback, reads through a
 * state machine of start, name, dispatch and skip body. step drives it, either from ipcReadable as
 * data arrives or from readMessage in synchronous mode, and each body goes to the reader
 * registered for its name. A shared alive flag stops every loop from touching an object deleted
 * during a call.
 */
#include "tqcore/base/io/MsgIpc.h"

#include <cstring>

#include "tqcore/base/plat/AssertionFail.h"
#include "tqcore/base/plat/Exception.h"
#include "tqcore/base/plat/LogSrc.h"
#include "tqcore/base/rdr/Exceptions.h"

namespace io {

namespace {

plat::LogSrc& logSrc() {
  static plat::LogSrc src("Ipc");
  return src;
}
// Creates the "Ipc" source during static initialisation rather than only when it is first logged
// to.
plat::LogSrc& registeredSrc = logSrc();

}  // namespace

// ---- Ipc ----

Ipc::Ipc(const char* name, Callback* callback, bool sync)
    : name_(name), callback_(callback), out_(&null_), sync_(sync) {}

Ipc::~Ipc() {
  close();
}

void Ipc::accept(Io* conn) {
  Io* io = io_;
  PLAT_ASSERT(!io);
  io_ = conn;
  in_ = conn->getInStream();
  out_ = conn->getOutStream();
  // Asynchronous reads can run out of data in the middle of a message and are retried from the
  // checkpoint set in step, so only then must the input rewind.
  in_->setRewindable(!sync_);
  if (!sync_)
    conn->setHandler(this, true);
}

void Ipc::setSync(bool sync) {
  sync_ = sync;
  if (!io_)
    return;
  in_->setRewindable(!sync);
  io_->setHandler(sync ? nullptr : this, true);
}

Io* Ipc::detach() {
  Io* conn = io_;
  io_ = nullptr;
  in_ = nullptr;
  // Writes made after detaching go to the null stream, so writers need not check isConnected.
  out_ = &null_;
  return conn;
}

void Ipc::close() {
  if (!io_)
    return;
  // The shutdown forgets the handler; nothing is flushed or told.
  detach()->shutdown(false, false);
}

Io* Ipc::takeIo() {
  if (!io_)
    return nullptr;
  Io* conn = detach();
  conn->setHandler(nullptr);
  return conn;
}

void Ipc::ioReadable(Io&) {
  try {
    callback_->ipcReadable(*this);
  } catch (rdr::BlockException&) {
    // More data will come.
  } catch (plat::Exception& e) {
    // Closes before calling ipcClosed, so the callback already sees the channel unconnected.
    logSrc().debug("%s: %s", name_.str(), e.str());
    close();
    callback_->ipcClosed(*this);
  }
}

void Ipc::ioWritable(Io&) {}

void Ipc::ioShutdown(Io&) {
  // The connection completes its own shutdown after this call.
  detach();
  callback_->ipcClosed(*this);
}

// ---- MsgIpc ----

MsgIpc::Reader::~Reader() {
  // Keeps the channel from holding a pointer to a destroyed reader.
  if (msgIpc)
    msgIpc->removeReader(this);
}

void MsgIpc::Reader::forgetMsgIpc(MsgIpc* m) {
  if (msgIpc == m)
    msgIpc = nullptr;
}

bool MsgIpc::Callback::isMsgAllowed(MsgIpc&, const char*, bool) {
  return true;
}

MsgIpc::MsgIpc(Callback* callback, const char* name, bool sync, bool logDiscards)
    : ipc_(name, this, sync), callback_(callback), state_(&MsgIpc::stateStartMsg),
      logDiscards_(logDiscards), alive_(std::make_shared<bool>(true)) {
  attachStreams();
}

MsgIpc::~MsgIpc() {
  *alive_ = false;
  // Removes every name of one reader before calling its forgetMsgIpc, and repeats until the map is
  // empty.
  while (!readers_.empty()) {
    Reader* reader = readers_.begin()->second;
    for (auto it = readers_.begin(); it != readers_.end();)
      it = it->second == reader ? readers_.erase(it) : std::next(it);
    reader->forgetMsgIpc(this);
  }
  in_.setStream(nullptr);
  out_.setStream(nullptr);
}

// The Ipc's stream pointers change with each connection, so the V4 streams are pointed at them
// again after every accept, close or takeIo.
void MsgIpc::attachStreams() {
  in_.setStream(ipc_.inStream());
  out_.setStream(ipc_.outStream());
}

void MsgIpc::accept(Io* io) {
  ipc_.accept(io);
  attachStreams();
  state_ = &MsgIpc::stateStartMsg;
}

void MsgIpc::addReader(const char* name, Reader* reader) {
  readers_[name] = reader;
  // A reader remembers only the last channel that registered it.
  reader->msgIpc = this;
}

void MsgIpc::eraseEntry(std::map<std::string, Reader*>::iterator it) {
  // The reader whose body is being dispatched has been removed, so the rest of the body is
  // skipped. The name is checked too, so removing another name of the same reader does not stop
  // the dispatch.
  if (dispatchReader_ && it->second == dispatchReader_ && it->first == dispatchName_) {
    dispatchReader_ = nullptr;
    if (state_ == &MsgIpc::stateDispatch)
      state_ = &MsgIpc::stateSkipBody;
  }
  readers_.erase(it);
}

void MsgIpc::removeReader(Reader* reader) {
  for (auto it = readers_.begin(); it != readers_.end();) {
    // Taken before erasing, which invalidates it.
    auto next = std::next(it);
    if (it->second == reader)
      eraseEntry(it);
    it = next;
  }
}

void MsgIpc::removeReader(const char* name) {
  auto it = readers_.find(name);
  if (it != readers_.end())
    eraseEntry(it);
}

rdr::OutStreamV4& MsgIpc::writeMsg(const char* name) {
  // A refused message throws rather than returning, so callers of writeMsg catch plat::Exception.
  if (callback_ && !callback_->isMsgAllowed(*this, name, true)) {
    logSrc().info("%s: Message '%s' not currently allowed", getName(), name);
    throw plat::Exception("MsgIpc::writeMsg: Message not currently allowed");
  }
  if (!ipc_.isConnected() && logDiscards_)
    logSrc().debug("%s: Discarding message '%s'", getName(), name);
  out_.startMsg();
  out_.writeShortString(name);
  return out_;
}

void MsgIpc::flush() {
  ipc_.outStream()->flush();
}

bool MsgIpc::step() {
  StateFn stateFn = state_;
  PLAT_ASSERT(stateFn);
  // Held as a copy so that the flag outlives a delete made inside the state function.
  std::shared_ptr<bool> alive = alive_;
  bool progressed;
  try {
    progressed = (this->*stateFn)();
  } catch (rdr::BlockException&) {
    // Out of data: ipcReadable's loop stops and the step is tried again when more arrives.
    return false;
  }
  if (!*alive)
    return false;
  // A later blocked read goes back no further than the end of this step.
  if (progressed && in_.getStream())
    in_.setCheckpoint();
  return progressed;
}

bool MsgIpc::stateStartMsg() {
  if (!in_.startMsg(false))
    return false;
  state_ = &MsgIpc::stateReadName;
  return true;
}

bool MsgIpc::stateReadName() {
  in_.readShortString(msgName_, true);
  const char* name = msgName_.str();
  // "badMsg" passes the expected-name check so that the peer's own report is raised below instead.
  if (hasExpected_ && strcmp(name, expected_.str()) != 0 && strcmp(name, "badMsg") != 0)
    throw plat::ExceptionFmt("MsgIpc: expected message %s, got %s", expected_.str(), name);
  auto it = readers_.find(name);
  if (it != readers_.end()) {
    dispatchReader_ = it->second;
    dispatchName_ = it->first;
    state_ = &MsgIpc::stateDispatch;
    return true;
  }
  if (strcmp(name, "badMsg") == 0) {
    plat::String bad;
    in_.readShortString(bad, true);
    logSrc().info("%s: Peer reports bad msg name '%s'", getName(), bad.str());
    throw plat::ExceptionFmt("MsgIpc: expected message %s, peer reports bad msg name '%s'",
                             hasExpected_ ? expected_.str() : "<null>", bad.str());
  }
  // An unknown name costs only its body; the connection stays open.
  logSrc().info("%s: Bad msg name '%s'", getName(), name);
  state_ = &MsgIpc::stateSkipBody;
  return true;
}

bool MsgIpc::stateDispatch() {
  const char* name = msgName_.str();
  if (callback_ && !callback_->isMsgAllowed(*this, name, false)) {
    logSrc().info("%s: Message '%s' not currently allowed", getName(), name);
    dispatchReader_ = nullptr;
    state_ = &MsgIpc::stateSkipBody;
    return true;
  }
  std::shared_ptr<bool> alive = alive_;
  // A false from the reader leaves the state at dispatch, so the next step calls the reader again.
  bool done = dispatchReader_->handleMessage(name, in_, *this);
  if (!*alive)
    return false;
  // Removed or closed meanwhile: the state already says what comes next.
  if (state_ != &MsgIpc::stateDispatch)
    return true;
  if (!done)
    return false;
  dispatchReader_ = nullptr;
  state_ = &MsgIpc::stateSkipBody;
  return true;
}

bool MsgIpc::stateSkipBody() {
  // Skips whatever the reader left unread, so the next message starts at its boundary.
  if (in_.inMessage()) {
    in_.skipMsg();
    in_.endMsg();
  }
  state_ = &MsgIpc::stateStartMsg;
  return true;
}

void MsgIpc::ipcReadable(Ipc&) {
  std::shared_ptr<bool> alive = alive_;
  // Steps while they make progress; stops once deleted, unconnected, closed (null state) or
  // blocked.
  while (*alive && in_.getStream() && state_ && step()) {
  }
}

void MsgIpc::ipcClosed(Ipc&) {
  attachStreams();
  // A null state ends the loops in ipcReadable and readMessage.
  state_ = nullptr;
  dispatchReader_ = nullptr;
  if (callback_)
    callback_->closed(*this);
}

void MsgIpc::readMessage(const char* expected) {
  if (state_ != &MsgIpc::stateStartMsg)
    throw plat::Exception("MsgIpc::readMessage: not in state startMsg");
  if (!in_.getStream())
    throw rdr::EndOfStream("End of IO stream");
  expected_.assign(expected);
  hasExpected_ = expected != nullptr;
  std::shared_ptr<bool> alive = alive_;
  try {
    do {
      step();
    } while (*alive && state_ && state_ != &MsgIpc::stateStartMsg);
  } catch (plat::Exception& e) {
    // The object is gone, so it is rethrown without touching any member.
    if (!*alive)
      throw;
    logSrc().info("%s: %s", getName(), e.str());
    // Skips the rest of the failed message so the next readMessage starts at a boundary.
    if (in_.getStream() && in_.inMessage()) {
      try {
        in_.skipMsg();
        in_.endMsg();
      } catch (plat::Exception& skipError) {
        logSrc().error("%s: skip error: %s", getName(), skipError.str());
      }
    }
    state_ = &MsgIpc::stateStartMsg;
    dispatchReader_ = nullptr;
    hasExpected_ = false;
    throw;
  }
  // Touches a member only while the object still exists.
  if (*alive)
    hasExpected_ = false;
}

void MsgIpc::readUntil(const char* name) {
  do {
    // Messages with other names are dispatched or skipped along the way.
    readMessage(nullptr);
  } while (strcmp(msgName_.str(), name) != 0);
}

void MsgIpc::readAll() {
  try {
    for (;;)
      readMessage(nullptr);
  } catch (rdr::EndOfStream&) {
  }
}

void MsgIpc::close(bool notify) {
  // Notifies only when the channel was connected, so a second close stays silent.
  bool wasConnected = ipc_.isConnected();
  ipc_.close();
  attachStreams();
  state_ = nullptr;
  dispatchReader_ = nullptr;
  if (wasConnected && notify && callback_)
    callback_->closed(*this);
}

Io* MsgIpc::takeIo() {
  // A partly read message is finished first, so the Io is handed on at a message boundary.
  if (in_.getStream() && in_.inMessage()) {
    try {
      in_.skipMsg();
      in_.endMsg();
    } catch (plat::Exception& e) {
      logSrc().error("%s: skip error: %s", getName(), e.str());
    }
  }
  Io* io = ipc_.takeIo();
  attachStreams();
  state_ = nullptr;
  dispatchReader_ = nullptr;
  return io;
}

}  // namespace io
