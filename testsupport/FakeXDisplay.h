// An X display that records connections: a listener on 127.0.0.1 at the
// TCP port of a free display number (6000 + n), whose DISPLAY value is
// "127.0.0.1:n". Each connection is counted and closed at once, so a client
// that tries it fails to open the display rather than waiting. For checking
// that a program never connects to X, and how it copes when it cannot.
//   testsupport::FakeXDisplay x;
//   setenv("DISPLAY", x.display().c_str(), 1);  ... EXPECT_EQ(0, x.connections());
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <string>
#include <thread>

namespace testsupport {

class FakeXDisplay {
public:
  FakeXDisplay() {
    for (int n = 90; n < 190 && fd_ < 0; n++) {
      int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
      sockaddr_in addr{};
      addr.sin_family = AF_INET;
      addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
      addr.sin_port = htons(uint16_t(6000 + n));
      if (bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 && listen(fd, 16) == 0) {
        fd_ = fd;
        display_ = "127.0.0.1:" + std::to_string(n);
      } else {
        close(fd);
      }
    }
    if (fd_ < 0) return;
    thread_ = std::thread([this] {
      for (;;) {
        int conn = accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (conn < 0 || stopping_) {
          if (conn >= 0) close(conn);
          return;
        }
        connections_++;
        close(conn);
      }
    });
  }
  ~FakeXDisplay() {
    if (fd_ < 0) return;
    stopping_ = true;
    shutdown(fd_, SHUT_RDWR);
    thread_.join();
    close(fd_);
  }
  FakeXDisplay(const FakeXDisplay&) = delete;
  FakeXDisplay& operator=(const FakeXDisplay&) = delete;

  // The DISPLAY value, "" when no port was free.
  const std::string& display() const { return display_; }
  int connections() const { return connections_; }

private:
  int fd_ = -1;
  std::string display_;
  std::thread thread_;
  std::atomic<int> connections_{0};
  std::atomic<bool> stopping_{false};
};

}  // namespace testsupport
