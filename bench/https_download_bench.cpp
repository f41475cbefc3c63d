// HTTPS download of 100 MiB through the HTTP client (http::NativeHttpClient
// with ssl::CustomSslFactory trusting the test root) against curl, both
// fetching the same file from the same loopback server with one cipher
// suite, ECDHE-RSA-AES128-GCM-SHA256 over TLS 1.2, in the same run. Two
// servers: the test fixture testsupport/https_server.py and
// `openssl s_server -HTTP` (C, single-threaded, so the server is not the
// limit for either client); then s_server behind a relay paced at 125 MB/s,
// in a process of its own. The servers, the relay and the downloading
// process (client or curl) each run on a core of their own.
//
// As the setup assistant downloads an installer, each round runs in a
// fresh process on each side (this program started again with --fetch,
// which keeps the body in memory as the request is designed to and then
// writes it to a file; curl writing its file with -o); wall time, CPU time
// and peak RSS come from wait4, medians of a few rounds. The warm line is a
// later download in a process that has downloaded before (best of rounds 2
// and 3 inside the process for the client, each with a new client and so a
// new handshake; for curl, the difference between one transfer and three
// in one invocation, per transfer). Inside the client's process a round's
// time starts once the resolver's thread runs and has looked "localhost"
// up once (startResolver), as curl looks no such name up; the whole
// process's figures still hold it.
//
// Then what AES-128-GCM alone costs for 100 MiB in 16 KiB records (the
// engine's floor), once through mbedTLS in this process and once as
// `openssl speed` reports for OpenSSL, one write pass over a fresh buffer
// of the body's size, and the goals: the fresh download's CPU time (inside
// the process, without its start and the file write) at most the floor
// plus that pass, the download's own peak RSS above the process's start
// (the same process ending before its download) at most 4 MiB beyond the
// body, and the paced
// download's rate at least 95% of curl's (over the transfer: from the
// request to the body in memory, against curl's time_total).
#include <mbedtls/aesni.h>
#include <mbedtls/gcm.h>
#include <sys/resource.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "bench/DownloadBench.h"
#include "testsupport/ChildProcess.h"
#include "tqcore/base/http/native/NativeHttpClient.h"
#include "tqcore/base/io/EndpointName.h"
#include "tqcore/base/io/EndpointUri.h"
#include "tqcore/base/io/FdSelectManager.h"
#include "tqcore/base/io/IpResolver.h"
#include "tqcore/base/io/IpResolverMgr.h"
#include "tqcore/base/os/AppInfo.h"
#include "tqcore/base/plat/Exception.h"
#include "tqcore/libs/ssl/http/SslFactories.h"

