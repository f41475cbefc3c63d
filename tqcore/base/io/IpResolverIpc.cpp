/*
 * Implements the resolver that answers over a message channel. The requester side keeps two
 * queues: requests answered locally on a zero-delay timer (numeric hosts, overlong names), and
 * requests sent to the worker, whose answers come back in the order sent and always complete the
 * front entry. IpResolverViaThread makes a socket pair, hands one end to a thread running its own
 * run loop with an IpResolveServer, and stops the thread by shutting down its own end and joining.
 * Cancelling only blanks a callback, so the answer sequence stays aligned. If the worker fails to
 * start, a zero-delay timer fails everything pending.
 */
#include "tqcore/base/io/IpResolverIpc.h"

#include <sys/socket.h>

#include <cstring>

#include "CoreFoundation/CFRunLoop.h"
#include "tqcore/base/io/FdIo.h"
#include "tqcore/base/io/IoRunLoopManager.h"
#include "tqcore/base/io/SocketUtil.h"
#include "tqcore/base/plat/AssertionFail.h"
#include "tqcore/base/plat/LogSrc.h"
#include "tqcore/base/plat/MBuf.h"
#include "tqcore/base/rdr/InStream.h"
#include "tqcore/base/rdr/OutStreamV4.h"

namespace io {

namespace {

plat::LogSrc& logSrc() {
  static plat::LogSrc src("IpResolverIpc");
  return src;
}
plat::LogSrc& registeredSrc = logSrc();

// Message names for a request and its answer; each side registers its reader under one of them.
const char* const ResolveMsg = "IpResolve";
const char* const ResultMsg = "IpResolveResult";
const int ChannelTimeoutMs = 5000;

// The first byte of every answer. LookupFailure carries a resolver code, while OtherFailure
// carries only text.
enum Status { Success = 0, OtherFailure = 1, LookupFailure = 2 };

// Empties queue from the front, telling the requester of each entry (unless
// cancelled) that resolver is gone. Each entry leaves the queue before its
// requester hears of it; whatever a requester queues meanwhile is told too.
template <typename Queue, typename RequesterOf>
void tellEachGone(IpResolver* resolver, Queue& queue, RequesterOf requesterOf) {
  // The queue is rechecked on each pass, so entries added by a callback are told too.
  while (!queue.empty()) {
    IpResolver::Callback* cb = requesterOf(queue.front());
    // The entry leaves the queue before its callback runs, so the callback never finds itself
    // still queued.
    queue.pop_front();
    if (cb)
      cb->resolverGone(resolver);
  }
}

}  // namespace

// Requester side ---------------------------------------------------------------

IpResolverIpc::IpResolverIpc()
    : msgIpc_(this, "IpResolverIpc"), failTimer_(this), immediateTimer_(this) {
  // Answers from the worker reach handleMessage.
  msgIpc_.addReader(ResultMsg, this);
}

IpResolverIpc::~IpResolverIpc() {
  shutdownResolver();
}

void IpResolverIpc::shutdownResolver() {
  // Requesters are told before the timers stop, so nothing still queued is delivered by a later
  // timer pass.
  tellEachGone(this, pending_, [](IpResolver::Callback* cb) { return cb; });
  tellEachGone(this, immediate_, [](const Immediate& entry) { return entry.callback; });
  failTimer_.cancel();
  immediateTimer_.cancel();
  msgIpc_.removeReader(this);
  msgIpc = nullptr;
  msgIpc_.close(false);
}

void IpResolverIpc::resolve(IpResolver::Callback* callback, const char* host, int port, int family) {
  // Failed through the immediate queue, so the callback always runs on a later pass and never
  // inside resolve.
  if (strlen(host) > 255) {
    immediate_.push_back(
        Immediate{callback, {}, std::unique_ptr<plat::Exception>(
                                    new GetAddrInfoException("getaddrinfo", EAI_NONAME))});
    immediateTimer_.start(0);
    return;
  }
  try {
    // Throws for anything that is not a numeric address. A numeric host of another family goes on
    // to the worker, which reports the mismatch as a lookup failure.
    IpInfo numeric = IpInfo::fromNumericHost(host, port);
    if (family == 0 || family == numeric.family()) {
      immediate_.push_back(Immediate{callback, {numeric}, nullptr});
      immediateTimer_.start(0);
      return;
    }
  } catch (plat::Exception&) {
    // Not a numeric address: the worker looks it up.
  }

  // Queued before sending, so its place matches the order of the answers.
  pending_.push_back(callback);
  // A launch failure is already scheduled; this request fails with the rest when that timer fires.
  if (failTimer_.isStarted())
    return;
  if (!msgIpc_.isConnected()) {
    try {
      // The worker starts on the first request that needs it, or again after the connection ended.
      launchServer();
    } catch (plat::Exception& e) {
      logSrc().error("Failed to launch IpResolveServer: %s", e.str());
      // The timer runs closed on the next pass, so the queued requests fail outside resolve.
      failTimer_.start(0);
      return;
    }
  }
  try {
    // Layout: host as a short string, then port and family as 32-bit values, read back in that
    // order by the server.
    rdr::OutStreamV4& out = msgIpc_.writeMsg(ResolveMsg);
    out.writeShortString(host);
    out.writeU32(uint32_t(port));
    out.writeU32(uint32_t(family));
    out.endMsg(true);
  } catch (plat::Exception& e) {
    logSrc().error("%s", e.str());
  }
}

void IpResolverIpc::cancel(IpResolver::Callback* callback) {
  // Entries are blanked, not removed, so the next answer still pairs with the right request.
  for (IpResolver::Callback*& cb : pending_)
    if (cb == callback)
      cb = nullptr;
  for (Immediate& i : immediate_)
    if (i.callback == callback)
      i.callback = nullptr;
}

bool IpResolverIpc::handleTimeout(plat::Timer* timer) {
  if (timer == &failTimer_) {
    closed(msgIpc_);
  } else if (timer == &immediateTimer_) {
    // Entries queued by the callbacks wait for the next pass.
    size_t n = immediate_.size();
    for (size_t i = 0; i < n && !immediate_.empty(); ++i) {
      // Moved out and popped before the call, so a callback may resolve or cancel without touching
      // this entry.
      Immediate entry = std::move(immediate_.front());
      immediate_.pop_front();
      if (!entry.callback)
        continue;
      if (entry.error)
        entry.callback->failed(this, *entry.error);
      else
        entry.callback->resolved(this, entry.addresses);
    }
  }
  return false;
}

void IpResolverIpc::closed(MsgIpc&) {
  IpResolveException error("Comms failure to IpResolveServer");
  logSrc().debug("%s", error.displayText().str());
  // Pops before each call, as elsewhere, so callbacks may queue new requests without seeing old
  // ones.
  while (!pending_.empty()) {
    IpResolver::Callback* cb = pending_.front();
    pending_.pop_front();
    if (cb)
      cb->failed(this, error);
  }
}

bool IpResolverIpc::handleMessage(const char*, rdr::InStream& body, MsgIpc&) {
  // Read the whole answer first: a read that runs out of data repeats the
  // call with the whole body.
  int status = body.readU8();
  // Layout: status byte; on success a 16-bit count, then per address a 16-bit length and raw
  // socket-address bytes; on failure a 32-bit code only for LookupFailure, then the text.
  std::vector<IpInfo> addresses;
  int code = 0;
  plat::String text;
  if (status == Success) {
    int count = body.readU16();
    for (int i = 0; i < count; ++i) {
      int len = body.readU16();
      plat::MBuf<unsigned char> raw;
      raw.resize(len);
      // readBytes may return a pointer into the stream instead of filling raw, so the bytes are
      // copied in that case.
      const uint8_t* bytes = body.readBytes(raw.data(), len);
      if (bytes != raw.data())
        memcpy(raw.data(), bytes, size_t(len));
      const sockaddr* sa = reinterpret_cast<const sockaddr*>(raw.data());
      // IpInfo asserts on other families, so length and family are checked first and a mismatch
      // throws instead.
      bool valid = (len == int(sizeof(sockaddr_in)) && sa->sa_family == AF_INET) ||
                   (len == int(sizeof(sockaddr_in6)) && sa->sa_family == AF_INET6);
      if (!valid)
        throw plat::Exception("IpResolveResult: bad address");
      addresses.emplace_back(sa, socklen_t(len));
    }
  } else {
    if (status == LookupFailure)
      code = int(body.readU32());
    body.readShortString(text, true);
  }
  // An answer with nothing pending is rejected after it has been fully read.
  if (pending_.empty())
    throw plat::Exception("IpResolveResult: no request pending");

  // Answers come back in request order, so the front entry is the one answered, even when it was
  // cancelled.
  IpResolver::Callback* cb = pending_.front();
  pending_.pop_front();
  if (status == Success) {
    for (const IpInfo& a : addresses)
      logSrc().debug("Resolved %s", a.endpointText());
    if (cb)
      cb->resolved(this, addresses);
  } else {
    logSrc().debug("%s", text.str());
    if (!cb)
      return true;
    if (status == LookupFailure)
      cb->failed(this, GetAddrInfoException::fromMessage(code, text.str()));
    else
      cb->failed(this, IpResolveException(text.str()));
  }
  return true;
}

// The worker thread ---------------------------------------------------------------

IpResolverViaThread::~IpResolverViaThread() {
  // The worker is joined while the channel is still in place; shutdownResolver then tells the
  // queues and closes it.
  stopWorker();
  shutdownResolver();
}

void IpResolverViaThread::launchServer() {
  // Any earlier worker is ended and joined before a new pair is made.
  stopWorker();
  thread_.reset(new plat::Thread("IpResolveThread", this));
  int fds[2];
  os::makeSocketPair(fds);
  FdIo* local = new FdIo(fds[0]);
  // Set before start, since run takes it from this field.
  workerEnd_ = new FdIo(fds[1]);
  try {
    thread_->start();
  } catch (...) {
    delete local;
    delete workerEnd_;
    workerEnd_ = nullptr;
    thread_.reset();
    throw;
  }
  local->setTimeout(ChannelTimeoutMs);
  // Kept so that stopWorker can shut the descriptor down directly.
  localFd_ = fds[0];
  msgIpc_.accept(local);
}

// Ends the worker (which stops when this side's end closes) and joins it.
void IpResolverViaThread::stopWorker() {
  if (!thread_)
    return;
  // The descriptor may close only on a later loop pass: end the
  // conversation now so that the worker sees its end at once.
  if (msgIpc_.isConnected() && localFd_ >= 0)
    ::shutdown(localFd_, SHUT_RDWR);
  msgIpc_.close(false);
  localFd_ = -1;
  // Joined before workerEnd_ is deleted; it is still set only if the worker never took it.
  thread_->join();
  thread_.reset();
  delete workerEnd_;
  workerEnd_ = nullptr;
}

void IpResolverViaThread::run(plat::Thread*) {
  // The worker needs a run-loop manager of its own to drive its channel.
  IoRunLoopManager manager;
  {
    MsgIpc msgIpc(nullptr, "IpResolveThread");
    FdIo* end = workerEnd_;
    // Taken over and cleared, so stopWorker does not delete an end the worker now owns.
    workerEnd_ = nullptr;
    end->setTimeout(ChannelTimeoutMs);
    msgIpc.accept(end);
    IpResolveServer server(&msgIpc);
    // Each call returns after one source is handled, so the connection state is checked after
    // every message.
    while (msgIpc.isConnected())
      CFRunLoopRunInMode(kCFRunLoopDefaultMode, 1e9, true);
  }
}

// The worker's reader ---------------------------------------------------------------

IpResolveServer::IpResolveServer(MsgIpc* msgIpc) : msgIpc_(msgIpc) {
  msgIpc_->addReader(ResolveMsg, this);
}

IpResolveServer::~IpResolveServer() {
  if (msgIpc)
    msgIpc->removeReader(this);
  msgIpc = nullptr;
}

// Reads the request in the order resolve wrote it.
bool IpResolveServer::handleMessage(const char*, rdr::InStream& body, MsgIpc& from) {
  plat::String host;
  body.readShortString(host, true);
  int port = int(body.readU32());
  int family = int(body.readU32());

  std::vector<IpInfo> addrs;
  int status = Success;
  int code = 0;
  plat::String text;
  try {
    IpResolver::ipResolve(addrs, host.str(), port, family);
  } catch (GetAddrInfoException& e) {
    status = LookupFailure;
    code = e.code();
    text.assign(e.str());
  } catch (plat::Exception& e) {
    status = OtherFailure;
    text.assign(e.str());
  }

  rdr::OutStreamV4& out = from.writeMsg(ResultMsg);
  out.writeU8(uint8_t(status));
  if (status == Success) {
    // Count and lengths are written as 16-bit values, so larger ones must not occur.
    PLAT_ASSERT(addrs.size() < 65536);
    out.writeU16(uint16_t(addrs.size()));
    for (const IpInfo& a : addrs) {
      int len = int(a.sockLen());
      PLAT_ASSERT(len >= 0 && len < 65536);
      out.writeU16(uint16_t(len));
      out.writeBytes(a.sockAddr(), len);
    }
  } else {
    if (status == LookupFailure)
      out.writeU32(uint32_t(code));
    out.writeShortString(text.str());
  }
  out.endMsg(true);
  return true;
}

}  // namespace io
