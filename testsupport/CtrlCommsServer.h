// A stand-in for the installed server's control channel, for tests of its
// client and of the privileged helper: a child process listening on a local
// socket path that reads io::MsgIpc messages (each a one-byte-length name
// and a body in frames of a two-byte big-endian header: bit 15 marks the
// last frame, bits 0 to 14 the length), answers "verifyChannel" with
// "channelCreds" (or stays silent), and reports every message it receives
// to the test. It runs as a user of the test's choosing: the client reads
// the user of the process that listens. Written from the wire format, apart
// from the project's own io code, so that a fault on one side shows.
//
//   testsupport::CtrlCommsServer server({path});   // as this process's user
//   ... client sends "reload" ...
//   EXPECT_TRUE(server.waitFor("reload"));
#pragma once

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace testsupport {

class CtrlCommsServer {
public:
  struct Options {
    // The socket path; missing directories above it are made (mode 0755).
    std::string path;
    // The user the server listens as; -1 keeps this process's.
    long long uid = -1;
    // Whether "verifyChannel" is answered with "channelCreds".
    bool answer = true;
    // Messages sent on every connection before "channelCreds" (such as a
    // "getConfigReply").
    std::vector<std::pair<std::string, std::string>> sendFirst;
  };
  struct Message {
    std::string name;
    std::string body;
  };

  // Starts the server and waits until it listens; error() tells what went
  // wrong otherwise.
  explicit CtrlCommsServer(Options options) : options_(std::move(options)) { start(); }
  // Kills the server, reaps it and removes the socket file.
  ~CtrlCommsServer() {
    if (pid_ > 0) {
      ::kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    if (report_ >= 0) close(report_);
    if (listening_) unlink(options_.path.c_str());
  }
  CtrlCommsServer(const CtrlCommsServer&) = delete;
  CtrlCommsServer& operator=(const CtrlCommsServer&) = delete;

  // Empty once the server listens.
  const std::string& error() const { return error_; }

  // Every message received so far, in order.
  std::vector<Message> received(int waitMs = 0) {
    collect(waitMs);
    return messages_;
  }
  // Waits up to timeoutMs for a message named name; the first such one.
  bool waitFor(const std::string& name, Message* found = nullptr, int timeoutMs = 20000) {
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
      for (const Message& m : messages_)
        if (m.name == name) {
          if (found) *found = m;
          return true;
        }
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
          end - std::chrono::steady_clock::now());
      if (left.count() <= 0 || !collect(int(left.count()))) return false;
    }
  }

private:
  void start() {
    makeParents(options_.path);
    unlink(options_.path.c_str());
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    struct sockaddr_un sun = {};
    sun.sun_family = AF_UNIX;
    if (fd < 0 || options_.path.size() >= sizeof sun.sun_path) {
      error_ = "socket";
      if (fd >= 0) close(fd);
      return;
    }
    memcpy(sun.sun_path, options_.path.c_str(), options_.path.size() + 1);
    if (bind(fd, reinterpret_cast<struct sockaddr*>(&sun), sizeof sun) != 0) {
      error_ = "bind " + options_.path + ": " + strerror(errno);
      close(fd);
      return;
    }
    listening_ = true;
    // Anyone may connect: the server's user is what the test is about.
    chmod(options_.path.c_str(), 0666);
    int pipeFds[2];
    if (pipe2(pipeFds, O_CLOEXEC) != 0) {
      error_ = "pipe";
      close(fd);
      return;
    }
    pid_ = fork();
    if (pid_ == 0) {
      prctl(PR_SET_PDEATHSIG, SIGKILL);
      close(pipeFds[0]);
      serve(fd, pipeFds[1]);
      _exit(0);
    }
    close(fd);
    close(pipeFds[1]);
    report_ = pipeFds[0];
    if (pid_ < 0) {
      error_ = "fork";
      return;
    }
    std::string line;
    if (!readLine(line, 20000) || line != "ready") error_ = "server did not start: " + line;
  }

  static void makeParents(const std::string& path) {
    for (size_t at = path.find('/', 1); at != std::string::npos; at = path.find('/', at + 1))
      mkdir(path.substr(0, at).c_str(), 0755);
  }

  // The child: drops to the user, listens (a client reads the credentials
  // in force here), then serves one connection after another.
  void serve(int fd, int report) {
    if (options_.uid >= 0 && setuid(uid_t(options_.uid)) != 0) {
      writeAll(report, "setuid failed\n");
      return;
    }
    if (listen(fd, 8) != 0) {
      writeAll(report, "listen failed\n");
      return;
    }
    writeAll(report, "ready\n");
    for (;;) {
      int conn = accept4(fd, nullptr, nullptr, SOCK_CLOEXEC);
      if (conn < 0) {
        if (errno == EINTR) continue;
        return;
      }
      serveConnection(conn, report);
      close(conn);
    }
  }

  // Reads messages until the client goes, reporting each as a line of its
  // name, a blank and its body in hex.
  void serveConnection(int conn, int report) {
    std::string message;
    for (;;) {
      unsigned char header[2];
      if (!readFull(conn, header, 2)) return;
      size_t length = size_t(header[0] & 0x7f) << 8 | header[1];
      std::string payload(length, '\0');
      if (length > 0 && !readFull(conn, &payload[0], length)) return;
      message += payload;
      if (!(header[0] & 0x80) || message.empty()) continue;
      size_t nameLength = static_cast<unsigned char>(message[0]);
      std::string name = message.substr(1, nameLength);
      std::string body = message.size() > 1 + nameLength ? message.substr(1 + nameLength) : "";
      message.clear();
      static const char digits[] = "0123456789abcdef";
      std::string line = name + " ";
      for (unsigned char c : body) {
        line += digits[c >> 4];
        line += digits[c & 15];
      }
      writeAll(report, line + "\n");
      if (name == "verifyChannel" && options_.answer) {
        for (const auto& first : options_.sendFirst) sendMessage(conn, first.first, first.second);
        sendMessage(conn, "channelCreds", "");
      }
    }
  }

  // name and body in frames of at most 32766 bytes, the last one marked.
  static void sendMessage(int conn, const std::string& name, const std::string& body) {
    std::string message = std::string(1, char(name.size())) + name + body;
    std::string wire;
    size_t at = 0;
    do {
      size_t length = std::min<size_t>(message.size() - at, 32766);
      bool last = at + length == message.size();
      wire += char((last ? 0x80 : 0) | (length >> 8));
      wire += char(length & 0xff);
      wire.append(message, at, length);
      at += length;
    } while (at < message.size());
    send(conn, wire.data(), wire.size(), MSG_NOSIGNAL);
  }

  static bool readFull(int fd, void* buffer, size_t length) {
    char* at = static_cast<char*>(buffer);
    while (length > 0) {
      ssize_t n = read(fd, at, length);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return false;
      at += n;
      length -= size_t(n);
    }
    return true;
  }

  static void writeAll(int fd, const std::string& text) {
    size_t done = 0;
    while (done < text.size()) {
      ssize_t n = write(fd, text.data() + done, text.size() - done);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return;
      done += size_t(n);
    }
  }

  // Reads what the server reported, waiting up to waitMs for the first
  // piece; false when nothing came.
  bool collect(int waitMs) {
    std::string line;
    bool any = false;
    while (readLine(line, any ? 0 : waitMs)) {
      any = true;
      size_t space = line.find(' ');
      if (space == std::string::npos) continue;
      messages_.push_back({line.substr(0, space), unhex(line.substr(space + 1))});
    }
    return any;
  }

  bool readLine(std::string& line, int waitMs) {
    line.clear();
    while (report_ >= 0) {
      size_t nl = buffer_.find('\n');
      if (nl != std::string::npos) {
        line = buffer_.substr(0, nl);
        buffer_.erase(0, nl + 1);
        return true;
      }
      struct pollfd p = {report_, POLLIN, 0};
      int n = poll(&p, 1, waitMs);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return false;
      char chunk[4096];
      ssize_t got = read(report_, chunk, sizeof chunk);
      if (got <= 0) return false;
      buffer_.append(chunk, size_t(got));
    }
    return false;
  }

  static std::string unhex(const std::string& text) {
    std::string out;
    for (size_t i = 0; i + 1 < text.size(); i += 2)
      out += char(std::stoi(text.substr(i, 2), nullptr, 16));
    return out;
  }

  Options options_;
  pid_t pid_ = -1;
  int report_ = -1;
  bool listening_ = false;
  std::string buffer_;
  std::string error_;
  std::vector<Message> messages_;
};

}  // namespace testsupport
