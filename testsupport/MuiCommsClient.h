// A client of the automation server (mui::MuiComms) for tests and the
// end-to-end harness: it connects to the server's socket, sends command
// lines and reads each answer by its command's shape, every read bounded by
// a deadline. No test framework needed.
//
//   testsupport::MuiCommsClient client;
//   client.connect(path);
//   EXPECT_EQ("1\n\n", client.ask("click demo.buttons.layout.ok"));
//
// The shapes: an answer is lines up to an empty line, except that
// - "dialogs", "listitems" and "checklayout" with nothing to list answer
//   two line feeds;
// - a progress bar's items ("49%") are one line without an empty line;
// - a splitter's state ("element Splitter") holds an empty line of its own.
#pragma once

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <string>

namespace testsupport {

class MuiCommsClient {
public:
  // What ask answers when the deadline passes: the text read so far follows.
  static constexpr const char* TimedOut = "<timed out>";
  // What ask answers when the server closed the connection first.
  static constexpr const char* Closed = "<closed>";

  MuiCommsClient() = default;
  ~MuiCommsClient() { close(); }
  MuiCommsClient(const MuiCommsClient&) = delete;
  MuiCommsClient& operator=(const MuiCommsClient&) = delete;

  // Connects to the socket at path; false on failure.
  bool connect(const std::string& path) {
    close();
    struct sockaddr_un address;
    if (path.size() >= sizeof address.sun_path) return false;
    fd_ = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd_ < 0) return false;
    memset(&address, 0, sizeof address);
    address.sun_family = AF_UNIX;
    memcpy(address.sun_path, path.c_str(), path.size());
    if (::connect(fd_, reinterpret_cast<struct sockaddr*>(&address), sizeof address) != 0) {
      close();
      return false;
    }
    return true;
  }
  bool isConnected() const { return fd_ >= 0; }
  void close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    closed_ = false;
    buffer_.clear();
  }

  // Writes bytes as they are (several commands, part of one); false when
  // the write fails.
  bool send(const std::string& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
      ssize_t n = ::send(fd_, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
      if (n <= 0) return false;
      done += size_t(n);
    }
    return true;
  }

  // Sends line and a line feed, then reads its answer (readAnswer).
  std::string ask(const std::string& line, int timeoutMs = 20000) {
    if (!send(line + "\n")) return Closed;
    return readAnswer(line, timeoutMs);
  }

  // Reads the answer to the command line sent before, whole: payload and
  // the closing empty line. On a time-out or a closed connection the answer
  // is TimedOut or Closed followed by what was read.
  std::string readAnswer(const std::string& line, int timeoutMs = 20000) {
    Deadline deadline(timeoutMs);
    std::string command = line.substr(0, line.find(' '));
    bool emptyListing = command == "dialogs" || command == "listitems" || command == "checklayout";
    std::string answer, previous, next;
    for (bool first = true;; first = false) {
      if (!readLine(next, deadline)) return failure(answer, deadline);
      answer += next + "\n";
      if (first && command == "listitems" && isPercent(next)) return answer;
      if (next.empty()) {
        bool more = (first && emptyListing) ||
                    (command == "state" && previous == "element Splitter");
        if (more) {
          if (!readLine(next, deadline)) return failure(answer, deadline);
          answer += next + "\n";
        }
        return answer;
      }
      previous = next;
    }
  }

  // True when nothing arrives within ms (the connection stays open).
  bool silentFor(int ms) {
    if (!buffer_.empty()) return false;
    struct pollfd p = {fd_, POLLIN, 0};
    return poll(&p, 1, ms) == 0;
  }

  // True when the server closes the connection within ms; what arrives
  // before goes to received.
  bool waitClosed(int ms, std::string* received = nullptr) {
    Deadline deadline(ms);
    for (;;) {
      int left = deadline.leftMs();
      if (left <= 0) return false;
      struct pollfd p = {fd_, POLLIN, 0};
      if (poll(&p, 1, left) <= 0) continue;
      char chunk[4096];
      ssize_t n = recv(fd_, chunk, sizeof chunk, 0);
      if (n <= 0) return true;
      if (received) received->append(chunk, size_t(n));
    }
  }

private:
  struct Deadline {
    explicit Deadline(int ms)
        : end(std::chrono::steady_clock::now() + std::chrono::milliseconds(ms)) {}
    int leftMs() const {
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
          end - std::chrono::steady_clock::now());
      return left.count() > 0 ? int(left.count()) : 0;
    }
    std::chrono::steady_clock::time_point end;
  };

  static bool isPercent(const std::string& text) {
    if (text.size() < 2 || text.back() != '%') return false;
    return text.find_first_not_of("0123456789") == text.size() - 1;
  }

  std::string failure(const std::string& answer, const Deadline& deadline) const {
    return std::string(closed_ || deadline.leftMs() > 0 ? Closed : TimedOut) + answer + buffer_;
  }

  // One line without its line feed; false on a time-out or the end.
  bool readLine(std::string& line, const Deadline& deadline) {
    for (;;) {
      size_t lf = buffer_.find('\n');
      if (lf != std::string::npos) {
        line = buffer_.substr(0, lf);
        buffer_.erase(0, lf + 1);
        return true;
      }
      if (closed_) return false;
      int left = deadline.leftMs();
      if (left <= 0) return false;
      struct pollfd p = {fd_, POLLIN, 0};
      if (poll(&p, 1, left) <= 0) continue;
      char chunk[4096];
      ssize_t n = recv(fd_, chunk, sizeof chunk, 0);
      if (n <= 0) {
        closed_ = true;
        continue;
      }
      buffer_.append(chunk, size_t(n));
    }
  }

  int fd_ = -1;
  bool closed_ = false;
  std::string buffer_;
};

}  // namespace testsupport
