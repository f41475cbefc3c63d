// e2e_fake_server: the installed server as the end-to-end stage needs it,
// laid in as "/Library/Ploxa/zivuzuderiz". It speaks what the setup
// application relies on, through the project's own io::MsgIpc, BED and
// store code, and records what it was asked.
//
//   zivuzuderiz -service -joincloud <token file>
//       Reads the token (a regular file, not followed through a link) and
//       compares its SHA-256 digest with "token_sha256" of the settings. A
//       match writes "CloudCredentials.bed" into the server's persistent
//       store (the helper's "GetCapsFeatures" reads it) with the team's
//       "caps_features" (default "SYSTEM_AUTH") and exits 0; a mismatch, an
//       unreadable file or "join_fails=1" writes nothing and exits 1.
//   zivuzuderiz -service -showexistingstatus
//       Records the call and exits 0.
//   zivuzuderiz -daemon [-socket <path>] [-lifetime <seconds>]
//       The service's control channel: listens (as root in the stage) on
//       "/tmp/.ploxa-ploxaservice/zivuzuderiz.CtrlComms.0" (or <path>),
//       answers "verifyChannel" with "channelCreds", records every message
//       and, on "reload", the names of the settings in the server's
//       configuration file with their values ("Password" only as "<set>").
//       Prints "READY <path>" on standard output once it listens; ends on
//       SIGINT or SIGTERM, on "stop", when its parent ends, or after
//       <seconds> (default 600).
//
// Settings: key=value lines in the file named by the environment variable
// TQ_FAKE_SERVER_CONF, else in "<this executable's path>.conf", else in
// "/tmp/e2e/fake_server.conf" (the stage's folder inside its namespace: the
// helper runs the server with an environment of its own). A file is read
// only when it belongs to this user or root and no one else may write it.
// Keys:
//   records=<dir>        where the records go (the environment variable
//                        TQ_FAKE_SERVER_RECORDS, when set, wins): appended
//                        to "<dir>/fake_server.txt", one line a record,
//                        never a token or a password (none: standard error)
//   token_sha256=<hex>   digest of the expected join token (none: any
//                        non-empty token is taken)
//   caps_features=A,B    the team's features written on a join
//   join_fails=1         every join fails
//   home=<dir>           HOME for the server's stores (tests that do not
//                        run in a private root; unset, root's home is used
//                        as the privileged helper does)
// Records: "joincloud token=ok|mismatch|empty|unreadable mode=0600 uid=0",
// "showexistingstatus uid=0", "listening <path> uid=0", "verifyChannel",
// "reload", "config <name>=<value>", "<message name>".
#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "libs/hostedremoteaccess/CloudCredentials.h"
#include "libs/smisc/CtrlCommsClient.h"
#include "tqcore/base/crypto/RandomStream.h"
#include "tqcore/base/crypto/Sha.h"
#include "tqcore/base/io/MsgIpc.h"
#include "tqcore/base/os/AppLoop.h"
#include "tqcore/base/os/NamedPipe.h"
#include "tqcore/base/os/NamedPipeListener.h"
#include "tqcore/base/os/PersistentStore.h"
#include "tqcore/base/os/SignalHandler.h"
#include "tqcore/base/plat/Exception.h"
#include "tqcore/base/plat/Time.h"
#include "tqcore/base/plat/Timer.h"
#include "tqcore/base/tqutil/StorePath.h"
#include "tqcore/libs/product/Init.h"

