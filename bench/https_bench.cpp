// HTTPS download of 100 MiB from testsupport/https_server.py on 127.0.0.1
// through ssl::SslConnector and ssl::SslIo, against curl fetching the same
// URL to /dev/null in the same run. The server offers one cipher suite
// (ECDHE-RSA-AES128-GCM-SHA256), so both clients use the same one.
// Counters: MB/s of each; compare the two lines' bytes_per_second.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "testsupport/ChildProcess.h"
#include "testsupport/Loopback.h"
#include "tqcore/base/io/FdIo.h"
#include "tqcore/base/io/FdSelectManager.h"
#include "tqcore/base/rdr/InStream.h"
#include "tqcore/base/rdr/OutStream.h"
#include "tqcore/libs/ssl/SslCertificate.h"
#include "tqcore/libs/ssl/SslConnector.h"
#include "tqcore/libs/ssl/SslTrustManager.h"
#include "tqcore/libs/ssl/SslVerifier.h"

namespace {

// The size of the big.bin file the server is told to make: 100 << 20 is 104857600 bytes. Both
// benchmarks also report it as the bytes processed per iteration.
const long long kSize = 100LL << 20;

// Runs the command through the shell and collects all of its standard output. If popen fails, or
// pclose reports a nonzero status (a failing exit or a signal), it prints the command and its
// output and aborts the process.
std::string run(const std::string& command) {
  std::string out;
  FILE* p = popen(command.c_str(), "r");
  if (!p) abort();
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  if (pclose(p) != 0) {
    fprintf(stderr, "failed: %s\n%s", command.c_str(), out.c_str());
    abort();
  }
  return out;
}

// The test PKI and the server, made once for the run.
struct Fixture {
  // The order matters: the PKI script must write the leaf, key and chain files before the server
  // starts with them. The root is read last.
  Fixture() {
    char tmpl[] = "/tmp/https_bench.XXXXXX";
    dir = mkdtemp(tmpl);
    std::string src = TQ_SOURCE_DIR;
    run("sh " + src + "/testsupport/make_test_pki.sh " + dir + "/pki 2>&1");
    std::string script = src + "/testsupport/https_server.py";
    std::string pki = dir + "/pki/";
    // The server's first line must be "PORT " followed by a nonzero number. Anything else aborts
    // the run.
    std::string line = server.start({"python3", script, "--dir", dir + "/files", "--cert", pki + "leaf.crt",
                                     "--key", pki + "leaf.key", "--chain", pki + "inter.crt", "--ciphers",
                                     "ECDHE-RSA-AES128-GCM-SHA256", "--make", "big.bin:" + std::to_string(kSize),
                                     "--lifetime", "1800"});
    if (line.compare(0, 5, "PORT ") != 0) abort();
    port = atoi(line.c_str() + 5);
    if (port == 0) abort();
    // The whole of root.crt is read as PEM text. It is the only certificate the SslConnector
    // benchmark's trust manager gets.
    std::ifstream in(dir + "/pki/root.crt");
    std::ostringstream pem;
    pem << in.rdbuf();
    root = pem.str();
  }
  ~Fixture() {
    server.stop();
    run("rm -rf " + dir);
  }
  std::string dir, root;
  testsupport::ChildProcess server;
  int port = 0;
};

// The function-local static is built on the first call from either benchmark, so both share one
// server and one PKI. It is destroyed, and the directory removed, at program exit.
Fixture& fixture() {
  static Fixture f;
  return f;
}

// Opens a plain TCP socket to the loopback port and hands it to notifyConnected, wrapped and named
// "localhost:port", for the SSL layer to run over.
class Connector : public io::IoConnectorBase {
public:
  explicit Connector(int port) : port_(port) {}
  void startConnect() override {
    int fd = testsupport::connectToLoopback(port_);
    if (fd < 0) abort();
    std::string name = "localhost:" + std::to_string(port_);
    notifyConnected(new io::NamedIo(new io::FdIo(fd), name.c_str(), "127.0.0.1", name.c_str(),
                                    nullptr));
  }
  void cancel() override { timer.cancel(); }

private:
  int port_;
};

// Sends the GET when connected and counts the answer's bytes.
struct Download : io::IoConnected, io::IoHandler {
  // The Io is kept so the benchmark can shut it down after the body arrives. The minimal GET is
  // flushed at once.
  void ioConnected(io::IoConnector&, io::Io* io) override {
    conn = io;
    io->setHandler(this);
    std::string request = "GET /files/big.bin HTTP/1.1\r\nHost: localhost\r\n\r\n";
    io->getOutStream()->writeBytes(request.data(), int(request.size()));
    io->getOutStream()->flush();
  }
  void ioConnectFailed(io::IoConnector&, const plat::Exception& e) override {
    fprintf(stderr, "connect failed: %s\n", e.str());
    abort();
  }
  // Takes every byte that is available without blocking, counts it and skips past it. So received
  // counts the response headers as well as the body.
  void ioReadable(io::Io& io) override {
    rdr::InStream& in = *io.getInStream();
    while (in.check(false, 1)) {
      received += in.nUnread();
      in.setPtr(in.getEnd());
      in.setCheckpoint();
    }
  }
  void ioWritable(io::Io&) override {}
  void ioShutdown(io::Io&) override {}
  io::Io* conn = nullptr;
  long long received = 0;
};

void BM_SslConnectorDownload(benchmark::State& state) {
  Fixture& f = fixture();
  io::FdSelectManager manager;
  // The trust manager is built once, outside the timed loop. Each iteration makes a fresh
  // connector and Download, so every round pays a full handshake.
  std::unique_ptr<ssl::SslTrustManager> trust = ssl::SslTrustManager::create();
  trust->addCertificate(*ssl::SslCertificate::create(f.root.c_str()));
  for (auto _ : state) {
    std::string endpoint = "localhost:" + std::to_string(f.port);
    ssl::SslConnector connector(new Connector(f.port), &ssl::SslPublicHttpsVerifier::instance(),
                                trust.get(), endpoint.c_str(), nullptr);
    Download download;
    connector.start(&download);
    // The headers come on top of the body.
    while (download.received < kSize) manager.processEvents(1000);
    download.conn->shutdown(false, false);
    // Three event passes with a zero timeout let the shutdown's pending events run before the
    // connector and download go out of scope.
    for (int i = 0; i < 3; ++i) manager.processEvents(0);
  }
  // Only the body counts as processed bytes, not the headers.
  state.SetBytesProcessed(state.iterations() * kSize);
}
BENCHMARK(BM_SslConnectorDownload)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

void BM_CurlDownload(benchmark::State& state) {
  Fixture& f = fixture();
  // curl is limited to the server's one cipher suite and trusts only the test root, so both
  // clients use the same cipher.
  std::string command = "curl -sS -o /dev/null --ciphers ECDHE-RSA-AES128-GCM-SHA256 --cacert " +
                        f.dir + "/pki/root.crt https://localhost:" + std::to_string(f.port) +
                        "/files/big.bin";
  // Each iteration starts a new curl process, so its time includes the process start as well as
  // the handshake.
  for (auto _ : state) run(command);
  state.SetBytesProcessed(state.iterations() * kSize);
}
BENCHMARK(BM_CurlDownload)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

}  // namespace
