// HTTPS download of 100 MiB through the HTTP client (http::NativeHttpClient
// with ssl::CustomSslFactory trusting the test root) against curl, both
// fetching the same file from the same loopback server with one cipher
// suite, ECDHE-RSA-AES128-GCM-SHA256 over TLS 1.2, in the same run. Two
// servers: the test fixture testsupport/https_server.py and
// `openssl s_server -HTTP` (C, single-threaded, so the server is not the
// limit for either client). Each round makes a new client, so both sides
// pay one handshake per download. The client keeps the body in memory (as
// the request is designed to); curl writes to /dev/null.
//
// Prints, per server, the best of a few rounds: MB/s of each, the ratio
// client time / curl time (the goal is at most 1.2) and the CPU time of
// each (steadier than the wall time on a busy machine, where either side
// may wait for a core). Then what AES-128-GCM alone costs for 100 MiB in 16 KiB records,
// once through mbedTLS in this process and once as `openssl speed` reports
// for OpenSSL, which bounds the ratio the client can reach.
#include <mbedtls/aesni.h>
#include <mbedtls/gcm.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "testsupport/ChildProcess.h"
#include "tqcore/base/http/native/NativeHttpClient.h"
#include "tqcore/base/io/FdSelectManager.h"
#include "tqcore/base/os/AppInfo.h"
#include "tqcore/base/plat/Exception.h"
#include "tqcore/libs/ssl/http/SslFactories.h"

