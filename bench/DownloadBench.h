// Shared parts of the download benchmarks (http_download_bench,
// https_download_bench): each download runs in a process of its own, as the
// setup assistant's first download does, measured from outside with wait4
// (wall time, CPU time and peak RSS); the servers, the pacing relay and the
// downloading process (the client or curl) each on a core of their own, so
// that neither side's cost lands on the other's core; a relay, in a process
// of its own, that paces a server's bytes to a line rate; the cost of
// touching a fresh buffer once; and the printing of one case as two lines,
// fresh and warm, for the client and for curl.
#pragma once

#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sched.h>
#include <sys/mman.h>
#include <sys/ptrace.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "testsupport/ChildProcess.h"
#include "testsupport/Loopback.h"

namespace bench {

using Clock = std::chrono::steady_clock;

inline double secondsSince(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

inline double cpuSeconds(const rusage& u) {
  return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
         double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

inline double cpuSeconds(int who) {
  rusage u;
  getrusage(who, &u);
  return cpuSeconds(u);
}

// What one process (or one download inside a process) cost; wall < 0 when
// it failed.
struct Usage {
  double wall = -1;
  double cpu = -1;
  double rssMiB = -1;  // peak resident set, -1 when not measured
};

// The cores of a run: the servers (this process and what it starts), the
// pacing relay, and the downloading process. Distinct when this process
// may use three cores or more (the last three it may use, away from the
// low-numbered cores that pinned jobs such as a two-core CI run take);
// otherwise they share, and shared() says so.
struct Cores {
  int server = -1, relay = -1, client = -1;
  bool shared() const { return server == relay || relay == client || server == client; }
};

inline Cores chooseCores() {
  cpu_set_t set;
  CPU_ZERO(&set);
  std::vector<int> allowed;
  if (sched_getaffinity(0, sizeof set, &set) == 0)
    for (int c = 0; c < CPU_SETSIZE; c++)
      if (CPU_ISSET(c, &set)) allowed.push_back(c);
  Cores cores;
  if (allowed.empty()) return cores;
  size_t n = allowed.size();
  cores.server = allowed[n >= 3 ? n - 3 : 0];
  cores.relay = allowed[n >= 2 ? n - 2 : 0];
  cores.client = allowed[n - 1];
  return cores;
}

// Binds the calling process (and what it starts later) to one core; no-op
// for core < 0. Only a system call, so a child may call it between fork
// and exec.
inline void pinTo(int core) {
  if (core < 0) return;
  cpu_set_t set;
  CPU_ZERO(&set);
  CPU_SET(core, &set);
  sched_setaffinity(0, sizeof set, &set);
}

inline std::string cpuText(const Cores& c) {
  char text[128];
  snprintf(text, sizeof text, "cores: server %d, relay %d, client and curl %d%s", c.server, c.relay,
           c.client, c.shared() ? " (fewer than three cores allowed: shared)" : "");
  return text;
}

// The path of this program, to start it again in another role.
inline std::string selfPath() {
  char path[4096];
  ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
  if (n <= 0) return "";
  path[n] = 0;
  return path;
}

// The peak resident set of a process that is still there (stopped at its
// exit), in MiB from /proc/<pid>/status; -1 when unknown.
inline double peakRssMiB(pid_t pid) {
  FILE* f = fopen(("/proc/" + std::to_string(pid) + "/status").c_str(), "re");
  if (!f) return -1;
  char line[256];
  double kib = -1;
  while (fgets(line, sizeof line, f))
    if (sscanf(line, "VmHWM: %lf kB", &kib) == 1) break;
  fclose(f);
  return kib < 0 ? -1 : kib / 1024;
}

// The calling process's anonymous memory in transparent huge pages, in MiB
// (AnonHugePages of /proc/self/smaps_rollup); -1 when unknown.
inline double ownHugePagesMiB() {
  FILE* f = fopen("/proc/self/smaps_rollup", "re");
  if (!f) return -1;
  char line[256];
  double kib = -1;
  while (fgets(line, sizeof line, f))
    if (sscanf(line, "AnonHugePages: %lf kB", &kib) == 1) break;
  fclose(f);
  return kib < 0 ? -1 : kib / 1024;
}

// Set in the environment of a process that is to stop itself before each
// download (stopBeforeDownload).
const char* const StopVariable = "BENCH_STOP_BEFORE_DOWNLOAD";

// Called by a benchmark's downloading process before each download: stops
// it there when runProcess asked for it, until the process is continued.
inline void stopBeforeDownload() {
  if (getenv(StopVariable)) raise(SIGSTOP);
}

// Runs argv (argv[0] looked up on the PATH) to its end, bound to core
// (unbound for core < 0); its standard output goes to *output when given.
// Wall time from fork to reaping and CPU time from wait4. Peak RSS is read
// at the process's exit, which it is traced to stop at: wait4's figure
// would be at least this process's own size, which a child inherits at
// fork and the kernel carries over the exec. With whileStopped, the
// process stops itself before each download and whileStopped runs then;
// the time it takes is left out of the wall time.
inline Usage runProcess(const std::vector<std::string>& argv, std::string* output = nullptr,
                        int core = -1, const std::function<void()>& whileStopped = nullptr) {
  int out[2] = {-1, -1};
  if (output && pipe2(out, O_CLOEXEC) != 0) return Usage();
  // Built before the fork: the child only execs.
  std::vector<char*> cargv, envp;
  for (const std::string& a : argv) cargv.push_back(const_cast<char*>(a.c_str()));
  cargv.push_back(nullptr);
  std::string stop = std::string(StopVariable) + "=1";
  for (char** e = environ; *e; e++) envp.push_back(*e);
  if (whileStopped) envp.push_back(const_cast<char*>(stop.c_str()));
  envp.push_back(nullptr);
  Clock::time_point start = Clock::now();
  pid_t pid = fork();
  if (pid == 0) {
    pinTo(core);
    if (output) dup2(out[1], 1);
    ptrace(PTRACE_TRACEME, 0, nullptr, nullptr);
    execvpe(cargv[0], cargv.data(), envp.data());
    _exit(127);
  }
  // The output is read on the side: the process stops at its exit before
  // its descriptors close.
  std::thread reader;
  if (output) {
    close(out[1]);
    reader = std::thread([fd = out[0], output] {
      char buffer[4096];
      ssize_t n;
      while ((n = read(fd, buffer, sizeof buffer)) > 0) output->append(buffer, size_t(n));
      close(fd);
    });
  }
  int status = 0;
  rusage u{};
  double rss = -1;
  double stopped = 0;
  bool traced = false, reaped = false;
  while (pid > 0 && !reaped) {
    if (wait4(pid, &status, 0, &u) != pid) {
      if (errno == EINTR) continue;
      break;
    }
    reaped = !WIFSTOPPED(status);
    if (reaped) break;
    int signal = WSTOPSIG(status);
    if (!traced && signal == SIGTRAP) {
      // Stopped after the exec: from now on it stops only at its exit.
      traced = true;
      ptrace(PTRACE_SETOPTIONS, pid, nullptr, PTRACE_O_TRACEEXIT | PTRACE_O_EXITKILL);
      signal = 0;
    } else if (status >> 8 == (SIGTRAP | (PTRACE_EVENT_EXIT << 8))) {
      rss = peakRssMiB(pid);
      signal = 0;
    } else if (signal == SIGSTOP && whileStopped) {
      Clock::time_point begin = Clock::now();
      whileStopped();
      stopped += secondsSince(begin);
      signal = 0;
    }
    ptrace(PTRACE_CONT, pid, nullptr, reinterpret_cast<void*>(intptr_t(signal)));
  }
  if (reader.joinable()) reader.join();
  Usage result;
  if (!reaped || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    fprintf(stderr, "failed: %s ...\n", argv[0].c_str());
    return result;
  }
  result.wall = secondsSince(start) - stopped;
  result.cpu = cpuSeconds(u);
  result.rssMiB = rss;
  return result;
}

// The round with the median wall time (of those that worked).
inline Usage median(std::vector<Usage> all) {
  all.erase(std::remove_if(all.begin(), all.end(), [](const Usage& u) { return u.wall < 0; }),
            all.end());
  if (all.empty()) return Usage();
  std::sort(all.begin(), all.end(), [](const Usage& a, const Usage& b) { return a.wall < b.wall; });
  return all[all.size() / 2];
}

// The median of values (the upper one of an even count); -1 when empty.
inline double median(std::vector<double> values) {
  if (values.empty()) return -1;
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

// The median peak RSS (MiB, -1 unknown) of three processes set up for a
// download but ending before it: argv is the client's command asking for
// no rounds. The process's start, which the download's own cost is
// measured above.
inline double idleRssMiB(const std::vector<std::string>& argv, int core) {
  std::vector<double> rss;
  for (int i = 0; i < 3; i++) {
    std::string none;
    Usage idle = runProcess(argv, &none, core);
    if (idle.wall > 0 && idle.rssMiB >= 0) rss.push_back(idle.rssMiB);
  }
  return median(rss);
}

// Writes n bytes at p to path (created or truncated, mode 0600) as the
// setup assistant writes a downloaded installer: straight from the body
// with write(2), in steps of 1 MiB; false on failure.
inline bool writeFile(const std::string& path, const unsigned char* p, size_t n) {
  const size_t step = size_t(1) << 20;
  int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) {
    perror(path.c_str());
    return false;
  }
  while (n > 0) {
    ssize_t written = write(fd, p, n < step ? n : step);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) {
      perror(path.c_str());
      close(fd);
      return false;
    }
    p += written;
    n -= size_t(written);
  }
  if (close(fd) == 0) return true;
  perror(path.c_str());
  return false;
}

// Whether the file at path holds exactly the n bytes at expected.
inline bool fileEquals(const std::string& path, const char* expected, size_t n) {
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  std::vector<char> buffer(1 << 20);
  size_t at = 0;
  ssize_t got;
  bool same = true;
  while (same && (got = read(fd, buffer.data(), buffer.size())) > 0) {
    same = at + size_t(got) <= n && memcmp(buffer.data(), expected + at, size_t(got)) == 0;
    at += size_t(got);
  }
  close(fd);
  return same && at == n;
}

// What the download benchmarks touch and free before each download of
// their 100 MiB: more than the body, its block's growth and the process's
// start take together (with 128 MiB a round still met the host's faults
// now and then).
const size_t FreedBeforeDownload = size_t(192) << 20;

// Touches n bytes of fresh memory in huge pages on core (-1: where the
// thread runs) and frees them, returning the seconds the touch took (-1: n
// is 0 or the memory was refused). On a virtual machine whose memory
// balloon reports free pages to its host, memory left free for a second or
// two is handed back, and the next touch of it pays the host's faults as
// well: 150-400 ms for 100 MiB in huge pages instead of 16-20 ms, on the
// machine these figures were taken on. Which round of a benchmark meets
// such memory depends only on the reporting's beat, so it strikes any case
// at random. Memory just freed is what the next allocation gets: a
// download started right after this gets memory the host backs, as a
// program does on a machine in use.
inline double touchAndFree(size_t n, int core = -1) {
  if (n == 0) return -1;
  cpu_set_t was;
  bool pinned = core >= 0 && sched_getaffinity(0, sizeof was, &was) == 0;
  if (pinned) pinTo(core);
  const size_t huge = size_t(2) << 20;
  size_t length = n + huge;
  double seconds = -1;
  void* block = mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (block != MAP_FAILED) {
    uintptr_t aligned = (reinterpret_cast<uintptr_t>(block) + huge - 1) & ~(huge - 1);
    char* start = reinterpret_cast<char*>(aligned);
#ifdef MADV_HUGEPAGE
    madvise(start, n, MADV_HUGEPAGE);
#endif
    Clock::time_point begin = Clock::now();
    memset(start, 0x5a, n);
    seconds = secondsSince(begin);
    munmap(block, length);
  }
  if (pinned) sched_setaffinity(0, sizeof was, &was);
  return seconds;
}

// One case of a download benchmark: both sides fetch uri into file. The
// client's command gets the number of rounds appended and prints a line
// per round, "wall cpu writeWall writeCpu hugeMiB": the download (request
// to body in memory) and the file write after it, in seconds, and the
// process's memory in huge pages when the body was in. curl's command
// (empty: no curl) gets "-o file uri" appended. fileRight tells whether
// the file holds the body.
struct Case {
  std::vector<std::string> client, curl;
  std::string uri, file;
  std::function<bool()> fileRight;
  int core = -1;  // where the client and curl run
  // Memory touched and freed on core just before each download (see
  // touchAndFree; the client's process stops for it); 0: none.
  size_t freedBefore = 0;
};

struct Figures {
  // Whole processes: a fresh one's median round, and a later download in a
  // process that has downloaded before (the client's best of its rounds
  // after the first; for curl, the difference between one transfer and
  // several in one invocation, per transfer).
  Usage fresh, warm, curlFresh, curlWarm;
  // Inside the client's fresh process (median round): the download alone
  // and the file write.
  Usage freshDownload, freshWrite;
  // Medians over the fresh rounds, in seconds, without the process's start
  // and end: the client's download, the same with the file write after it,
  // and curl's transfer (request to last byte written, its time_total),
  // which writes as it receives.
  double download = -1, transfer = -1, curlTransfer = -1;
  // Over the client's fresh rounds: the slowest and the fastest download
  // (request to body in memory), in seconds, with the process's memory in
  // huge pages then (MiB, -1 unknown), and the median peak RSS.
  double slowestDownload = -1, fastestDownload = -1, freshRssMiB = -1;
  double slowestHugeMiB = -1, fastestHugeMiB = -1;
};

// rounds fresh processes on each side, then (when warmRounds > 1) one of
// each doing warmRounds downloads.
inline Figures measure(const Case& c, int rounds, int warmRounds) {
  Figures f;
  std::vector<Usage> ours, theirs;
  std::vector<std::pair<double, Figures>> inside;
  std::vector<double> downloads, transfers, curlTransfers, rss;
  std::vector<std::pair<double, double>> downloadHuge;
  std::function<void()> freshMemory;
  if (c.freedBefore > 0) freshMemory = [&c] { touchAndFree(c.freedBefore, c.core); };
  auto clientCommand = [&](int n) {
    std::vector<std::string> argv = c.client;
    argv.push_back(std::to_string(n));
    return argv;
  };
  for (int i = 0; i < rounds; i++) {
    std::string output;
    // Each side creates the file anew, as the setup assistant does; the
    // old one's pages are not freed on the measured side's account.
    unlink(c.file.c_str());
    Usage u = runProcess(clientCommand(1), &output, c.core, freshMemory);
    double wall, cpu, writeWall, writeCpu, huge = -1;
    if (u.wall > 0 && (!c.fileRight() || sscanf(output.c_str(), "%lf %lf %lf %lf %lf", &wall, &cpu,
                                                &writeWall, &writeCpu, &huge) < 4))
      u = Usage();
    ours.push_back(u);
    if (u.wall > 0) {
      Figures in;
      in.freshDownload = Usage{wall, cpu, -1};
      in.freshWrite = Usage{writeWall, writeCpu, -1};
      inside.push_back({u.wall, in});
      downloads.push_back(wall);
      downloadHuge.push_back({wall, huge});
      transfers.push_back(wall + writeWall);
      if (u.rssMiB >= 0) rss.push_back(u.rssMiB);
    }
    if (c.curl.empty()) continue;
    std::vector<std::string> curl = c.curl;
    curl.insert(curl.end(), {"-w", "%{time_total}", "-o", c.file, c.uri});
    unlink(c.file.c_str());
    output.clear();
    if (freshMemory) freshMemory();
    u = runProcess(curl, &output, c.core);
    if (u.wall > 0 && !c.fileRight()) u = Usage();
    theirs.push_back(u);
    if (u.wall > 0) curlTransfers.push_back(atof(output.c_str()));
  }
  f.fresh = median(ours);
  f.curlFresh = median(theirs);
  for (const auto& round : inside) {
    if (round.first != f.fresh.wall) continue;
    f.freshDownload = round.second.freshDownload;
    f.freshWrite = round.second.freshWrite;
  }
  f.download = median(downloads);
  if (!downloadHuge.empty()) {
    std::sort(downloadHuge.begin(), downloadHuge.end());
    f.fastestDownload = downloadHuge.front().first;
    f.fastestHugeMiB = downloadHuge.front().second;
    f.slowestDownload = downloadHuge.back().first;
    f.slowestHugeMiB = downloadHuge.back().second;
  }
  f.freshRssMiB = median(rss);
  f.transfer = median(transfers);
  f.curlTransfer = median(curlTransfers);
  if (warmRounds < 2) return f;

  std::string output;
  unlink(c.file.c_str());
  Usage process = runProcess(clientCommand(warmRounds), &output, c.core, freshMemory);
  if (process.wall > 0) {
    std::istringstream lines(output);
    double wall, cpu, writeWall, writeCpu, huge;
    for (int i = 0; lines >> wall >> cpu >> writeWall >> writeCpu >> huge; i++)
      if (i > 0 && (f.warm.wall < 0 || wall + writeWall < f.warm.wall))
        f.warm = Usage{wall + writeWall, cpu + writeCpu, process.rssMiB};
  }
  if (!c.curl.empty() && f.curlFresh.wall > 0) {
    std::vector<std::string> curl = c.curl;
    for (int i = 0; i < warmRounds; i++) curl.insert(curl.end(), {"-o", c.file, c.uri});
    unlink(c.file.c_str());
    if (freshMemory) freshMemory();
    Usage all = runProcess(curl, nullptr, c.core);
    if (all.wall > 0)
      f.curlWarm = Usage{(all.wall - f.curlFresh.wall) / (warmRounds - 1),
                         (all.cpu - f.curlFresh.cpu) / (warmRounds - 1), all.rssMiB};
  }
  return f;
}

// The time and CPU of one download and file write inside a client's
// process, as the line measure() reads: "wall cpu writeWall writeCpu
// hugeMiB".
class RoundTimer {
public:
  RoundTimer() : start_(Clock::now()), cpu_(cpuSeconds(RUSAGE_SELF)) {}
  // The download is over; the file write starts.
  void downloaded() {
    wall_ = secondsSince(start_);
    cpuUsed_ = cpuSeconds(RUSAGE_SELF) - cpu_;
    hugeMiB_ = ownHugePagesMiB();
    start_ = Clock::now();
    cpu_ = cpuSeconds(RUSAGE_SELF);
  }
  // The file is written: the line for this round.
  std::string line() const {
    char text[160];
    snprintf(text, sizeof text, "%.6f %.6f %.6f %.6f %.1f\n", wall_, cpuUsed_,
             secondsSince(start_), cpuSeconds(RUSAGE_SELF) - cpu_, hugeMiB_);
    return text;
  }

private:
  Clock::time_point start_;
  double cpu_;
  double wall_ = 0, cpuUsed_ = 0, hugeMiB_ = -1;
};

// CPU seconds of one write pass over a fresh buffer of n bytes, the median
// of three; with hugePages the buffer is advised to use transparent huge
// pages first, as the HTTP client's body stream does for large bodies.
inline double firstTouchSeconds(size_t n, bool hugePages) {
  std::vector<double> times;
  for (int i = 0; i < 3; i++) {
    double cpu = cpuSeconds(RUSAGE_THREAD);
    void* block = mmap(nullptr, n, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (block == MAP_FAILED) return -1;
#ifdef MADV_HUGEPAGE
    if (hugePages) madvise(block, n, MADV_HUGEPAGE);
#endif
    memset(block, 0x5a, n);
    times.push_back(cpuSeconds(RUSAGE_THREAD) - cpu);
    munmap(block, n);
  }
  std::sort(times.begin(), times.end());
  return times[1];
}

// A loopback relay to a server port whose bytes towards the client are
// paced to a line rate (a token bucket with 1 MiB of burst); what the
// client sends goes on at once, and both of its sockets have Nagle's
// algorithm off, so that it adds no wait of its own: with it on, a second
// small write (the second record of a TLS client's handshake flight) waited
// for the server's delayed acknowledgement of the first, about 40 ms, which
// a client sending its flight in one write does not meet. It runs in a
// process of its own (this
// program started again with "--relay"), bound to a core of its own, so
// that its work is not counted against the downloading process nor slows
// it; the process is killed when the object goes (or this program ends).
class PacedRelay {
public:
  PacedRelay(int upstreamPort, double bytesPerSecond, int core) {
    std::string line = child_.start({selfPath(), "--relay", std::to_string(upstreamPort),
                                     std::to_string(bytesPerSecond), std::to_string(core)});
    if (sscanf(line.c_str(), "PORT %d", &port_) != 1) {
      fprintf(stderr, "the pacing relay did not start: %s\n", line.c_str());
      exit(1);
    }
  }
  int port() const { return port_; }

  // The relay process's main when argv is "<program> --relay <port> <rate>
  // <core>": announces "PORT <n>" and relays until killed. Returns -1 when
  // argv asks for something else.
  static int main(int argc, char** argv) {
    if (argc != 5 || strcmp(argv[1], "--relay") != 0) return -1;
    pinTo(atoi(argv[4]));
    int port = 0;
    int listener = testsupport::listenOnLoopback(16, &port);
    if (listener < 0) {
      perror("listen");
      return 1;
    }
    printf("PORT %d\n", port);
    fflush(stdout);
    int upstream = atoi(argv[2]);
    double rate = atof(argv[3]);
    for (;;) {
      int fd = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
      if (fd >= 0) std::thread([=] { relay(fd, upstream, rate); }).detach();
    }
  }

private:
  static void relay(int client, int upstream, double rate) {
    int server = testsupport::connectToLoopback(upstream);
    const int one = 1;
    for (int fd : {client, server})
      if (fd >= 0 && setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one) != 0)
        perror("relay: TCP_NODELAY");
    const double burst = 1 << 20;
    double credit = burst;
    Clock::time_point last = Clock::now();
    std::vector<char> buffer(64 * 1024);
    while (server >= 0) {
      Clock::time_point now = Clock::now();
      credit = std::min(burst, credit + rate * std::chrono::duration<double>(now - last).count());
      last = now;
      pollfd p[2] = {{client, POLLIN, 0}, {server, short(credit >= 1 ? POLLIN : 0), 0}};
      if (poll(p, 2, credit >= 1 ? -1 : 1) < 0) break;
      if (p[0].revents) {
        ssize_t n = read(client, buffer.data(), buffer.size());
        if (n <= 0 || !testsupport::writeAll(server, buffer.data(), size_t(n))) break;
      }
      if (p[1].revents) {
        size_t want = std::min(buffer.size(), size_t(credit));
        ssize_t n = read(server, buffer.data(), want);
        if (n <= 0 || !testsupport::writeAll(client, buffer.data(), size_t(n))) break;
        credit -= double(n);
      }
    }
    if (server >= 0) close(server);
    close(client);
  }

  testsupport::ChildProcess child_;
  int port_ = 0;
};

// The 1-minute load average and the number of cores, for the header.
inline std::string machineLoad() {
  double load = -1;
  if (FILE* f = fopen("/proc/loadavg", "re")) {
    if (fscanf(f, "%lf", &load) != 1) load = -1;
    fclose(f);
  }
  char text[96];
  snprintf(text, sizeof text, "load average %.1f on %ld cores", load, sysconf(_SC_NPROCESSORS_ONLN));
  return text;
}

// A figure that failed or could not be told from the noise (a warm curl
// figure is a difference of two runs) shows as "-".
inline void printUsage(const char* who, const Usage& u) {
  if (u.wall <= 0 || u.cpu < 0) {
    printf("  %-6s %6s %6s %6s", who, "-", "-", "-");
    return;
  }
  printf("  %-6s %6.0f %6.0f", who, u.wall * 1e3, u.cpu * 1e3);
  if (u.rssMiB >= 0)
    printf(" %6.0f", u.rssMiB);
  else
    printf("      -");
}

// One line of a case: the client's and curl's figures and their ratios.
inline void printLine(const char* label, const Usage& ours, const Usage& curl) {
  printf("  %-5s", label);
  printUsage("client", ours);
  printUsage("curl", curl);
  if (ours.wall > 0 && curl.wall > 0 && ours.cpu >= 0 && curl.cpu > 0)
    printf("   client/curl wall %.2f cpu %.2f", ours.wall / curl.wall, ours.cpu / curl.cpu);
  printf("\n");
}

// What the fresh client's process spent inside, on the download alone
// and on the file write; the rest of its wall time is the process's start
// and end.
inline void printInside(const Usage& download, const Usage& write) {
  if (download.wall < 0 || write.wall < 0) return;
  printf("         inside the client: download %.0f ms wall %.0f ms cpu, file write %.0f ms wall "
         "%.0f ms cpu\n",
         download.wall * 1e3, download.cpu * 1e3, write.wall * 1e3, write.cpu * 1e3);
}

// The rates of a paced case in MB/s: the client's download (request to
// body in memory) and the same with the file write after it, curl's
// transfer (request to last byte written, written as received), and both
// over their whole processes (with start and end).
inline void printRates(double download, double withWrite, double curl, double process,
                       double curlProcess) {
  printf("  rates: client download %.1f MB/s, with the file write %.1f MB/s; curl %.1f MB/s\n"
         "         whole processes: client %.1f MB/s, curl %.1f MB/s\n",
         download, withWrite, curl, process, curlProcess);
}

inline void printHeader() {
  printf("  %-5s  %-6s %6s %6s %6s  %-6s %6s %6s %6s\n", "", "", "wall", "cpu", "rss",
         "", "wall", "cpu", "rss");
  printf("  %-5s  %-6s %6s %6s %6s  %-6s %6s %6s %6s\n", "", "", "ms", "ms", "MiB", "", "ms",
         "ms", "MiB");
}

// A goal line: what is compared, the figure, the bound and whether it holds.
// A negative figure means not measured, unless it may be negative (a
// difference of two measurements).
inline void printGoal(const char* what, double value, const char* relation, double bound,
                      const char* unit, bool mayBeNegative = false) {
  bool held = relation[0] == '<' ? value <= bound : value >= bound;
  printf("  goal: %s %.3f%s %s %.2f%s: %s\n", what, value, unit, relation, bound, unit,
         value < 0 && !mayBeNegative ? "not measured" : held ? "met" : "NOT met");
}

}  // namespace bench
