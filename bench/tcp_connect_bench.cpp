// Connections per second to a 127.0.0.1 listener: io::TcpConnector given
// "127.0.0.1" (answered without the resolver thread) and "localhost"
// (through it), against a plain non-blocking connect loop; and the time to
// get a pooled connection back from io::IoPool.
#include <benchmark/benchmark.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "testsupport/Loopback.h"
#include "tqcore/base/io/FdSelectManager.h"
#include "tqcore/base/io/IoPool.h"
#include "tqcore/base/io/TcpConnector.h"

namespace {

struct Listener {
  Listener() {
    fd = testsupport::listenOnLoopback(128, &port);
    if (fd < 0) {
      perror("listen");
      abort();
    }
  }
  ~Listener() { close(fd); }
  // Takes the connection the client just made.
  void acceptOne() {
    int c = accept(fd, nullptr, nullptr);
    if (c < 0) abort();
    close(c);
  }
  int fd;
  int port = 0;
};

struct Result : io::IoConnected {
  void ioConnected(io::IoConnector&, io::Io* io_) override { io = io_; }
  void ioConnectFailed(io::IoConnector&, const plat::Exception& e) override {
    fprintf(stderr, "%s\n", e.str());
    abort();
  }
  io::Io* io = nullptr;
};

void BM_PlainNonBlockingConnect(benchmark::State& state) {
  Listener listener;
  for (auto _ : state) {
    int fd = testsupport::startConnectToLoopback(listener.port);
    if (fd < 0) abort();
    // Writable once the connect is done, at once when it already is.
    pollfd p = {fd, POLLOUT, 0};
    poll(&p, 1, -1);
    int err = 0;
    socklen_t len = sizeof err;
    getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len);
    if (err) abort();
    listener.acceptOne();
    close(fd);
  }
}
BENCHMARK(BM_PlainNonBlockingConnect);

void tcpConnector(benchmark::State& state, const char* host) {
  Listener listener;
  io::FdSelectManager manager;
  for (auto _ : state) {
    Result r;
    io::TcpConnector connector(host, listener.port);
    connector.start(&r);
    while (!r.io) manager.processEvents(100);
    listener.acceptOne();
    r.io->shutdown(false, false);
  }
}

void BM_TcpConnectorNumeric(benchmark::State& state) {
  tcpConnector(state, "127.0.0.1");
}
BENCHMARK(BM_TcpConnectorNumeric);

void BM_TcpConnectorLocalhost(benchmark::State& state) {
  tcpConnector(state, "localhost");
}
BENCHMARK(BM_TcpConnectorLocalhost);

struct Factory : io::IoPool::Factory {
  io::IoConnector* makeConnector(const char*) override { return new io::TcpConnector("127.0.0.1", port); }
  int port = 0;
};

void BM_PooledConnectionBack(benchmark::State& state) {
  Listener listener;
  io::FdSelectManager manager;
  Factory factory;
  factory.port = listener.port;
  // The one connection stays in the listener's backlog for the whole run.
  io::IoPool pool(&factory, 2, 60000);
  for (auto _ : state) {
    Result r;
    io::IoPool::PoolConnector* pc = pool.makeConnector("127.0.0.1", 2000);
    pc->start(&r);
    while (!r.io) manager.processEvents(100);
    pool.storeIo("127.0.0.1", r.io);
    delete pc;
  }
}
BENCHMARK(BM_PooledConnectionBack);

}  // namespace
