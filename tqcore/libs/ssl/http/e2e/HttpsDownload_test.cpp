// Downloads from the HTTPS file server of the CTest fixture "https_server"
// (its state directory in TQ_HTTPS_SERVER_DIR) through connectors of the
// custom TLS factory that trusts the test root: the body's SHA-256 must
// equal sha256sum's of the served file, by address and by name.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "testsupport/TestPki.h"
#include "testsupport/TlsTestServer.h"
#include "tqcore/base/crypto/Sha.h"
#include "tqcore/base/io/FdSelectManager.h"
#include "tqcore/base/plat/Hex.h"
#include "tqcore/base/rdr/InStream.h"
#include "tqcore/base/rdr/OutStream.h"
#include "tqcore/libs/ssl/http/SslFactories.h"

namespace ssl {
namespace {

std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Sends a GET when connected; hashes the body that follows the headers.
struct Download : io::IoConnected, io::IoHandler {
  explicit Download(const std::string& path) : path(path), sha(256) {}
  void ioConnected(io::IoConnector&, io::Io* io) override {
    conn = io;
    io->setHandler(this);
    std::string request = "GET " + path + " HTTP/1.1\r\nHost: localhost\r\n\r\n";
    io->getOutStream()->writeBytes(request.data(), int(request.size()));
    io->getOutStream()->flush();
  }
  void ioConnectFailed(io::IoConnector&, const plat::Exception& e) override { error = e.str(); }
  void ioReadable(io::Io& io) override {
    rdr::InStream& in = *io.getInStream();
    try {
      while (in.check(false, 1)) {
        const char* p = reinterpret_cast<const char*>(in.getPtr());
        int n = in.nUnread();
        if (!inBody) {
          headers.append(p, size_t(n));
          size_t end = headers.find("\r\n\r\n");
          if (end != std::string::npos) {
            inBody = true;
            std::string rest = headers.substr(end + 4);
            headers.resize(end);
            sha.update(int(rest.size()), rest.data());
            bodyBytes += long(rest.size());
          }
        } else {
          sha.update(n, p);
          bodyBytes += n;
        }
        in.setPtr(in.getEnd());
        in.setCheckpoint();
      }
    } catch (const plat::Exception& e) {
      error = e.str();
    }
  }
  void ioWritable(io::Io&) override {}
  void ioShutdown(io::Io&) override {}

  std::string digest() {
    unsigned char out[32];
    sha.finish(out, sizeof out);
    return plat::binToHex(out, 32).str();
  }

  std::string path;
  crypto::Sha sha;
  io::Io* conn = nullptr;
  std::string headers, error;
  bool inBody = false;
  long bodyBytes = 0;
};

TEST(HttpsDownload, BodyOfFiveMebibytesMatchesTheServedFileByAddressAndByName) {
  const char* state = getenv("TQ_HTTPS_SERVER_DIR");
  ASSERT_NE(nullptr, state);
  int port = atoi(readFile(std::string(state) + "/port").c_str());
  ASSERT_NE(0, port);
  std::string file = std::string(state) + "/files/random5m.bin";
  std::string expected = testsupport::runCommand("sha256sum " + file).substr(0, 64);
  ASSERT_EQ(64u, expected.size());

  CustomSslFactory factory;
  factory.addTrustedPem(readFile(testsupport::testPkiFile("root.crt")).c_str(), -1, true);
  io::FdSelectManager manager;
  for (const char* host : {"127.0.0.1", "localhost"}) {
    SCOPED_TRACE(host);
    std::string endpoint = std::string(host) + ":" + std::to_string(port);
    bool address = std::string(host) == "127.0.0.1";
    Download download("/files/random5m.bin");
    std::unique_ptr<io::IoConnector> connector(
        factory.makeConnector(new testsupport::LoopbackConnector(port, endpoint),
                              address ? nullptr : endpoint.c_str()));
    connector->start(&download);
    for (int i = 0; i < 1200 && download.error.empty() && download.bodyBytes < 5242880; ++i)
      manager.processEvents(50);
    EXPECT_EQ("", download.error);
    EXPECT_EQ(0u, download.headers.find("HTTP/1.1 200 "));
    EXPECT_EQ(5242880, download.bodyBytes);
    EXPECT_EQ(expected, download.digest());
    if (download.conn) download.conn->shutdown(false, false);
    connector.reset();
    for (int i = 0; i < 5; ++i) manager.processEvents(10);
  }
}

}  // namespace
}  // namespace ssl
