// For the end-to-end HTTPS tests: the file server that the CTest fixture
// "https_server" runs (state directory in TQ_HTTPS_SERVER_DIR), what a
// request reported, and the SHA-256 of a body to compare with the file's.
// Include it only from tests that link http and crypto.
#pragma once

#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "testsupport/TempDir.h"
#include "testsupport/TestPki.h"
#include "tqcore/base/crypto/Sha.h"
#include "tqcore/base/http/HttpClient.h"
#include "tqcore/base/plat/Exception.h"
#include "tqcore/base/plat/Hex.h"

namespace testsupport {

// The fixture server's state directory, "" (with a test failure) when the
// test runs without the fixture.
inline std::string httpsFileServerDir() {
  const char* state = getenv("TQ_HTTPS_SERVER_DIR");
  if (!state) {
    ADD_FAILURE() << "TQ_HTTPS_SERVER_DIR is not set";
    return "";
  }
  return state;
}
// The port it listens on (0 when unknown).
inline int httpsFileServerPort() {
  std::string dir = httpsFileServerDir();
  return dir.empty() ? 0 : atoi(readFile(dir + "/port").c_str());
}
// The SHA-256 (hex) of a file it serves, by sha256sum.
inline std::string httpsFileServerSha256(const std::string& name) {
  return runCommand("sha256sum " + httpsFileServerDir() + "/files/" + name).substr(0, 64);
}

// The SHA-256 (hex) of bytes.
inline std::string sha256Hex(const std::string& bytes) {
  unsigned char digest[32];
  crypto::Sha sha(256);
  sha.update(int(bytes.size()), bytes.data());
  sha.finish(digest, sizeof digest);
  return plat::binToHex(digest, 32).str();
}

// Counts how a request ended, with the failure's text.
struct RequestOutcome : http::HttpCallback {
  bool acceptStatus(http::HttpRequest*, int) override { return true; }
  void requestDone(http::HttpRequest*) override { ++done; }
  void requestFailed(http::HttpRequest*, const plat::Exception& e) override {
    ++failed;
    error = e.str();
  }
  int done = 0, failed = 0;
  std::string error;
};

}  // namespace testsupport