namespace {

const int kSize = 100 << 20;
const int kRounds = 3;
const int kWarmRounds = 3;
// The setup assistant's limit for an installer.
const int kMaxBodySize = 1 << 30;
const double kPacedRate = 125e6;
const char* const kCipher = "ECDHE-RSA-AES128-GCM-SHA256";

std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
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

using bench::Usage;

struct ResolveWaiter : io::IpResolver::Callback {
  void resolved(io::IpResolver*, const std::vector<io::IpInfo>&) override { done = true; }
  void failed(io::IpResolver*, const plat::Exception&) override { done = true; }
  void resolverGone(io::IpResolver*) override { done = true; }
  bool done = false;
};

// Looks uri's host up once through the process's resolver on manager's
// loop, which starts the resolver's thread (it lives as long as the loop's
// manager) and loads the C library's lookup configuration. A fresh process
// pays this once, before its first request to a host name; curl answers
// "localhost" itself, without a lookup or a thread, so the round's time
// starts after it. The request still looks its host up.
void startResolver(io::FdSelectManager& manager, const std::string& uri) {
  io::EndpointUri parts;
  parts.parse(uri.c_str());
  plat::String host;
  int port = 0;
  io::parseEndpointName(parts.endpoint.str(), host, &port, 443);
  ResolveWaiter waiter;
  io::IpResolverMgr::getResolver()->resolve(&waiter, io::unbracketHost(host.str()).str(), port, 0);
  while (!waiter.done) manager.processEvents(100);
}

// One download by a new client, the body then written to file; false on
// failure. The round's line goes to *times.
bool download(const std::string& rootPem, const std::string& uri, const std::string& file,
              std::string* times) {
  io::FdSelectManager manager;
  startResolver(manager, uri);
  bench::stopBeforeDownload();
  bench::RoundTimer timer;
  ssl::CustomSslFactory* factory = new ssl::CustomSslFactory();
  factory->addTrustedPem(rootPem.c_str(), -1, true);
  std::unique_ptr<http::NativeHttpClient> client(new http::NativeHttpClient(factory));
  std::unique_ptr<http::HttpRequest> request(client->createRequest("GET", uri.c_str()));
  request->setMaxBodySize(kMaxBodySize);
  request->setTimeout(120000);
  Waiter waiter;
  request->start(&waiter);
  while (!waiter.done) manager.processEvents(100);
  http::SharedBody body = request->getResponseBody();
  if (waiter.failed || !body.get() || body->length() != kSize) return false;
  timer.downloaded();
  if (!bench::writeFile(file, body->data(), size_t(body->length()))) return false;
  *times += timer.line();
  return true;
}

// The child: rounds downloads in this process, each round's line (see
// bench::measure) on standard output. No rounds: only the set-up, for the
// process's own size.
int fetch(const std::string& rootFile, const std::string& uri, const std::string& file,
          int rounds) {
  os::AppInfo::setApp("ploxaconnectsetup");
  std::string rootPem = readFile(rootFile);
  std::string times;
  for (int i = 0; i < rounds; i++)
    if (!download(rootPem, uri, file, &times)) return 1;
  fputs(times.c_str(), stdout);
  return 0;
}

bench::Figures measure(const std::string& rootFile, const std::string& uri, const std::string& dir,
                       const std::string& expected, bool warm, int core) {
  bench::Case c;
  c.file = dir + "/body";
  c.uri = uri;
  c.client = {bench::selfPath(), "--fetch", rootFile, uri, c.file};
  c.curl = {"curl", "-sS", "-f", "--tls-max", "1.2", "--ciphers", kCipher, "--cacert", rootFile};
  c.fileRight = [&expected, file = c.file, uri] {
    if (bench::fileEquals(file, expected.data(), expected.size())) return true;
    fprintf(stderr, "the file downloaded from %s is wrong\n", uri.c_str());
    return false;
  };
  c.core = core;
  // Each fresh round finds memory the host backs (see bench::touchAndFree).
  c.freedBefore = bench::FreedBeforeDownload;
  return bench::measure(c, kRounds, warm ? kWarmRounds : 0);
}

double mbPerSecond(double seconds) { return seconds > 0 ? kSize / seconds / 1e6 : -1; }

// CPU seconds mbedTLS spends decrypting and checking kSize bytes of
// AES-128-GCM in 16 KiB records.
double mbedTlsGcmSeconds() {
  const size_t record = 16384;
  std::vector<unsigned char> in(record, 7), out(record);
  unsigned char key[16] = {1}, iv[12] = {2}, tag[16];
  mbedtls_gcm_context gcm;
  mbedtls_gcm_init(&gcm);
  mbedtls_gcm_setkey(&gcm, MBEDTLS_CIPHER_ID_AES, key, 128);
  double cpu = bench::cpuSeconds(RUSAGE_SELF);
  for (int done = 0; done < kSize; done += int(record)) {
    iv[11]++;
    mbedtls_gcm_crypt_and_tag(&gcm, MBEDTLS_GCM_DECRYPT, record, iv, sizeof iv, nullptr, 0,
                              in.data(), out.data(), sizeof tag, tag);
  }
  double seconds = bench::cpuSeconds(RUSAGE_SELF) - cpu;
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
  // The servers started below run on the server's core.
  bench::Cores cores = bench::chooseCores();
  bench::pinTo(cores.server);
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

  printf("100 MiB over HTTPS, %s, TLS 1.2, median of %d rounds, each in a fresh process that "
         "writes the body to a file (client = HTTP client + TLS factory; %s)\n",
         kCipher, kRounds, bench::machineLoad().c_str());
  printf("%s\n", bench::cpuText(cores).c_str());
  bench::printHeader();
  bench::Figures sServer;
  for (const auto& s :
       {std::make_pair("https_server.py", "https://localhost:" + std::to_string(pyPort) + "/files/big.bin"),
        std::make_pair("s_server -HTTP", "https://localhost:" + std::to_string(sPort) + "/big.http")}) {
    printf(" %s\n", s.first);
    bench::Figures f = measure(rootFile, s.second, dir, expected, true, cores.client);
    bench::printLine("fresh", f.fresh, f.curlFresh);
    bench::printLine("warm", f.warm, f.curlWarm);
    printf("  the fresh client's download alone (no process start, no file write): %.0f ms wall, "
           "%.0f ms cpu\n",
           f.freshDownload.wall * 1e3, f.freshDownload.cpu * 1e3);
    sServer = f;
  }
  bench::PacedRelay relay(sPort, kPacedRate, cores.relay);
  printf(" s_server -HTTP, paced at 125 MB/s\n");
  bench::Figures p = measure(rootFile, "https://localhost:" + std::to_string(relay.port()) + "/big.http",
                      dir, expected, false, cores.client);
  bench::printLine("fresh", p.fresh, p.curlFresh);
  bench::printRates(mbPerSecond(p.download), mbPerSecond(p.transfer), mbPerSecond(p.curlTransfer),
                    mbPerSecond(p.fresh.wall), mbPerSecond(p.curlFresh.wall));

  double gcm = mbedTlsGcmSeconds();
  double openssl = opensslGcmRate();
  printf(" AES-128-GCM alone, 100 MiB in 16 KiB records: mbedTLS %.0f ms cpu (%.0f MB/s, AES-NI %s)",
         gcm * 1e3, mbPerSecond(gcm),
         mbedtls_aesni_has_support(MBEDTLS_AESNI_AES) && mbedtls_aesni_has_support(MBEDTLS_AESNI_CLMUL)
             ? "and PCLMULQDQ in use"
             : "not in use");
  if (openssl > 0)
    printf(", OpenSSL %.0f ms (%.0f MB/s, openssl speed)", kSize / openssl * 1e3, openssl / 1e6);
  printf("\n");
  double touch = bench::firstTouchSeconds(size_t(kSize), false);
  double touchHuge = bench::firstTouchSeconds(size_t(kSize), true);
  printf(" one write pass over a fresh 100 MiB buffer: %.0f ms cpu in 4 KiB pages, %.0f ms with "
         "huge pages advised\n",
         touch * 1e3, touchHuge * 1e3);
  if (sServer.freshDownload.wall > 0) {
    printf("  fresh download cpu (s_server) %.0f ms, floor %.0f ms + first touch %.0f ms = %.0f ms\n",
           sServer.freshDownload.cpu * 1e3, gcm * 1e3, touch * 1e3, (gcm + touch) * 1e3);
    bench::printGoal("fresh download cpu / (GCM floor + first touch)",
                     sServer.freshDownload.cpu / (gcm + touch), "<=", 1, "");
  }
  if (sServer.fresh.wall > 0 && sServer.fresh.rssMiB >= 0) {
    double idle = bench::idleRssMiB({bench::selfPath(), "--fetch", rootFile,
                                     "https://localhost:" + std::to_string(sPort) + "/big.http",
                                     dir + "/none", "0"},
                                    cores.client);
    if (idle >= 0) {
      bench::printGoal("fresh download's peak RSS above the process's start, beyond the body",
                       sServer.fresh.rssMiB - idle - kSize / 1048576.0, "<=", 4, " MiB", true);
      printf("  (peak %.1f MiB, the process before any download %.1f MiB, median)\n",
             sServer.fresh.rssMiB, idle);
    }
  }
  if (p.download > 0 && p.curlTransfer > 0)
    bench::printGoal("paced 125 MB/s, client download rate / curl rate",
                     mbPerSecond(p.download) / mbPerSecond(p.curlTransfer), ">=", 0.95, "");
  if (p.transfer > 0 && p.curlTransfer > 0)
    printf("  (with the file write after the download: %.3f; whole processes: %.3f)\n",
           mbPerSecond(p.transfer) / mbPerSecond(p.curlTransfer),
           mbPerSecond(p.fresh.wall) / mbPerSecond(p.curlFresh.wall));
  printf("(finished with %s)\n", bench::machineLoad().c_str());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 6 && strcmp(argv[1], "--fetch") == 0)
    return fetch(argv[2], argv[3], argv[4], atoi(argv[5]));
  int relay = bench::PacedRelay::main(argc, argv);
  if (relay >= 0) return relay;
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
