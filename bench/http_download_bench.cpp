// Download of a 100 MiB body by the HTTP client from a plain-HTTP server on
// 127.0.0.1 (on a thread of this process), against curl fetching the same
// URL, as the setup assistant downloads an installer: once, in a process
// that has downloaded nothing before, then writing the body to a file.
// Each round runs in a fresh process for each side (this program started
// again with --fetch, and curl writing its file with -o); wall time, CPU
// time and peak RSS come from wait4. The warm line is a later download in
// a process that has downloaded before (best of rounds 2 and 3 inside the
// process for the client; for curl, the difference between one transfer
// and three in one invocation, per transfer).
//
// Cases: a Content-Length body, a chunked one, and the Content-Length body
// through a relay paced at 125 MB/s (1 Gbit/s), in a process of its own.
// The server, the relay and the downloading process (client or curl) each
// run on a core of their own. Before each download, 192 MiB are touched
// and freed on the downloading core (the client's process stops for it,
// curl's is not yet started; bench::touchAndFree): on a virtual machine
// that hands idle free memory back to its host, the round would otherwise
// pay the host's faults at random. The line after the cases shows them.
// The first two cases run ten fresh rounds each, and the slowest and
// fastest download of each (request to body in memory) are printed with
// the process's memory in huge pages after them: whether, and how dearly,
// a body gets huge pages is decided afresh in every process, and a slow
// round shows there, not in the median. Then the
// goals: fresh with the file write within 1.5x of curl's wall time; the
// slowest Content-Length download within 1.25x of the slowest chunked one;
// the download's own peak RSS above the process's start (the same process
// ending before its download) at most 4 MiB beyond the body; and the paced
// download's rate at least 95% of curl's (over the transfer: from the
// request to the body in memory, against curl's time_total; the rates with
// the file write and over the whole processes are printed beside it). Also
// printed: the CPU time of one write pass over a fresh buffer of the
// body's size. Without curl only the client is measured.
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "bench/DownloadBench.h"
#include "testsupport/Loopback.h"
#include "tqcore/base/http/native/NativeHttpClient.h"
#include "tqcore/base/io/FdSelectManager.h"
#include "tqcore/base/os/AppInfo.h"
#include "tqcore/base/plat/Exception.h"

namespace {

using bench::Usage;

const int BodySize = 100 * 1024 * 1024;
const int ChunkSize = 1024 * 1024;
const int Rounds = 10;
const int PacedRounds = 3;
const int WarmRounds = 3;
// The setup assistant's limit for an installer.
const int MaxBodySize = 1 << 30;
const double PacedRate = 125e6;

// Answers "/length" with a Content-Length body and anything else in
// chunked encoding, keeping connections open.
class Server {
public:
  Server() : block_(ChunkSize, 'x') {
    listener_ = testsupport::listenOnLoopback(16, &port_);
    if (listener_ < 0) {
      perror("listen");
      exit(1);
    }
    thread_ = std::thread([this] { run(); });
  }
  ~Server() {
    stop_ = true;
    thread_.join();
    close(listener_);
  }
  int port() const { return port_; }

private:
  void run() {
    std::vector<std::thread> connections;
    pollfd p = {listener_, POLLIN, 0};
    while (!stop_) {
      if (poll(&p, 1, 50) <= 0) continue;
      int fd = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
      if (fd >= 0) connections.emplace_back([this, fd] { serve(fd); });
    }
    for (std::thread& t : connections) t.join();
  }

  void serve(int fd) {
    std::string buffer, request;
    while (testsupport::readHeaderBlock(fd, buffer, request, stop_)) {
      bool chunked = request.compare(0, 12, "GET /length ") != 0;
      if (!answer(fd, chunked)) break;
    }
    close(fd);
  }

  bool answer(int fd, bool chunked) {
    std::string head = "HTTP/1.1 200 OK\r\n";
    head += chunked ? "Transfer-Encoding: chunked\r\n\r\n"
                    : "Content-Length: " + std::to_string(BodySize) + "\r\n\r\n";
    if (!testsupport::writeAll(fd, head.data(), head.size())) return false;
    char size[32];
    snprintf(size, sizeof size, "%x\r\n", ChunkSize);
    for (int sent = 0; sent < BodySize; sent += ChunkSize) {
      if (chunked && !testsupport::writeAll(fd, size, strlen(size))) return false;
      if (!testsupport::writeAll(fd, block_.data(), block_.size())) return false;
      if (chunked && !testsupport::writeAll(fd, "\r\n", 2)) return false;
    }
    return !chunked || testsupport::writeAll(fd, "0\r\n\r\n", 5);
  }