namespace {

const size_t MaxTokenBytes = 65536;

std::string ownPath() {
  char buffer[PATH_MAX];
  ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
  if (n <= 0) return "";
  return std::string(buffer, size_t(n));
}

std::string trim(const std::string& text) {
  size_t start = text.find_first_not_of(" \t\r\n");
  if (start == std::string::npos) return "";
  size_t end = text.find_last_not_of(" \t\r\n");
  return text.substr(start, end - start + 1);
}

// Whether path is a regular file of this user or root that no one else
// may write (so that nobody else steers a server run as root).
bool trustedFile(const std::string& path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
         (st.st_uid == 0 || st.st_uid == geteuid()) && !(st.st_mode & 022);
}

std::map<std::string, std::string> readSettings() {
  std::map<std::string, std::string> settings;
  const char* env = getenv("TQ_FAKE_SERVER_CONF");
  std::string path;
  if (env && *env) {
    path = env;
  } else {
    for (const std::string& candidate : {ownPath() + ".conf", std::string("/tmp/e2e/fake_server.conf")})
      if (access(candidate.c_str(), F_OK) == 0) {
        path = candidate;
        break;
      }
  }
  if (path.empty()) return settings;
  if (!trustedFile(path)) {
    fprintf(stderr, "fake server: ignoring %s: not a private regular file\n", path.c_str());
    return settings;
  }
  std::ifstream in(path);
  for (std::string line; std::getline(in, line);) {
    line = trim(line);
    size_t eq = line.find('=');
    if (line.empty() || line[0] == '#' || eq == std::string::npos) continue;
    settings[trim(line.substr(0, eq))] = trim(line.substr(eq + 1));
  }
  return settings;
}

std::string setting(const std::map<std::string, std::string>& settings, const char* key,
                    const std::string& otherwise = "") {
  auto it = settings.find(key);
  return it == settings.end() ? otherwise : it->second;
}

class Records {
public:
  explicit Records(const std::map<std::string, std::string>& settings) {
    const char* env = getenv("TQ_FAKE_SERVER_RECORDS");
    std::string dir = env && *env ? std::string(env) : setting(settings, "records");
    if (!dir.empty()) path_ = dir + "/fake_server.txt";
  }
  // One line, written with one call so that lines of several processes
  // do not mix. Without a records folder, or when the record cannot be
  // written, it goes to standard error.
  void add(const std::string& line) const {
    std::string text = line + "\n";
    if (path_.empty()) {
      fprintf(stderr, "fake server: %s", text.c_str());
      return;
    }
    int fd = open(path_.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd < 0 || write(fd, text.data(), text.size()) != ssize_t(text.size()))
      fprintf(stderr, "fake server: cannot record to %s: %s\n", path_.c_str(), strerror(errno));
    if (fd >= 0) close(fd);
  }

private:
  std::string path_;
};

std::string hex(const unsigned char* bytes, size_t length) {
  static const char digits[] = "0123456789abcdef";
  std::string out;
  for (size_t i = 0; i < length; i++) {
    out += digits[bytes[i] >> 4];
    out += digits[bytes[i] & 15];
  }
  return out;
}

std::string randomHex(int bytes) {
  crypto::RandomStream random;
  std::vector<unsigned char> buffer(size_t(bytes), 0);
  random.readBytes(buffer.data(), bytes);
  return hex(buffer.data(), buffer.size());
}

// The server's stores: those the privileged helper reads, found the same
// way (product identity "zivuzuderiz", root's home as root).
void initStores(const char* argv0, const std::map<std::string, std::string>& settings) {
  product::initIdentity(argv0, smisc::kServerApp, nullptr);
  std::string home = setting(settings, "home");
  if (!home.empty()) setenv("HOME", home.c_str(), 1);
  product::initSettings();
}

// Reads the token file without following a link; "" with why set when it
// cannot be taken.
std::string readToken(const char* path, std::string& why, unsigned& mode) {
  int fd = open(path, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    why = "unreadable";
    return "";
  }
  struct stat st;
  std::string token;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || size_t(st.st_size) > MaxTokenBytes) {
    why = "unreadable";
  } else {
    mode = unsigned(st.st_mode & 07777);
    char buffer[4096];
    for (;;) {
      ssize_t n = read(fd, buffer, sizeof buffer);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      token.append(buffer, size_t(n));
      if (token.size() > MaxTokenBytes) break;
    }
  }
  close(fd);
  return token;
}

int joinCloud(const char* argv0, const char* tokenPath) {
  std::map<std::string, std::string> settings = readSettings();
  Records records(settings);
  std::string why;
  unsigned mode = 0;
  std::string token = readToken(tokenPath, why, mode);
  if (why.empty() && token.empty()) why = "empty";
  if (why.empty()) {
    std::string expected = setting(settings, "token_sha256");
    plat::MBuf<unsigned char> digest;
    crypto::shaDigest(256, int(token.size()), token.data(), digest);
    if (!expected.empty() && hex(digest.data(), size_t(digest.length())) != expected)
      why = "mismatch";
  }
  // The token's bytes go no further than this function.
  std::fill(token.begin(), token.end(), '\0');
  char modeText[16];
  snprintf(modeText, sizeof modeText, "%04o", mode);
  records.add("joincloud token=" + (why.empty() ? std::string("ok") : why) + " mode=" + modeText +
              " uid=" + std::to_string(geteuid()));
  if (!why.empty() || setting(settings, "join_fails") == "1") {
    printf("Joining the team...\n");
    fflush(stdout);
    fprintf(stderr, "Join failed: the token was not accepted\n");
    return 1;
  }

  initStores(argv0, settings);
  hostedremoteaccess::SCredentialsData data;
  std::string id = randomHex(8);
  data.serverId.assign(id.c_str());
  data.serverName.assign("e2e-server");
  data.serverSecret.assign(randomHex(16).c_str());
  data.team.id.assign("e2e-team");
  data.team.name.assign("End-to-end team");
  data.principal.assign(("server-" + id).c_str());
  data.principalPassword.assign(randomHex(16).c_str());
  data.renewFrom = plat::timeNow() + 30 * plat::TicksPerDay;
  std::string features = setting(settings, "caps_features", "SYSTEM_AUTH");
  std::stringstream split(features);
  for (std::string feature; std::getline(split, feature, ',');)
    if (!trim(feature).empty()) data.team.capsFeatures.insert(trim(feature));
  hostedremoteaccess::CredentialsStore store(&hostedremoteaccess::productStore(smisc::kServerApp),
                                             false);
  store.write(*data.write());
  printf("Joining the team...\n");
  fflush(stdout);
  fprintf(stderr, "Joined team \"End-to-end team\"\n");
  return 0;
}

