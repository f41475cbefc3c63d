// The resolver that asks a worker over named messages: io::IpResolverIpc
// queues requests and matches the answers ("IpResolve" out,
// "IpResolveResult" back, strictly in order); io::IpResolverViaThread runs
// the worker on a thread of its own, named "IpResolveThread", over a
// private socket pair; io::IpResolveServer answers on the worker's side.
// Logs on "IpResolverIpc".
#pragma once

#include <deque>
#include <memory>
#include <vector>

#include "tqcore/base/io/IpResolver.h"
#include "tqcore/base/io/MsgIpc.h"
#include "tqcore/base/plat/Thread.h"
#include "tqcore/base/plat/Timer.h"

namespace io {

class FdIo;

class IpResolverIpc : public IpResolver,
                      public MsgIpc::Reader,
                      public MsgIpc::Callback,
                      public plat::Timer::Callback {
public:
  IpResolverIpc();
  // Tells every queued requester resolverGone and closes the channel.
  ~IpResolverIpc() override;

  // A numeric host of a matching family is answered on the next loop pass
  // without the worker; a host longer than 255 bytes fails on the next
  // pass; everything else is sent to the worker, started when needed.
  void resolve(IpResolver::Callback* callback, const char* host, int port, int family) override;
  void cancel(IpResolver::Callback* callback) override;
  int pendingCount() override { return int(pending_.size()); }

  // "IpResolveResult": completes the oldest pending request.
  bool handleMessage(const char* name, rdr::InStream& body, MsgIpc& from) override;
  // The worker's connection ended: every pending request fails with
  // IpResolveException "Comms failure to IpResolveServer".
  void closed(MsgIpc& msgIpc) override;
  bool handleTimeout(plat::Timer* timer) override;

protected:
  // Starts the worker and attaches this side's connection to msgIpc_;
  // throws plat::Exception when it cannot.
  virtual void launchServer() = 0;
  // Ends every queued request (resolverGone) and closes the channel; a
  // subclass destructor calls it before it releases the worker.
  void shutdownResolver();

  MsgIpc msgIpc_;

private:
  struct Immediate {
    IpResolver::Callback* callback;
    std::vector<IpInfo> addresses;
    std::unique_ptr<plat::Exception> error;
  };

  std::deque<Immediate> immediate_;
  std::deque<IpResolver::Callback*> pending_;
  plat::Timer failTimer_;
  plat::Timer immediateTimer_;
};

class IpResolverViaThread : public IpResolverIpc, public plat::ThreadRunner {
public:
  IpResolverViaThread() {}
  // Closes this side of the pair, which ends the worker, and joins it.
  ~IpResolverViaThread() override;

  // The worker: its own run-loop manager and message channel, serving
  // requests until the connection closes.
  void run(plat::Thread* thread) override;

protected:
  void launchServer() override;

private:
  void stopWorker();

  std::unique_ptr<plat::Thread> thread_;
  FdIo* workerEnd_ = nullptr;  // owned until the worker takes it
  int localFd_ = -1;           // this side's descriptor while msgIpc_ holds it
};

// Answers "IpResolve" with "IpResolveResult" on the worker's channel.
class IpResolveServer : public MsgIpc::Reader {
public:
  explicit IpResolveServer(MsgIpc* msgIpc);
  ~IpResolveServer() override;
  bool handleMessage(const char* name, rdr::InStream& body, MsgIpc& from) override;

private:
  MsgIpc* msgIpc_;
};

}  // namespace io
