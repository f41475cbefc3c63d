// Shared parts of the download benchmarks (http_download_bench,
// https_download_bench): each download runs in a process of its own, as the
// setup assistant's first download does, measured from outside with wait4
// (wall time, CPU time and peak RSS); a relay that paces a server's bytes to
// a line rate; the cost of touching a fresh buffer once; and the printing of
// one case as two lines, fresh and warm, for the client and for curl.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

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

// Runs argv (argv[0] looked up on the PATH) to its end; its standard output
// goes to *output when given. Wall time from fork to reaping, CPU time and
// peak RSS of the process from wait4.
inline Usage runProcess(const std::vector<std::string>& argv, std::string* output = nullptr) {
  int out[2] = {-1, -1};
  if (output && pipe(out) != 0) return Usage();
  Clock::time_point start = Clock::now();
  pid_t pid = fork();
  if (pid == 0) {
    if (output) {
      dup2(out[1], 1);
      close(out[0]);
      close(out[1]);
    }
    std::vector<char*> cargv;
    for (const std::string& a : argv) cargv.push_back(const_cast<char*>(a.c_str()));
    cargv.push_back(nullptr);
    execvp(cargv[0], cargv.data());
    _exit(127);
  }
  if (output) {
    close(out[1]);
    char buffer[4096];
    ssize_t n;
    while ((n = read(out[0], buffer, sizeof buffer)) > 0) output->append(buffer, size_t(n));
    close(out[0]);
  }
  int status = 0;
  rusage u{};
  if (pid < 0 || wait4(pid, &status, 0, &u) != pid) return Usage();
  Usage result;
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    fprintf(stderr, "failed: %s ...\n", argv[0].c_str());
    return result;
  }
  result.wall = secondsSince(start);
  result.cpu = cpuSeconds(u);
  result.rssMiB = double(u.ru_maxrss) / 1024;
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
// client sends goes on at once. One thread per connection.
class PacedRelay {
public:
  PacedRelay(int upstreamPort, double bytesPerSecond)
      : upstream_(upstreamPort), rate_(bytesPerSecond) {
    listener_ = testsupport::listenOnLoopback(16, &port_);
    if (listener_ < 0) {
      perror("listen");
      exit(1);
    }
    thread_ = std::thread([this] { run(); });
  }
  ~PacedRelay() {
    stop_ = true;
    thread_.join();
    close(listener_);
  }
  PacedRelay(const PacedRelay&) = delete;
  PacedRelay& operator=(const PacedRelay&) = delete;
  int port() const { return port_; }

private:
  void run() {
    std::vector<std::thread> connections;
    pollfd p = {listener_, POLLIN, 0};
    while (!stop_) {
      if (poll(&p, 1, 50) <= 0) continue;
      int fd = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
      if (fd >= 0) connections.emplace_back([this, fd] { relay(fd); });
    }
    for (std::thread& t : connections) t.join();
  }

  void relay(int client) {
    int server = testsupport::connectToLoopback(upstream_);
    const double burst = 1 << 20;
    double credit = burst;
    Clock::time_point last = Clock::now();
    std::vector<char> buffer(64 * 1024);
    while (server >= 0 && !stop_) {
      Clock::time_point now = Clock::now();
      credit = std::min(burst, credit + rate_ * std::chrono::duration<double>(now - last).count());
      last = now;
      pollfd p[2] = {{client, POLLIN, 0}, {server, short(credit >= 1 ? POLLIN : 0), 0}};
      if (poll(p, 2, credit >= 1 ? 50 : 1) < 0) break;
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

  int upstream_;
  double rate_;
  int listener_ = -1;
  int port_ = 0;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

// The 1-minute load average and the number of cores, for the header.
inline std::string machineLoad() {
  double load = -1;
  if (FILE* f = fopen("/proc/loadavg", "r")) {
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

inline void printHeader() {
  printf("  %-5s  %-6s %6s %6s %6s  %-6s %6s %6s %6s\n", "", "", "wall", "cpu", "rss",
         "", "wall", "cpu", "rss");
  printf("  %-5s  %-6s %6s %6s %6s  %-6s %6s %6s %6s\n", "", "", "ms", "ms", "MiB", "", "ms",
         "ms", "MiB");
}

// A goal line: what is compared, the figure, the bound and whether it holds.
inline void printGoal(const char* what, double value, const char* relation, double bound,
                      const char* unit) {
  bool held = relation[0] == '<' ? value <= bound : value >= bound;
  printf("  goal: %s %.2f%s %s %.2f%s: %s\n", what, value, unit, relation, bound, unit,
         value < 0 ? "not measured" : held ? "met" : "NOT met");
}

}  // namespace bench