namespace {

using Clock = std::chrono::steady_clock;

const int kSize = 100 << 20;
const int kRounds = 3;
const char* const kCipher = "ECDHE-RSA-AES128-GCM-SHA256";

std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

double cpuSeconds(int who) {
  rusage u;
  getrusage(who, &u);
  return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
         double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// The port a server announced on its first line after prefix; 0 if none.
int announcedPort(const std::string& line, const std::string& prefix) {
  if (line.compare(0, prefix.size(), prefix) != 0) {
    fprintf(stderr, "server did not start: %s\n", line.c_str());
    return 0;
  }
  return atoi(line.c_str() + prefix.size());
}

struct Waiter : http::HttpCallback {
  bool acceptStatus(http::HttpRequest*, int status) override { return status == 200; }
  void requestDone(http::HttpRequest*) override { done = true; }
  void requestFailed(http::HttpRequest*, const plat::Exception& e) override {
    fprintf(stderr, "request failed: %s\n", e.str());
    done = failed = true;
  }
  bool done = false, failed = false;
};

struct Times {
  double wall = -1, cpu = -1;
};

// One download by a new client; the body must equal expected.
Times clientDownload(const std::string& rootPem, const std::string& uri,
                     const std::string& expected) {
  io::FdSelectManager manager;
  Times t;
  double cpu = cpuSeconds(RUSAGE_SELF);
  Clock::time_point start = Clock::now();
  ssl::CustomSslFactory* factory = new ssl::CustomSslFactory();
  factory->addTrustedPem(rootPem.c_str(), -1, true);
  std::unique_ptr<http::NativeHttpClient> client(new http::NativeHttpClient(factory));
  std::unique_ptr<http::HttpRequest> request(client->createRequest("GET", uri.c_str()));
  request->setMaxBodySize(kSize);
  request->setTimeout(120000);
  Waiter waiter;
  request->start(&waiter);
  while (!waiter.done) manager.processEvents(100);
  t.wall = std::chrono::duration<double>(Clock::now() - start).count();
  t.cpu = cpuSeconds(RUSAGE_SELF) - cpu;
  http::SharedBody body = request->getResponseBody();
  if (waiter.failed || !body.get() || body->length() != kSize ||
      memcmp(body->data(), expected.data(), size_t(kSize)) != 0) {
    fprintf(stderr, "client download of %s wrong\n", uri.c_str());
    exit(1);
  }
  return t;
}

Times curlDownload(const std::string& rootFile, const std::string& uri) {
  std::string command = std::string("curl -sS -f -o /dev/null --tls-max 1.2 --ciphers ") +
                        kCipher + " --cacert '" + rootFile + "' '" + uri + "'";
  Times t;
  double cpu = cpuSeconds(RUSAGE_CHILDREN);
  Clock::time_point start = Clock::now();
  if (system(command.c_str()) != 0) {
    fprintf(stderr, "failed: %s\n", command.c_str());
    exit(1);
  }
  t.wall = std::chrono::duration<double>(Clock::now() - start).count();
  t.cpu = cpuSeconds(RUSAGE_CHILDREN) - cpu;
  return t;
}

Times best(const std::vector<Times>& all) {
  Times b;
  for (const Times& t : all)
    if (b.wall < 0 || t.wall < b.wall) b = t;
  return b;
}

double mbPerSecond(double seconds) { return kSize / seconds / 1e6; }

// CPU seconds mbedTLS spends decrypting and checking kSize bytes of
// AES-128-GCM in 16 KiB records.
double mbedTlsGcmSeconds() {
  const size_t record = 16384;
  std::vector<unsigned char> in(record, 7), out(record);
  unsigned char key[16] = {1}, iv[12] = {2}, tag[16];
  mbedtls_gcm_context gcm;
  mbedtls_gcm_init(&gcm);
  mbedtls_gcm_setkey(&gcm, MBEDTLS_CIPHER_ID_AES, key, 128);
  double cpu = cpuSeconds(RUSAGE_SELF);
  for (int done = 0; done < kSize; done += int(record)) {
    iv[11]++;
    mbedtls_gcm_crypt_and_tag(&gcm, MBEDTLS_GCM_DECRYPT, record, iv, sizeof iv, nullptr, 0,
                              in.data(), out.data(), sizeof tag, tag);
  }
  double seconds = cpuSeconds(RUSAGE_SELF) - cpu;
  mbedtls_gcm_free(&gcm);
  return seconds;
}

// OpenSSL's AES-128-GCM rate in bytes per second for 16 KiB blocks, 0 when
// unknown.
double opensslGcmRate() {
  FILE* p = popen("openssl speed -evp aes-128-gcm -bytes 16384 -seconds 1 2>/dev/null", "r");
  if (!p) return 0;
  char line[512];
  double rate = 0;
  while (fgets(line, sizeof line, p)) {
    double k;
    if (sscanf(line, "AES-128-GCM %lfk", &k) == 1) rate = k * 1000;
  }
  pclose(p);
  return rate;
}

// The whole comparison with its files in dir; the servers end with it.
int run(const std::string& dir) {
  std::string src = TQ_SOURCE_DIR;
  std::string pki = dir + "/pki/";
  if (system(("sh " + src + "/testsupport/make_test_pki.sh " + pki + " >/dev/null 2>&1").c_str()) !=
      0) {
    fprintf(stderr, "making the test PKI failed\n");
    return 1;
  }
  std::string rootFile = pki + "root.crt";
  std::string rootPem = readFile(rootFile);
  if (system(("mkdir -p " + dir + "/files " + dir + "/www").c_str()) != 0) return 1;

  testsupport::ChildProcess python;
  int pyPort = announcedPort(
      python.start({"python3", src + "/testsupport/https_server.py", "--dir", dir + "/files",
                    "--cert", pki + "leaf.crt", "--key", pki + "leaf.key", "--chain",
                    pki + "inter.crt", "--ciphers", kCipher, "--make",
                    "big.bin:" + std::to_string(kSize), "--lifetime", "1800"}),
      "PORT ");
  if (pyPort == 0) return 1;
  std::string expected = readFile(dir + "/files/big.bin");
  if (int(expected.size()) != kSize) return 1;
  {
    // s_server -HTTP sends the file as it is: headers first.
    std::ofstream http(dir + "/www/big.http", std::ios::binary);
    http << "HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\nContent-Length: "
         << kSize << "\r\n\r\n"
         << expected;
  }
  // s_server -HTTP serves the files of its working directory; without
  // ephemeral DH its first line is the one naming the port.
  testsupport::ChildProcess sserver;
  int sPort = announcedPort(
      sserver.start({"sh", "-c",
                     "cd '" + dir + "/www' && exec openssl s_server -accept 127.0.0.1:0 -no_dhe "
                     "-cert '" + pki + "leaf.crt' -key '" + pki + "leaf.key' -cert_chain '" +
                         pki + "inter.crt' -tls1_2 -cipher " + kCipher + " -HTTP 2>/dev/null"}),
      "ACCEPT 127.0.0.1:");
  if (sPort == 0) return 1;

  printf("100 MiB over HTTPS, %s, TLS 1.2, best of %d (client = HTTP client + TLS factory)\n",
         kCipher, kRounds);
  struct Server {
    const char* name;
    std::string uri;
  };
  for (const Server& s :
       {Server{"https_server.py", "https://localhost:" + std::to_string(pyPort) + "/files/big.bin"},
        Server{"s_server -HTTP", "https://localhost:" + std::to_string(sPort) + "/big.http"}}) {
    std::vector<Times> ours, theirs;
    for (int i = 0; i < kRounds; i++) {
      ours.push_back(clientDownload(rootPem, s.uri, expected));
      theirs.push_back(curlDownload(rootFile, s.uri));
    }
    Times o = best(ours), t = best(theirs);
    printf("%-16s client %7.1f MB/s (cpu %4.0f ms)   curl %7.1f MB/s (cpu %4.0f ms)   "
           "ratio client/curl %.2f\n",
           s.name, mbPerSecond(o.wall), o.cpu * 1e3, mbPerSecond(t.wall), t.cpu * 1e3,
           o.wall / t.wall);
  }

  double gcm = mbedTlsGcmSeconds();
  double openssl = opensslGcmRate();
  printf("AES-128-GCM alone, 100 MiB in 16 KiB records: mbedTLS %.0f ms cpu (%.0f MB/s, AES-NI %s)",
         gcm * 1e3, mbPerSecond(gcm),
         mbedtls_aesni_has_support(MBEDTLS_AESNI_AES) && mbedtls_aesni_has_support(MBEDTLS_AESNI_CLMUL)
             ? "and PCLMULQDQ in use"
             : "not in use");
  if (openssl > 0)
    printf(", OpenSSL %.0f ms (%.0f MB/s, openssl speed)", kSize / openssl * 1e3, openssl / 1e6);
  printf("\n");
  return 0;
}

}  // namespace

int main() {
  os::AppInfo::setApp("ploxaconnectsetup");
  if (system("curl --version >/dev/null 2>&1") != 0) {
    printf("curl not found: nothing to compare with\n");
    return 0;
  }
  char tmpl[] = "/tmp/https_download_bench.XXXXXX";
  std::string dir = mkdtemp(tmpl);
  int rc = run(dir);
  if (system(("rm -rf '" + dir + "'").c_str()) != 0) return 1;
  return rc;
}