  std::string block_;
  int listener_ = -1;
  int port_ = 0;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

struct Waiter : http::HttpCallback {
  bool acceptStatus(http::HttpRequest*, int) override { return true; }
  void requestDone(http::HttpRequest*) override { done = true; }
  void requestFailed(http::HttpRequest*, const plat::Exception& e) override {
    fprintf(stderr, "request failed: %s\n", e.str());
    done = failed = true;
  }
  bool done = false, failed = false;
};

// One download by the client, the body then written to file; false on
// failure. The round's line goes to *times.
bool download(http::HttpClient& client, io::FdSelectManager& manager, const std::string& uri,
              const std::string& file, std::string* times) {
  bench::stopBeforeDownload();
  bench::RoundTimer timer;
  std::unique_ptr<http::HttpRequest> request(client.createRequest("GET", uri.c_str()));
  request->setMaxBodySize(MaxBodySize);
  request->setTimeout(120000);
  Waiter waiter;
  request->start(&waiter);
  while (!waiter.done) manager.processEvents(100);
  http::SharedBody body = request->getResponseBody();
  if (waiter.failed || !body.get() || body->length() != BodySize) return false;
  timer.downloaded();
  if (!bench::writeFile(file, body->data(), size_t(body->length()))) return false;
  *times += timer.line();
  return true;
}

// The child: rounds downloads in this process, each round's line (see
// bench::measure) on standard output. No rounds: only the set-up, for the
// process's own size.
int fetch(const std::string& uri, const std::string& file, int rounds) {
  os::AppInfo::setApp("ploxaconnectsetup");
  io::FdSelectManager manager;
  std::unique_ptr<http::NativeHttpClient> client(http::createPlainHttpClient());
  std::string times;
  for (int i = 0; i < rounds; i++)
    if (!download(*client, manager, uri, file, &times)) return 1;
  fputs(times.c_str(), stdout);
  return 0;
}

bool bodyFileRight(const std::string& file) {
  static const std::string expected(BodySize, 'x');
  if (bench::fileEquals(file, expected.data(), expected.size())) return true;
  fprintf(stderr, "the downloaded file is wrong\n");
  return false;
}

bench::Figures measure(const std::string& uri, const std::string& dir, bool haveCurl, int rounds,
                       bool warm, int core) {
  bench::Case c;
  c.file = dir + "/body";
  c.uri = uri;
  c.client = {bench::selfPath(), "--fetch", uri, c.file};
  if (haveCurl) c.curl = {"curl", "-sS", "-f"};
  c.fileRight = [file = c.file] { return bodyFileRight(file); };
  c.core = core;
  c.freedBefore = bench::FreedBeforeDownload;
  return bench::measure(c, rounds, warm ? WarmRounds : 0);
}

double rate(double seconds) { return seconds > 0 ? BodySize / seconds / 1e6 : -1; }

int run(const std::string& dir) {
  bool haveCurl = system("curl --version >/dev/null 2>&1") == 0;
  if (!haveCurl) printf("curl not found: measuring the client only\n");
  printf("100 MiB over plain HTTP from 127.0.0.1, median of %d rounds (%d when paced), each in a "
         "fresh process that writes the body to a file (%s)\n",
         Rounds, PacedRounds, bench::machineLoad().c_str());
  bench::Cores cores = bench::chooseCores();
  printf("%s\n", bench::cpuText(cores).c_str());
  // The server's threads run on the server's core.
  bench::pinTo(cores.server);
  Server server;
  std::string base = "http://127.0.0.1:" + std::to_string(server.port());
  bench::printHeader();
  bench::Figures length, chunked;
  for (const char* path : {"/length", "/chunked"}) {
    printf(" %s\n", path[1] == 'l' ? "Content-Length" : "chunked");
    bench::Figures f = measure(base + path, dir, haveCurl, Rounds, true, cores.client);
    bench::printLine("fresh", f.fresh, f.curlFresh);
    bench::printInside(f.freshDownload, f.freshWrite);
    if (f.slowestDownload > 0)
      printf("         over %d fresh rounds: slowest download %.0f ms, fastest %.0f ms (the "
             "process's memory in huge pages after them: %.0f and %.0f MiB)\n",
             Rounds, f.slowestDownload * 1e3, f.fastestDownload * 1e3, f.slowestHugeMiB,
             f.fastestHugeMiB);
    bench::printLine("warm", f.warm, f.curlWarm);
    (path[1] == 'l' ? length : chunked) = f;
  }

  bench::PacedRelay relay(server.port(), PacedRate, cores.relay);
  printf(" Content-Length, server paced at 125 MB/s\n");
  bench::Figures p = measure("http://127.0.0.1:" + std::to_string(relay.port()) + "/length", dir,
                             haveCurl, PacedRounds, false, cores.client);
  bench::printLine("fresh", p.fresh, p.curlFresh);
  bench::printInside(p.freshDownload, p.freshWrite);
  bench::printRates(rate(p.download), rate(p.transfer), rate(p.curlTransfer), rate(p.fresh.wall),
                    rate(p.curlFresh.wall));

  double touch = bench::firstTouchSeconds(size_t(BodySize), false);
  double touchHuge = bench::firstTouchSeconds(size_t(BodySize), true);
  printf(" one write pass over a fresh 100 MiB buffer: %.0f ms cpu in 4 KiB pages, %.0f ms with "
         "huge pages advised\n",
         touch * 1e3, touchHuge * 1e3);
  bench::touchAndFree(bench::FreedBeforeDownload);
  double justFreed = bench::touchAndFree(size_t(BodySize));
  sleep(3);
  double leftFree = bench::touchAndFree(size_t(BodySize));
  printf(" the same in huge pages, wall: %.0f ms on memory freed just before, %.0f ms on memory "
         "left free for 3 s\n",
         justFreed * 1e3, leftFree * 1e3);
  if (haveCurl && length.fresh.wall > 0 && length.curlFresh.wall > 0)
    bench::printGoal("fresh Content-Length download with file write, client/curl wall",
                     length.fresh.wall / length.curlFresh.wall, "<=", 1.5, "");
  if (length.slowestDownload > 0 && chunked.slowestDownload > 0) {
    std::string what = "slowest of " + std::to_string(Rounds) +
                       " fresh downloads, Content-Length / chunked";
    bench::printGoal(what.c_str(), length.slowestDownload / chunked.slowestDownload, "<=", 1.25,
                     "");
  }
  double idle = bench::idleRssMiB(
      {bench::selfPath(), "--fetch", base + "/length", dir + "/none", "0"}, cores.client);
  if (length.freshRssMiB >= 0 && idle >= 0) {
    bench::printGoal("fresh Content-Length download's peak RSS above the process's start, beyond "
                     "the body",
                     length.freshRssMiB - idle - BodySize / 1048576.0, "<=", 4, " MiB", true);
    printf("  (peak %.1f MiB, the process before any download %.1f MiB, medians)\n",
           length.freshRssMiB, idle);
  }
  if (haveCurl && p.download > 0 && p.curlTransfer > 0)
    bench::printGoal("paced 125 MB/s, client download rate / curl rate",
                     rate(p.download) / rate(p.curlTransfer), ">=", 0.95, "");
  if (haveCurl && p.transfer > 0 && p.curlTransfer > 0)
    printf("  (with the file write after the download: %.3f; whole processes: %.3f)\n",
           rate(p.transfer) / rate(p.curlTransfer), rate(p.fresh.wall) / rate(p.curlFresh.wall));
  printf("(finished with %s)\n", bench::machineLoad().c_str());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 5 && strcmp(argv[1], "--fetch") == 0) return fetch(argv[2], argv[3], atoi(argv[4]));
  int relay = bench::PacedRelay::main(argc, argv);
  if (relay >= 0) return relay;
  os::AppInfo::setApp("ploxaconnectsetup");
  char tmpl[] = "/tmp/http_download_bench.XXXXXX";
  if (!mkdtemp(tmpl)) return 1;
  std::string dir = tmpl;
  int rc = run(dir);
  if (system(("rm -rf '" + dir + "'").c_str()) != 0) return 1;
  return rc;
}
