// A scripted server on 127.0.0.1 for connector tests: a thread accepts one
// connection per script in turn, runs play(fd, index) for it and closes it.
// Reads wait in steps of 50 ms and give up once the server stops, so a
// connection the code under test dropped never hangs the test. Declare it
// after the members play uses, so that it stops first.
//   testsupport::ScriptedServer server_{scripts_.size(), [this](int fd, size_t i) { ... }};
#pragma once

#include <poll.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <utility>

#include "testsupport/Loopback.h"

namespace testsupport {

class ScriptedServer {
public:
  ScriptedServer(size_t connections, std::function<void(int fd, size_t index)> play)
      : connections_(connections), play_(std::move(play)) {
    listenFd_ = listenOnLoopback(4, &port_);
    if (listenFd_ < 0) abort();
    thread_ = std::thread([this] { serve(); });
  }
  ~ScriptedServer() {
    stop_ = true;
    thread_.join();
    close(listenFd_);
  }
  ScriptedServer(const ScriptedServer&) = delete;
  ScriptedServer& operator=(const ScriptedServer&) = delete;

  int port() const { return port_; }
  std::string endpoint() const { return "127.0.0.1:" + std::to_string(port_); }
  int accepted() const { return accepted_; }

  // Waits until fd is readable; false once the server stops.
  bool wait(int fd) {
    while (!stop_) {
      pollfd p = {fd, POLLIN, 0};
      if (poll(&p, 1, 50) > 0) return true;
    }
    return false;
  }
  // One byte at a time, so nothing meant for whoever reads after the script
  // is taken; false once the peer ended or the server stops.
  bool readByte(int fd, char& c) { return wait(fd) && read(fd, &c, 1) == 1; }
  // Holds the connection until the peer closes it.
  void hold(int fd) {
    char c;
    while (readByte(fd, c)) {
    }
  }

private:
  void serve() {
    for (size_t i = 0; i < connections_; ++i) {
      if (!wait(listenFd_)) return;
      int fd = accept(listenFd_, nullptr, nullptr);
      if (fd < 0) return;
      ++accepted_;
      play_(fd, i);
      close(fd);
    }
  }

  size_t connections_;
  std::function<void(int, size_t)> play_;
  int listenFd_ = -1;
  int port_ = 0;
  std::atomic<bool> stop_{false};
  std::atomic<int> accepted_{0};
  std::thread thread_;
};

}  // namespace testsupport
