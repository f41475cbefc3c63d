// The event loop's cost: a one-byte ping-pong between two threads, each
// with its own io::IoRunLoopManager, against two plain poll(2) loops; and
// one dispatch with many idle registered descriptors.
#include <benchmark/benchmark.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <future>
#include <memory>
#include <thread>
#include <vector>

#include "CoreFoundation/CFRunLoop.h"
#include "tqcore/base/io/IoRunLoopManager.h"

namespace {

struct SocketPair {
  SocketPair() {
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds) != 0) {
      perror("socketpair");
      abort();
    }
  }
  ~SocketPair() {
    close(fds[0]);
    close(fds[1]);
  }
  int fds[2];
};

void sendByte(int fd) {
  char c = 'x';
  if (write(fd, &c, 1) != 1)
    abort();
}

bool receiveByte(int fd) {
  char c;
  return read(fd, &c, 1) == 1;
}

// Reads one byte when readable and then answers it (echo) or notes it.
struct ByteHandler : io::FdHandler {
  ByteHandler(int fd, bool echo) : io::FdHandler(fd, false), echo(echo) {}
  void fdReadable() override {
    if (!receiveByte(fd)) {
      CFRunLoopStop(CFRunLoopGetCurrent());
      return;
    }
    if (echo)
      sendByte(fd);
    else
      arrived = true;
  }
  bool echo;
  bool arrived = false;
};

// A handler registered with read interest on the current thread's manager.
struct Watch {
  Watch(io::FdManager& mgr, int fd, bool echo) : mgr(mgr), handler(fd, echo) {
    mgr.registerHandler(&handler, true);
    mgr.setInterest(&handler, true, false, false, false, false);
  }
  ~Watch() { mgr.registerHandler(&handler, false); }
  io::FdManager& mgr;
  ByteHandler handler;
};

// Runs the current loop until the handler has its byte.
void awaitByte(ByteHandler& h) {
  while (!h.arrived)
    CFRunLoopRunInMode(kCFRunLoopDefaultMode, 10, true);
  h.arrived = false;
}

void BM_PingPongRunLoop(benchmark::State& state) {
  SocketPair pair;
  std::promise<CFRunLoopRef> echoLoop;
  std::thread echo([&] {
    io::IoRunLoopManager mgr;
    Watch w(mgr, pair.fds[1], true);
    echoLoop.set_value(CFRunLoopGetCurrent());
    CFRunLoopRun();
  });
  CFRunLoopRef echoRef = echoLoop.get_future().get();
  {
    io::IoRunLoopManager mgr;
    Watch w(mgr, pair.fds[0], false);
    for (auto _ : state) {
      sendByte(pair.fds[0]);
      awaitByte(w.handler);
    }
  }
  CFRunLoopStop(echoRef);
  echo.join();
}
BENCHMARK(BM_PingPongRunLoop)->UseRealTime();

void pollOne(int fd) {
  pollfd p = {fd, POLLIN, 0};
  while (poll(&p, 1, -1) != 1) {
  }
}

void BM_PingPongPoll(benchmark::State& state) {
  SocketPair pair;
  std::thread echo([&] {
    for (;;) {
      pollOne(pair.fds[1]);
      if (!receiveByte(pair.fds[1]))
        return;
      sendByte(pair.fds[1]);
    }
  });
  for (auto _ : state) {
    sendByte(pair.fds[0]);
    pollOne(pair.fds[0]);
    receiveByte(pair.fds[0]);
  }
  shutdown(pair.fds[0], SHUT_WR);
  echo.join();
}
BENCHMARK(BM_PingPongPoll)->UseRealTime();

// One readable descriptor among state.range(0) idle registered ones (half
// as many socket pairs, both ends watched), served by the run loop.
void BM_DispatchAmongIdleDescriptors(benchmark::State& state) {
  int idle = int(state.range(0));
  std::vector<std::unique_ptr<SocketPair>> quiet;
  for (int i = 0; i < idle / 2; i++)
    quiet.emplace_back(new SocketPair);
  SocketPair active;
  io::IoRunLoopManager mgr;
  std::vector<std::unique_ptr<Watch>> watches;
  for (auto& p : quiet)
    for (int fd : p->fds)
      watches.emplace_back(new Watch(mgr, fd, false));
  Watch w(mgr, active.fds[0], false);
  for (auto _ : state) {
    sendByte(active.fds[1]);
    awaitByte(w.handler);
  }
  watches.clear();
}
BENCHMARK(BM_DispatchAmongIdleDescriptors)->Arg(0)->Arg(1000);

// The same with a plain poll over the same descriptors.
void BM_PollAmongIdleDescriptors(benchmark::State& state) {
  int idle = int(state.range(0));
  std::vector<std::unique_ptr<SocketPair>> quiet;
  for (int i = 0; i < idle / 2; i++)
    quiet.emplace_back(new SocketPair);
  SocketPair active;
  std::vector<pollfd> fds;
  for (auto& p : quiet)
    for (int fd : p->fds)
      fds.push_back(pollfd{fd, POLLIN, 0});
  fds.push_back(pollfd{active.fds[0], POLLIN, 0});
  for (auto _ : state) {
    sendByte(active.fds[1]);
    if (poll(fds.data(), fds.size(), -1) < 1)
      abort();
    receiveByte(active.fds[0]);
  }
}
BENCHMARK(BM_PollAmongIdleDescriptors)->Arg(0)->Arg(1000);

}  // namespace
