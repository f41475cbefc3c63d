// Downloads from a Python HTTPS server on 127.0.0.1 with a certificate of
// the test CA, through the native HTTP client trusting that CA. The
// monotonic clock stands still unless the test advances it, so the number
// of progress calls does not depend on how fast the machine is: the
// server's "hold" paths send half the body and wait for a release file.
#include "libs/tqSetup/Download.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "testsupport/LoopTest.h"
#include "testsupport/TempDir.h"
#include "testsupport/TestPki.h"
#include "testsupport/TlsTestServer.h"
#include "tqcore/base/http/native/NativeHttpClient.h"
#include "tqcore/base/io/FdSelectManager.h"
#include "tqcore/base/os/AppInfo.h"
#include "tqcore/libs/ssl/http/SslFactories.h"

namespace tqSetup {
namespace {

// The User-Agent names the application.
const bool appSet = (os::AppInfo::setApp("ploxaconnectsetup"), true);

struct Progress {
  int64_t received, total;
};

// Records what the download told its owner.
struct Owner : Download::Callback {
  bool acceptStatus(http::HttpRequest*, int) override {
    ++statusAsked;
    return true;
  }
  void requestDone(http::HttpRequest* request) override {
    ++done;
    http::SharedBody b = request->getResponseBody();
    body.assign(reinterpret_cast<const char*>(b->data()), size_t(b->length()));
  }
  void requestFailed(http::HttpRequest*, const plat::Exception& e) override {
    ++failed;
    error = e.str();
  }
  void requestProgress(http::HttpRequest*, int64_t received, int64_t total) override {
    progress.push_back({received, total});
    if (deleteOnProgress) download.reset();
  }
  std::unique_ptr<Download> download;
  bool deleteOnProgress = false;
  int statusAsked = 0, done = 0, failed = 0;
  std::string body, error;
  std::vector<Progress> progress;
};

class DownloadTest : public ::testing::Test {
protected:
  DownloadTest() : server_("leaf", "inter.crt") {
    auto* factory = new ssl::CustomSslFactory();
    factory->addTrustedPem(testsupport::readFile(testsupport::testPkiFile("root.crt")).c_str(), -1,
                           true);
    client_.reset(new http::NativeHttpClient(factory));
  }
  ~DownloadTest() override {
    owner_.download.reset();
    for (int i = 0; i < 5; ++i) manager_.processEvents(10);
    client_.reset();
  }

  // A file of size bytes with a repeating pattern, served as name.
  std::string serve(const std::string& name, size_t size) {
    std::string bytes(size, '\0');
    for (size_t i = 0; i < size; ++i) bytes[i] = char((i * 7 + i / 251) & 0xff);
    std::ofstream(server_.file(name), std::ios::binary) << bytes;
    return bytes;
  }
  std::string uri(const std::string& path) { return "https://" + server_.endpoint("127.0.0.1") + path; }
  void start(const std::string& path) {
    owner_.download.reset(new Download(&owner_, *client_, uri(path).c_str()));
  }
  bool runUntil(const std::function<bool()>& done) {
    return testsupport::runUntil(manager_, done, 60);
  }
  bool ended() const { return owner_.done + owner_.failed > 0; }
  // Advances the clock by ms and serves the loop a few passes: a timer due
  // now fires in the next one.
  void advance(int ms) {
    clock_.advanceMs(ms);
    for (int i = 0; i < 5; ++i) manager_.processEvents(10);
  }
  int64_t received() {
    int total = 0;
    return owner_.download ? owner_.download->request()->getProgress(&total) : -1;
  }

