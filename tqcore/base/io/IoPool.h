// io::IoPool: finished connections kept open for re-use, per endpoint name,
// and requests to one endpoint serialised: a request for an endpoint whose
// connection is in use waits a short time for it to come back before a new
// one is opened. Callers ask for an io::IoPool::PoolConnector and use it as
// any connector; afterwards they give the connection back (storeIo) or say
// it is gone (discardIo). New connections come from the owner's
// io::IoPool::Factory. The HTTP client owns one.
//
// The pool, its connectors and its connections belong to one event-loop
// thread. Decisions are logged at level 100 on the source "IoPool".
#pragma once

#include <cstdint>
#include <list>
#include <memory>
#include <string>
#include <vector>

#include "tqcore/base/io/Io.h"
#include "tqcore/base/plat/Timer.h"

namespace io {

class IoPool : public IoHandler, public plat::Timer::Callback {
public:
  // Makes the connectors of new connections.
  class Factory {
  public:
    virtual ~Factory() {}
    // A new connector (owned by the caller) to endpointName; may throw
    // plat::Exception.
    virtual IoConnector* makeConnector(const char* endpointName) = 0;
  };

  // A request for one connection to one endpoint: re-uses an idle
  // connection, waits (up to 2 x waitMs) for one in use, or makes a new
  // one. Owned by the caller; destroying it abandons the request.
  class PoolConnector : public IoConnectorBase, public IoConnected {
  public:
    ~PoolConnector() override;

    void startConnect() override;
    // Stops waiting and abandons a connection being made.
    void cancel() override;
    bool handleTimeout(plat::Timer* timer) override;
    void ioConnected(IoConnector& connector, Io* io) override;
    void ioConnectFailed(IoConnector& connector, const plat::Exception& error) override;

    const char* endpointName() const { return endpoint_.c_str(); }

  private:
    friend class IoPool;
    PoolConnector(IoPool* pool, const char* endpointName, int waitMs);

    IoPool* pool_;
    std::string endpoint_;
    int waitMs_;
    plat::Timer waitTimer_;
    std::unique_ptr<IoConnector> real_;
    int64_t connectTime_ = -1;
  };

  // factory is not owned.
  IoPool(Factory* factory, int maxIdlePerEndpoint, int maxIdleMs);
  // Logs the idle connections left and shuts them down. A connection still
  // in use or a request still waiting is a fatal assertion
  // "activeConns.empty() && waitingConns.empty()".
  ~IoPool() override;
  IoPool(const IoPool&) = delete;
  IoPool& operator=(const IoPool&) = delete;

  // A new request for endpointName bound to this pool (owned by the caller).
  PoolConnector* makeConnector(const char* endpointName, int waitMs);
  // Gives a connection back after use: kept idle, handed to a request
  // waiting for that endpoint, or shut down when it is not clean or the
  // endpoint has maxIdlePerEndpoint idle connections already.
  void storeIo(const char* endpointName, Io* io);
  // The connection is gone or unusable: the pool forgets it (the caller
  // still disposes of it).
  void discardIo(Io* io, const char* reason);
  // When a PoolConnector asked for a new connection (monotonic ticks); -1
  // for other connectors, null, or one that re-used a connection.
  int64_t getConnectTime(IoConnector* connector) const;

  // Events of idle connections: data or an error drops the connection.
  void ioReadable(Io& io) override;
  void ioWritable(Io& io) override;
  void ioShutdown(Io& io) override;
  // The idle and the wait timer; the pool re-arms them itself.
  bool handleTimeout(plat::Timer* timer) override;

  // Counts, for tests and diagnostics.
  int idleCount(const char* endpointName = nullptr) const;
  int activeCount() const { return int(activeConns_.size()); }
  int waitingCount() const { return int(waitingConns_.size()); }

private:
  struct IdleRecord {
    std::string endpoint;
    Io* io;
    int64_t stored;
  };
  struct ActiveRecord {
    std::string endpoint;
    Io* io;
    IoConnector* connector;
    int64_t deadline;
  };
  typedef std::list<IdleRecord>::iterator IdleIter;
  typedef std::list<ActiveRecord>::iterator ActiveIter;
  typedef std::vector<PoolConnector*>::iterator WaitIter;

  void startConnect(PoolConnector* pc);
  void makeNew(PoolConnector* pc);
  void connectorDone(PoolConnector* pc, Io* io);

  IdleIter getIdle(Io* io);
  IdleIter getIdle(const std::string& endpoint);
  ActiveIter getActive(Io* io, IoConnector* connector);
  bool hasActive(const std::string& endpoint) const;
  WaitIter getWaiting(PoolConnector* pc);
  WaitIter getWaiting(const std::string& endpoint);

  void addActive(const std::string& endpoint, Io* io, IoConnector* connector, int64_t deadline);
  void removeActive(ActiveIter it, bool serveWaiting = true);
  void removeIdle(IdleIter it, bool shutdown);
  void leaveWaiting(PoolConnector* pc);
  void serveWaiting();
  void rearmIdleTimer();
  void rearmWaitTimer();

  Factory* factory_;
  int maxIdlePerEndpoint_;
  int maxIdleMs_;
  plat::Timer idleTimer_;
  std::list<IdleRecord> idleConns_;
  plat::Timer waitTimer_;
  std::list<ActiveRecord> activeConns_;
  std::vector<PoolConnector*> waitingConns_;
};

}  // namespace io
