// Download speed of the HTTP client: a 100 MiB body from a plain-HTTP
// server on 127.0.0.1 (on a thread of its own), with a Content-Length and
// in chunked encoding, against curl fetching the same URL to /dev/null in
// the same run. Prints MB/s of each and the ratio (curl / client; the goal
// is at most 1.2), and the least CPU time of a download on each side (the
// client's thread alone; steadier than the wall time on a busy machine).
// Without curl only the client is measured.
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "testsupport/Loopback.h"
#include "tqcore/base/http/native/NativeHttpClient.h"
#include "tqcore/base/io/FdSelectManager.h"
#include "tqcore/base/os/AppInfo.h"
#include "tqcore/base/plat/Exception.h"

namespace {

using Clock = std::chrono::steady_clock;

const int BodySize = 100 * 1024 * 1024;
const int ChunkSize = 1024 * 1024;
const int Rounds = 3;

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
      int fd = accept(listener_, nullptr, nullptr);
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

// Seconds for one download by the client; negative on failure.
double clientDownload(http::HttpClient& client, io::FdSelectManager& manager,
                      const std::string& uri) {
  Clock::time_point start = Clock::now();
  std::unique_ptr<http::HttpRequest> request(client.createRequest("GET", uri.c_str()));
  request->setMaxBodySize(BodySize);
  request->setTimeout(120000);
  Waiter waiter;
  request->start(&waiter);
  while (!waiter.done) manager.processEvents(100);
  double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  if (waiter.failed || request->getResponseBody()->length() != BodySize) return -1;
  return seconds;
}

double curlDownload(const std::string& uri) {
  std::string command = "curl -s -f -o /dev/null '" + uri + "'";
  Clock::time_point start = Clock::now();
  if (system(command.c_str()) != 0) return -1;
  return std::chrono::duration<double>(Clock::now() - start).count();
}

double cpuSeconds(int who) {
  rusage u;
  getrusage(who, &u);
  return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
         double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

double best(const std::vector<double>& times) {
  double b = -1;
  for (double t : times)
    if (t > 0 && (b < 0 || t < b)) b = t;
  return b;
}

double mbPerSecond(double seconds) {
  return seconds > 0 ? BodySize / seconds / 1e6 : 0;
}

}  // namespace

int main() {
  os::AppInfo::setApp("ploxaconnectsetup");
  bool haveCurl = system("curl --version >/dev/null 2>&1") == 0;
  if (!haveCurl) printf("curl not found: measuring the client only\n");
  Server server;
  io::FdSelectManager manager;
  std::unique_ptr<http::NativeHttpClient> client(http::createPlainHttpClient());
  for (const char* path : {"/length", "/chunked"}) {
    std::string uri = "http://127.0.0.1:" + std::to_string(server.port()) + path;
    std::vector<double> ours, theirs;
    std::vector<double> ourCpu, theirCpu;
    for (int i = 0; i < Rounds; i++) {
      double cpu = cpuSeconds(RUSAGE_THREAD);
      ours.push_back(clientDownload(*client, manager, uri));
      ourCpu.push_back(cpuSeconds(RUSAGE_THREAD) - cpu);
      if (!haveCurl) continue;
      cpu = cpuSeconds(RUSAGE_CHILDREN);
      theirs.push_back(curlDownload(uri));
      theirCpu.push_back(cpuSeconds(RUSAGE_CHILDREN) - cpu);
    }
    double o = best(ours), t = best(theirs);
    printf("%-9s client %8.1f MB/s (cpu %4.0f ms)", path + 1, mbPerSecond(o), best(ourCpu) * 1e3);
    if (haveCurl && o > 0 && t > 0)
      printf("   curl %8.1f MB/s (cpu %4.0f ms)   ratio curl/client %.2f", mbPerSecond(t),
             best(theirCpu) * 1e3, o / t);
    printf("\n");
  }
  client.reset();
  return 0;
}
