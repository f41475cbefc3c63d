// Named messages between two processes over a socket pair: round trips of a
// small message and throughput of 64 KiB messages, each beside a plain
// write/read of the same bytes over the same kind of socket pair. The
// message layer should cost less than twice the plain exchange.
#include <benchmark/benchmark.h>

#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <vector>

#include "tqcore/base/io/FdIo.h"
#include "tqcore/base/io/MsgIpc.h"
#include "tqcore/base/io/SocketUtil.h"

namespace {

const int kSmall = 16;
const int kLarge = 65536;
// What one small message puts on the wire: 2 header bytes, the name "ping"
// as a short string (5 bytes) and the body.
const int kSmallWire = kSmall + 7;

// The other process: answers "ping" with "pong" (same body) and "data"
// with an empty "ack", until the channel closes.
struct Echo : io::MsgIpc::Reader {
  bool handleMessage(const char* name, rdr::InStream& body, io::MsgIpc& from) override {
    if (strcmp(name, "ping") == 0) {
      uint8_t buf[kSmall];
      const uint8_t* p = body.readBytes(buf, kSmall);
      rdr::OutStreamV4& out = from.writeMsg("pong");
      out.writeBytes(p, kSmall);
      out.endMsg(true);
    } else {
      body.skip(kLarge);
      from.writeMsg("ack").endMsg(true);
    }
    return true;
  }
};

[[noreturn]] void runEchoChild(int fd) {
  io::MsgIpc channel(nullptr, "BenchEcho", true, false);
  Echo echo;
  channel.addReader("ping", &echo);
  channel.addReader("data", &echo);
  channel.accept(new io::FdIo(fd, true, false, -1, -1, false));
  try {
    channel.readAll();
  } catch (...) {
  }
  _exit(0);
}

// The plain peer: echoes kSmall-byte blocks, and answers each kLarge-byte
// block with one byte.
[[noreturn]] void runPlainChild(int fd, bool large) {
  std::vector<uint8_t> buf(kLarge);
  size_t want = large ? kLarge : kSmallWire;
  for (;;) {
    size_t have = 0;
    while (have < want) {
      ssize_t n = read(fd, buf.data() + have, want - have);
      if (n <= 0) _exit(0);
      have += size_t(n);
    }
    if (write(fd, buf.data(), large ? 1 : kSmallWire) <= 0) _exit(0);
  }
}

struct Child {
  explicit Child(void (*body)(int, bool), bool large) {
    int fds[2];
    os::makeSocketPair(fds);
    pid = fork();
    if (pid == 0) {
      close(fds[0]);
      body(fds[1], large);
    }
    close(fds[1]);
    fd = fds[0];
  }
  ~Child() {
    if (fd >= 0) close(fd);
    waitpid(pid, nullptr, 0);
  }
  pid_t pid;
  int fd;
};

void echoBody(int fd, bool) { runEchoChild(fd); }

void readFully(int fd, uint8_t* buf, size_t n) {
  size_t have = 0;
  while (have < n) {
    ssize_t r = read(fd, buf + have, n - have);
    if (r <= 0) abort();
    have += size_t(r);
  }
}

void BM_MsgIpcRoundTrip(benchmark::State& state) {
  Child child(echoBody, false);
  io::MsgIpc channel(nullptr, "Bench", true, false);
  struct Pong : io::MsgIpc::Reader {
    bool handleMessage(const char*, rdr::InStream& body, io::MsgIpc&) override {
      body.skip(kSmall);
      return true;
    }
  } pong;
  channel.addReader("pong", &pong);
  channel.accept(new io::FdIo(child.fd, true, false, -1, -1, false));
  child.fd = -1;  // the channel owns it now
  uint8_t body[kSmall] = {1, 2, 3};
  for (auto _ : state) {
    rdr::OutStreamV4& out = channel.writeMsg("ping");
    out.writeBytes(body, kSmall);
    out.endMsg(true);
    channel.readMessage("pong");
  }
  state.counters["round trips/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_MsgIpcRoundTrip)->UseRealTime();

void BM_PlainRoundTrip(benchmark::State& state) {
  Child child(runPlainChild, false);
  uint8_t buf[kSmallWire] = {};
  for (auto _ : state) {
    if (write(child.fd, buf, kSmallWire) != kSmallWire) abort();
    readFully(child.fd, buf, kSmallWire);
  }
  state.counters["round trips/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_PlainRoundTrip)->UseRealTime();

void BM_MsgIpc64KiB(benchmark::State& state) {
  Child child(echoBody, true);
  io::MsgIpc channel(nullptr, "Bench", true, false);
  struct Ack : io::MsgIpc::Reader {
    bool handleMessage(const char*, rdr::InStream&, io::MsgIpc&) override { return true; }
  } ack;
  channel.addReader("ack", &ack);
  channel.accept(new io::FdIo(child.fd, true, false, -1, -1, false));
  child.fd = -1;
  std::vector<uint8_t> body(kLarge, 0x5a);
  for (auto _ : state) {
    rdr::OutStreamV4& out = channel.writeMsg("data");
    out.writeBytes(body.data(), kLarge);
    out.endMsg(true);
    channel.readMessage("ack");
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * kLarge);
}
BENCHMARK(BM_MsgIpc64KiB)->UseRealTime();

void BM_Plain64KiB(benchmark::State& state) {
  Child child(runPlainChild, true);
  std::vector<uint8_t> body(kLarge, 0x5a);
  uint8_t ack;
  for (auto _ : state) {
    size_t sent = 0;
    while (sent < size_t(kLarge)) {
      ssize_t n = write(child.fd, body.data() + sent, kLarge - sent);
      if (n <= 0) abort();
      sent += size_t(n);
    }
    readFully(child.fd, &ack, 1);
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * kLarge);
}
BENCHMARK(BM_Plain64KiB)->UseRealTime();

}  // namespace
