// For the TLS tests: `openssl s_server` on a free loopback port, killed
// when the object goes (and by the kernel should the test process die
// first), and a connector that hands over a plain loopback connection
// named after the endpoint it was given.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "testsupport/ChildProcess.h"
#include "testsupport/Loopback.h"
#include "testsupport/TempDir.h"
#include "testsupport/TestPki.h"
#include "tqcore/base/io/FdIo.h"
#include "tqcore/base/io/Io.h"

namespace testsupport {

class OpensslServer {
public:
  explicit OpensslServer(std::vector<std::string> args) {
    std::string outFile = dir_.file("server.out");
    int stdinPipe[2];
    EXPECT_EQ(0, pipe(stdinPipe));
    std::vector<std::string> argv = {"openssl", "s_server", "-accept", "127.0.0.1:0"};
    argv.insert(argv.end(), args.begin(), args.end());
    pid_ = fork();
    if (pid_ == 0) {
      prctl(PR_SET_PDEATHSIG, SIGKILL);
      dup2(stdinPipe[0], 0);
      int out = open(outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      dup2(out, 1);
      dup2(out, 2);
      close(stdinPipe[1]);
      std::vector<char*> cargv;
      for (std::string& a : argv) cargv.push_back(a.data());
      cargv.push_back(nullptr);
      execvp("openssl", cargv.data());
      _exit(127);
    }
    close(stdinPipe[0]);
    fcntl(stdinPipe[1], F_SETFD, FD_CLOEXEC);
    stdin_ = stdinPipe[1];
    for (int i = 0; i < 400 && port_ == 0; ++i) {
      std::string text = readOutput();
      size_t at = text.find("ACCEPT 127.0.0.1:");
      if (at != std::string::npos && text.find('\n', at) != std::string::npos)
        port_ = atoi(text.c_str() + at + 17);
      else
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    EXPECT_NE(0, port_) << readOutput();
  }
  ~OpensslServer() {
    kill();
    if (stdin_ >= 0) close(stdin_);
  }

  int port() const { return port_; }
  std::string endpoint(const char* host = "localhost") const {
    return std::string(host) + ":" + std::to_string(port_);
  }
  // The server sends text to its client.
  void send(const std::string& text) {
    EXPECT_EQ(ssize_t(text.size()), write(stdin_, text.data(), text.size()));
  }
  // Ends the server at once: its connection closes without close_notify.
  void kill() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }
  // What the server printed so far.
  std::string readOutput() {
    std::ifstream in(dir_.file("server.out"));
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
  }

private:
  testsupport::TempDir dir_;
  pid_t pid_ = -1;
  int stdin_ = -1;
  int port_ = 0;
};

// testsupport/https_server.py serving files of a temporary directory with
// the given certificate (a name of the test PKI with its .crt and .key) and
// intermediates; killed when the object goes.
class PythonHttpsServer {
public:
  PythonHttpsServer(const std::string& cert, const std::string& chain,
                    std::vector<std::string> extra = {}) {
    std::vector<std::string> argv = {"python3", sourceFile("testsupport/https_server.py"),
                                     "--dir", dir_.file("files"),
                                     "--cert", testPkiFile(cert + ".crt"),
                                     "--key", testPkiFile(cert + ".key"),
                                     "--lifetime", "300"};
    if (!chain.empty()) {
      argv.push_back("--chain");
      argv.push_back(testPkiFile(chain));
    }
    argv.insert(argv.end(), extra.begin(), extra.end());
    std::string line = process_.start(argv);
    if (line.compare(0, 5, "PORT ") == 0) port_ = atoi(line.c_str() + 5);
    EXPECT_NE(0, port_) << line;
  }
  int port() const { return port_; }
  std::string endpoint(const char* host = "localhost") const {
    return std::string(host) + ":" + std::to_string(port_);
  }
  // The directory served.
  std::string file(const std::string& name) const { return dir_.file("files") + "/" + name; }

private:
  testsupport::TempDir dir_;
  ChildProcess process_;
  int port_ = 0;
};

// Records what a connector reported: the connection or the failure's text.
struct ConnectOutcome : io::IoConnected {
  void ioConnected(io::IoConnector&, io::Io* io) override {
    ++calls;
    conn = io;
  }
  void ioConnectFailed(io::IoConnector&, const plat::Exception& e) override {
    ++calls;
    error = e.str();
  }
  int calls = 0;
  io::Io* conn = nullptr;
  std::string error;
};

// Connects to 127.0.0.1:port from the event loop and hands over the
// descriptor connection, named peerEndpoint.
class LoopbackConnector : public io::IoConnectorBase {
public:
  LoopbackConnector(int port, const std::string& peerEndpoint)
      : port_(port), peerEndpoint_(peerEndpoint) {}
  void startConnect() override {
    int fd = connectToLoopback(port_);
    if (fd < 0) {
      notifyFailed(plat::Exception("connect failed"));
      return;
    }
    io::Io* io = new io::NamedIo(new io::FdIo(fd), peerEndpoint_.c_str(), "127.0.0.1",
                                 peerEndpoint_.c_str(), nullptr);
    notifyConnected(io);
  }
  void cancel() override { timer.cancel(); }

private:
  int port_;
  std::string peerEndpoint_;
};

}  // namespace testsupport