// The control channel: one client at a time, a new one replacing the one
// before (the helper connects, sends, closes).
class ControlChannel : public io::IoAcceptor, public io::MsgIpc::Reader, public plat::Timer::Callback {
public:
  ControlChannel(const std::string& path, const Records& records, int lifetimeSeconds)
      : records_(records), ipc_(nullptr, "FakeServerCtrl"), lifetime_(this) {
    for (const char* name : {"verifyChannel", "showStatus", "showStatusDialog", "reload", "stop",
                             "disconnClient", "getConfig", "setConfig"})
      ipc_.addReader(name, this);
    os::NamedPipeListener::Options options;
    options.path = path.c_str();
    listener_.reset(new os::NamedPipeListener(options));
    listener_->setAcceptor(this);
    lifetime_.start(lifetimeSeconds * 1000);
    records_.add("listening " + path + " uid=" + std::to_string(geteuid()));
    printf("READY %s\n", path.c_str());
    fflush(stdout);
  }
  ~ControlChannel() override { ipc_.close(false); }

  void accept(io::Io* io) override {
    ipc_.close(false);
    ipc_.accept(io);
  }

  bool handleMessage(const char* name, rdr::InStream& body, io::MsgIpc& from) override {
    // Bodies are skipped: nothing here needs them.
    (void)body;
    records_.add(name);
    if (strcmp(name, "verifyChannel") == 0) {
      from.writeMsg("channelCreds").endMsg(true);
    } else if (strcmp(name, "reload") == 0) {
      recordConfig();
    } else if (strcmp(name, "stop") == 0) {
      os::AppLoop::quit(0);
    }
    return true;
  }

  bool handleTimeout(plat::Timer*) override {
    records_.add("lifetime over");
    os::AppLoop::quit(0);
    return false;
  }

private:
  // The settings the helper wrote, as the server would reread them.
  void recordConfig() {
    std::ifstream in(tqutil::pathInStoreRoot(smisc::kServerApp).str());
    for (std::string line; std::getline(in, line);) {
      line = trim(line);
      if (line.empty()) continue;
      size_t eq = line.find('=');
      std::string name = line.substr(0, eq);
      if (name == "Password")
        records_.add("config Password=<set>");
      else
        records_.add("config " + line);
    }
  }

  const Records& records_;
  io::MsgIpc ipc_;
  std::unique_ptr<os::NamedPipeListener> listener_;
  plat::Timer lifetime_;
};

int runDaemon(const char* argv0, int argc, char** argv) {
  std::string path;
  int lifetime = 600;
  for (int i = 2; i < argc; i++) {
    if (strcmp(argv[i], "-socket") == 0 && i + 1 < argc) {
      path = argv[++i];
    } else if (strcmp(argv[i], "-lifetime") == 0 && i + 1 < argc) {
      lifetime = atoi(argv[++i]);
      if (lifetime <= 0 || lifetime > 86400) lifetime = 600;
    } else {
      fprintf(stderr, "fake server: unknown argument %s\n", argv[i]);
      return 2;
    }
  }
  // Nothing a test starts outlives it.
  prctl(PR_SET_PDEATHSIG, SIGTERM);
  std::map<std::string, std::string> settings = readSettings();
  Records records(settings);
  initStores(argv0, settings);
  if (path.empty()) path = smisc::ctrlCommsPath(smisc::kServiceUser, smisc::kServerApp).str();
  os::AppLoop loop;
  os::SignalHandlerApp signals(nullptr);
  os::SignalHandler::instance().setCallback(SIGINT, &signals, true);
  os::SignalHandler::instance().setCallback(SIGTERM, &signals, true);
  int result;
  {
    ControlChannel channel(path, records, lifetime);
    result = loop.run();
  }
  os::SignalHandler::instance().setCallback(SIGINT, &signals, false);
  os::SignalHandler::instance().setCallback(SIGTERM, &signals, false);
  records.add("ended");
  return result;
}

int usage() {
  fprintf(stderr,
          "usage: zivuzuderiz -service -joincloud <token file>\n"
          "       zivuzuderiz -service -showexistingstatus\n"
          "       zivuzuderiz -daemon [-socket <path>] [-lifetime <seconds>]\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    if (argc == 4 && strcmp(argv[1], "-service") == 0 && strcmp(argv[2], "-joincloud") == 0)
      return joinCloud(argv[0], argv[3]);
    if (argc == 3 && strcmp(argv[1], "-service") == 0 &&
        strcmp(argv[2], "-showexistingstatus") == 0) {
      Records(readSettings()).add("showexistingstatus uid=" + std::to_string(geteuid()));
      printf("Ploxa Server is running\n");
      return 0;
    }
    if (argc >= 2 && strcmp(argv[1], "-daemon") == 0) return runDaemon(argv[0], argc, argv);
    return usage();
  } catch (const plat::Exception& e) {
    fprintf(stderr, "fake server: %s\n", e.str());
    return 1;
  }
}