  // Made first, so that every timer runs on it.
  testsupport::FakeClock clock_;
  io::FdSelectManager manager_;
  testsupport::PythonHttpsServer server_;
  std::unique_ptr<http::NativeHttpClient> client_;
  Owner owner_;
};

TEST_F(DownloadTest, Status200DeliversTheBodyWhole) {
  std::string bytes = serve("viewer.dmg", 300000);
  start("/files/viewer.dmg");
  ASSERT_TRUE(runUntil([&] { return ended(); }));
  EXPECT_EQ(1, owner_.done) << owner_.error;
  EXPECT_EQ(0, owner_.failed);
  EXPECT_EQ(0, owner_.statusAsked) << "the download answers acceptStatus itself";
  EXPECT_TRUE(bytes == owner_.body) << owner_.body.size() << " bytes";
  // The timer stopped with the request.
  advance(5000);
  EXPECT_TRUE(owner_.progress.empty());
}

TEST_F(DownloadTest, Status404FailsWithoutProgress) {
  start("/files/missing.pkg");
  ASSERT_TRUE(runUntil([&] { return ended(); }));
  EXPECT_EQ(0, owner_.done);
  EXPECT_EQ(1, owner_.failed);
  EXPECT_NE(std::string::npos, owner_.error.find("404")) << owner_.error;
  advance(5000);
  EXPECT_TRUE(owner_.progress.empty());
}

TEST_F(DownloadTest, BodyTrickledOverThreeAndAHalfSecondsGivesThreeProgressCalls) {
  struct Case {
    const char* path;
    int64_t total;  // -1: no length
  };
  const size_t size = 200000;
  for (const Case& c : {Case{"/hold/", int64_t(size)}, Case{"/holdchunked/", -1}}) {
    SCOPED_TRACE(c.path);
    owner_ = Owner();
    std::string name = std::string(c.path[5] == 'c' ? "chunked" : "plain") + ".pkg";
    std::string bytes = serve(name, size);
    start(c.path + name);
    // Half the body is there; the clock has not moved yet.
    ASSERT_TRUE(runUntil([&] { return received() >= int64_t(size / 2); }));
    EXPECT_TRUE(owner_.progress.empty());
    for (size_t call = 1; call <= 3; ++call) advance(1000);
    advance(500);
    ASSERT_EQ(3u, owner_.progress.size());
    for (const Progress& p : owner_.progress) {
      EXPECT_EQ(int64_t(size / 2), p.received);
      EXPECT_EQ(c.total, p.total);
    }
    std::ofstream(server_.file(name + ".release")) << "";
    ASSERT_TRUE(runUntil([&] { return ended(); }));
    EXPECT_EQ(1, owner_.done) << owner_.error;
    EXPECT_TRUE(bytes == owner_.body);
    EXPECT_EQ(3u, owner_.progress.size());
    owner_.download.reset();
  }
}

TEST_F(DownloadTest, DeletedDownloadsCallNothingMore) {
  std::string bytes = serve("held.pkg", 100000);
  // Deleted by its owner during a progress call: the timer is not restarted.
  owner_.deleteOnProgress = true;
  start("/hold/held.pkg");
  ASSERT_TRUE(runUntil([&] { return received() > 0; }));
  advance(1000);
  EXPECT_EQ(1u, owner_.progress.size());
  EXPECT_FALSE(owner_.download);
  advance(3000);
  EXPECT_EQ(1u, owner_.progress.size());

  // Deleted while it runs: the request is abandoned without a callback.
  owner_ = Owner();
  start("/hold/held.pkg");
  ASSERT_TRUE(runUntil([&] { return received() > 0; }));
  owner_.download.reset();
  std::ofstream(server_.file("held.pkg.release")) << "";
  advance(3000);
  testsupport::runFor(manager_, 200);
  EXPECT_TRUE(owner_.progress.empty());
  EXPECT_EQ(0, owner_.done + owner_.failed);
}

TEST(Download, BadUriThrowsFromTheConstructor) {
  io::FdSelectManager manager;
  http::NativeHttpClient client(new ssl::CustomSslFactory());
  Owner owner;
  for (const char* uri : {"ftp://127.0.0.1/x.pkg", "https://127.0.0.1/x.pkg#frag"}) {
    SCOPED_TRACE(uri);
    EXPECT_THROW(Download(&owner, client, uri), plat::Exception);
  }
  EXPECT_EQ(0, owner.done + owner.failed);
}

}  // namespace
}  // namespace tqSetup
