// A request built from outside text: the input holds the method, the URI,
// a header name and its value, separated by NUL bytes (a URI without "://"
// is put behind "http://fuzz.example"). The client allows plain HTTP only;
// asking it for a scheme it does not allow is a caller's fault that stops
// on an assertion, so URIs whose scheme parses as "https" are skipped. The
// request goes out through the client over a socket pair. Either it is
// refused (by createRequest, or through its failure path with nothing
// written), or the bytes written are exactly one request line and one
// header block: two blanks on the first line, which ends in " HTTP/1.1",
// every line a token, ": " and a value, every CR followed by LF and every
// LF preceded by CR, and the one "\r\n\r\n" at the very end.
// fuzz-link: http
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "fuzz/FuzzCheck.h"
#include "tqcore/base/http/RequestHead.h"
#include "tqcore/base/http/native/NativeHttpClient.h"
#include "tqcore/base/io/EndpointUri.h"
#include "tqcore/base/io/FdIo.h"
#include "tqcore/base/io/FdSelectManager.h"
#include "tqcore/base/os/AppInfo.h"
#include "tqcore/base/plat/Exception.h"

namespace {

// Hands over the client's end of the pair, once; until then the end is the
// caller's to close.
class PairConnector : public io::IoConnectorBase {
public:
  explicit PairConnector(int* fd) : fd_(fd) {}
  void startConnect() override {
    int fd = *fd_;
    *fd_ = -1;
    notifyConnected(new io::FdIo(fd));
  }
  void cancel() override { timer.cancel(); }

private:
  int* fd_;
};

class PairClient : public http::NativeHttpClient {
public:
  explicit PairClient(int* fd) : fd_(fd) { setAllowedSchemes("http"); }

protected:
  io::IoConnector* makeTcpConnector(const char*, int) override { return new PairConnector(fd_); }

private:
  int* fd_;
};

struct Outcome : http::HttpCallback {
  bool acceptStatus(http::HttpRequest*, int) override { return true; }
  void requestDone(http::HttpRequest*) override { ++reports; }
  void requestFailed(http::HttpRequest*, const plat::Exception&) override {
    ++reports;
    ++failed;
  }
  int reports = 0, failed = 0;
};

std::string readAvailable(int fd) {
  std::string text;
  char buf[4096];
  pollfd p = {fd, POLLIN, 0};
  while (poll(&p, 1, 0) > 0) {
    ssize_t n = read(fd, buf, sizeof buf);
    if (n <= 0) break;
    text.append(buf, size_t(n));
  }
  return text;
}

void checkOneHead(const std::string& written) {
  size_t end = written.find("\r\n\r\n");
  FUZZ_CHECK(end != std::string::npos && end + 4 == written.size());
  for (size_t i = 0; i < written.size(); ++i) {
    if (written[i] == '\n') FUZZ_CHECK(i > 0 && written[i - 1] == '\r');
    if (written[i] == '\r') FUZZ_CHECK(i + 1 < written.size() && written[i + 1] == '\n');
  }
  size_t lineEnd = written.find("\r\n");
  std::string line = written.substr(0, lineEnd);
  size_t blanks = 0;
  for (char c : line) blanks += c == ' ';
  FUZZ_CHECK(blanks == 2);
  FUZZ_CHECK(line.size() > 9 && line.compare(line.size() - 9, 9, " HTTP/1.1") == 0);
  for (size_t at = lineEnd + 2; at < end + 2;) {
    size_t next = written.find("\r\n", at);
    std::string header = written.substr(at, next - at);
    size_t colon = header.find(": ");
    FUZZ_CHECK(colon != std::string::npos && http::isHttpToken(header.substr(0, colon)));
    at = next + 2;
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  os::AppInfo::setApp("ploxaconnectsetup");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 4096) return 0;
  std::vector<std::string> fields(1);
  for (size_t i = 0; i < size; ++i) {
    if (data[i] == 0 && fields.size() < 4)
      fields.emplace_back();
    else
      fields.back() += char(data[i]);
  }
  bool header = fields.size() >= 3;
  fields.resize(4);
  std::string uri = fields[1];
  if (uri.find("://") == std::string::npos) uri = "http://fuzz.example" + uri;
  try {
    io::EndpointUri parts;
    parts.parse(uri.c_str());
    if (parts.scheme.get() && std::string(parts.scheme.get()) == "https") return 0;
  } catch (const plat::Exception&) {
  }

  io::FdSelectManager manager;
  int fds[2];
  FUZZ_CHECK(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds) == 0);
  int clientEnd = fds[0];
  std::string written;
  Outcome outcome;
  {
    PairClient client(&clientEnd);
    std::unique_ptr<http::HttpRequest> request;
    try {
      request.reset(client.createRequest(fields[0].c_str(), uri.c_str()));
    } catch (const plat::Exception&) {
    }
    if (request) {
      if (header) request->setHeader(fields[2].c_str(), fields[3].c_str());
      request->setTimeout(-1);
      request->start(&outcome);
      for (int i = 0; i < 50 && outcome.reports == 0 && written.empty(); ++i) {
        manager.processEvents(0);
        written = readAvailable(fds[1]);
      }
      if (outcome.failed) {
        FUZZ_CHECK(written.empty());
      } else {
        FUZZ_CHECK(!written.empty());
        checkOneHead(written);
      }
      request.reset();
    }
    for (int i = 0; i < 3; ++i) manager.processEvents(0);
  }
  if (clientEnd >= 0) close(clientEnd);
  close(fds[1]);
  return 0;
}
