// Throughput of the byte streams: V4-framed messages written and read back
// in memory, and a buffered descriptor stream over a socket pair, each beside
// the plain copy or read/write loop that does the same work.
#include <benchmark/benchmark.h>

#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <vector>

#include "tqcore/base/rdr/FdInStream.h"
#include "tqcore/base/rdr/FdOutStream.h"
#include "tqcore/base/rdr/InStreamV4.h"
#include "tqcore/base/rdr/MemInStream.h"
#include "tqcore/base/rdr/OutStreamV4.h"

namespace {

// An output stream over a fixed block that can start again, so that the
// benchmark loop does not measure allocation.
class BlockOutStream : public rdr::OutStream {
public:
  // The block is sized once here and never grows; restart only moves the write position back to
  // its start.
  explicit BlockOutStream(size_t size) : block(size) { restart(); }
  void restart() {
    ptr = block.data();
    end = block.data() + block.size();
  }
  const uint8_t* data() const { return block.data(); }
  int length() override { return int(ptr - block.data()); }
  int spaceAvailable() override { return int(end - ptr); }
  // No growth: a write that outgrows the block throws OutStreamFull, which ends the benchmark.
  int overrun(int, int) override { throw rdr::OutStreamFull(); }

private:
  std::vector<uint8_t> block;
};

void setMBps(benchmark::State& state, size_t bytesPerIteration) {
  // SetBytesProcessed takes the total over the run, and kIsRate divides it by elapsed time; for
  // example, 1000 iterations of 65536 bytes give 65.536 MB spread over that time.
  double bytes = double(state.iterations()) * double(bytesPerIteration);
  state.SetBytesProcessed(int64_t(bytes));
  state.counters["MB/s"] = benchmark::Counter(bytes / 1e6, benchmark::Counter::kIsRate);
}

std::vector<uint8_t> body(size_t n) {
  std::vector<uint8_t> b(n);
  // A varying pattern (7, 138, 13, ...) rather than all zeros, so the memcmp checks can tell
  // shifted or missing bytes apart.
  for (size_t i = 0; i < n; i++) b[i] = uint8_t(i * 131 + 7);
  return b;
}

// Two copies, as a message makes: into the buffer and out again.
void BM_Memcpy(benchmark::State& state) {
  size_t n = size_t(state.range(0));
  std::vector<uint8_t> src = body(n), buf(n + 16), dst(n);
  for (auto _ : state) {
    memcpy(buf.data(), src.data(), n);
    // Makes the first copy count as observed, so the second copy is not merged with it or dropped.
    benchmark::ClobberMemory();
    memcpy(dst.data(), buf.data(), n);
    benchmark::DoNotOptimize(dst.data());
  }
  setMBps(state, n);
}
BENCHMARK(BM_Memcpy)->Arg(1024)->Arg(65536);

void BM_FramedV4InMemory(benchmark::State& state) {
  size_t n = size_t(state.range(0));
  std::vector<uint8_t> src = body(n), dst(n);
  // For n = 65536 the block is 65536 + 64 + 64 = 65664 bytes, which leaves room beyond the body.
  BlockOutStream wire(n + n / 1024 + 64);
  rdr::OutStreamV4 out(&wire);
  rdr::InStreamV4 in;  // kept, as a connection keeps its streams
  for (auto _ : state) {
    // Each message is written from the block's start, so wire.length() is this message's size
    // alone.
    wire.restart();
    out.startMsg();
    out.writeBytes(src.data(), int(n));
    out.endMsg(false);
    rdr::MemInStream mem(wire.data(), wire.length());
    // The MemInStream is new each iteration, so the kept reader must be pointed at it again before
    // startMsg.
    in.setStream(&mem);
    in.startMsg();
    const uint8_t* p = in.readBytes(dst.data(), int(n));
    // readBytes may return a pointer into the stream's own buffer instead of filling dst, so copy
    // in that case.
    if (p != dst.data()) memcpy(dst.data(), p, n);
    in.endMsg();
    benchmark::DoNotOptimize(dst.data());
  }
  // Checked once after the loop, on the last message, so the comparison is not timed.
  if (memcmp(src.data(), dst.data(), n) != 0) state.SkipWithError("message changed on the way");
  setMBps(state, n);
}
BENCHMARK(BM_FramedV4InMemory)->Arg(1024)->Arg(65536);

struct SocketPair {
  int sv[2];
  SocketPair() {
    // On failure both descriptors are -1: the calls below then fail, the destructor closes
    // nothing, and the first write reports the failure.
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sv) != 0) sv[0] = sv[1] = -1;
    int size = 1 << 20;
    for (int fd : sv) {
      setsockopt(fd, SOL_SOCKET, SO_SNDBUF, &size, sizeof size);
      setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &size, sizeof size);
    }
  }
  ~SocketPair() {
    for (int fd : sv)
      if (fd >= 0) close(fd);
  }
};

void BM_PlainReadWriteLoop(benchmark::State& state) {
  size_t n = size_t(state.range(0));
  std::vector<uint8_t> src = body(n), dst(n);
  SocketPair p;
  for (auto _ : state) {
    // write and read may each move fewer bytes than asked, so both loop until n is done. One
    // thread writes all n bytes before reading, so the socket buffers must hold n bytes.
    for (size_t done = 0; done < n;) {
      ssize_t k = write(p.sv[0], src.data() + done, n - done);
      if (k <= 0) return state.SkipWithError("write failed");
      done += size_t(k);
    }
    for (size_t done = 0; done < n;) {
      ssize_t k = read(p.sv[1], dst.data() + done, n - done);
      if (k <= 0) return state.SkipWithError("read failed");
      done += size_t(k);
    }
  }
  setMBps(state, n);
}
BENCHMARK(BM_PlainReadWriteLoop)->Arg(1024)->Arg(65536);

void BM_BufferedFdStreams(benchmark::State& state) {
  size_t n = size_t(state.range(0));
  std::vector<uint8_t> src = body(n), dst(n);
  SocketPair p;
  rdr::FdOutStream out(p.sv[0]);
  rdr::FdInStream in(p.sv[1]);
  for (auto _ : state) {
    out.writeBytes(src.data(), int(n));
    // Without the flush, the bytes could still sit in out's buffer and the read on this same
    // thread would wait.
    out.flush();
    const uint8_t* q = in.readBytes(dst.data(), int(n));
    if (q != dst.data()) memcpy(dst.data(), q, n);
    benchmark::DoNotOptimize(dst.data());
  }
  if (memcmp(src.data(), dst.data(), n) != 0) state.SkipWithError("data changed on the way");
  setMBps(state, n);
}
BENCHMARK(BM_BufferedFdStreams)->Arg(1024)->Arg(65536);

}  // namespace
