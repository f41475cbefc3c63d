#include "tests/e2e/Stage.h"

#include <dirent.h>
#include <fcntl.h>
#include <png.h>
#include <pwd.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <mutex>
#include <sstream>
#include <iostream>
#include <cstring>
#include <thread>
#include <utility>

#include "Security/PackageSignature.h"
#include "libs/hosted/testdata/CloudConfigGen.h"
#include "libs/smisc/SmiscTranslations.h"
#include "libs/tqSetup/TqSetupTranslations.h"
#include "testsupport/TestFeaturesKey.h"
#include "testsupport/TestPki.h"
#include "tests/e2e/SecretScan.h"
#include "tqcore/base/loc/LocaleSetter.h"
#include "tqcore/base/loc/Localize.h"
#include "tqcore/base/plat/Base64.h"
#include "tqcore/base/plat/Utf8.h"

namespace e2e {

namespace {

using testsupport::runCommand;
using testsupport::writeFile;

const char kInside[] = "/tmp/e2e";

bool endsWith(const std::string& text, const std::string& end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}
// The test user of the user variant: "nobody".
const uid_t kUserId = 65534;
const char kSudo[] = "/usr/bin/sudo";
const char kServerFile[] = "ploxa.files/Ploxa-Server-Latest-MacOSX-universal.pkg";
const char kViewerFile[] = "viewer.files/Ploxa-Viewer-Latest-MacOSX-universal.dmg";
// The passwords and tickets of the addresses the fake installer prints, a
// line each: its address in two writes, its address with a NUL, the
// passwords of its long line (an address early on, one past 64 KiB) and
// the latter's ticket.
const char kInstallerMirror[] = "/tmp/e2e/fakes/installer.mirror";
// The pages of the wizard, by their layouts' names.
const char* const kPages[] = {"initial",   "choosePkg",  "download",   "install",
                              "signInChoose", "signingIn", "applyToken", "settings",
                              "simpleLaunch", "error"};

bool makeDirs(const std::string& path, mode_t mode) {
  std::string made;
  size_t at = 0;
  while (at != std::string::npos) {
    at = path.find('/', at + 1);
    made = path.substr(0, at);
    if (mkdir(made.c_str(), mode) != 0 && errno != EEXIST) return false;
  }
  return chmod(path.c_str(), mode) == 0;
}

// The mode of a file the wizard reads, whichever user it runs as and
// whatever the caller's umask.
const mode_t kReadable = 0644;

std::string shellQuote(const std::string& text) {
  std::string out = "'";
  for (char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

// The text of markup without its tags and with the usual entities decoded.
std::string plainText(const std::string& markup) {
  std::string text;
  bool inTag = false;
  for (char c : markup) {
    if (c == '<') inTag = true;
    else if (c == '>') inTag = false;
    else if (!inTag) text += c;
  }
  // The entities the markup writer makes, and character references, in one
  // pass: "&amp;apos;" stays "&apos;".
  struct Entity {
    const char* name;
    const char* text;
  } entities[] = {{"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&apos;", "'"}, {"&amp;", "&"}};
  std::string out;
  for (size_t at = 0; at < text.size();) {
    bool replaced = false;
    for (const Entity& e : entities) {
      if (text.compare(at, strlen(e.name), e.name) == 0) {
        out += e.text;
        at += strlen(e.name);
        replaced = true;
        break;
      }
    }
    unsigned long code = 0;
    char* end = nullptr;
    if (!replaced && text.compare(at, 2, "&#") == 0) {
      bool hex = at + 2 < text.size() && (text[at + 2] == 'x' || text[at + 2] == 'X');
      const char* digits = text.c_str() + at + (hex ? 3 : 2);
      code = strtoul(digits, &end, hex ? 16 : 10);
      if (end != digits && *end == ';' && code > 0 && code < 0x110000) {
        char bytes[8], *p = bytes;
        plat::utf8Encode(int32_t(code), p);
        out.append(bytes, size_t(p - bytes));
        at = size_t(end - text.c_str()) + 1;
        replaced = true;
      }
    }
    if (!replaced) out += text[at++];
  }
  return out;
}

std::string withoutEnd(std::string answer) {
  if (answer.size() >= 2 && answer.compare(answer.size() - 2, 2, "\n\n") == 0)
    answer.resize(answer.size() - 1);
  return answer;
}

// What a symbolic link of /proc says, "" when it is gone.
std::string procLink(const std::string& path) {
  char link[128] = {};
  ssize_t n = readlink(path.c_str(), link, sizeof link - 1);
  return n > 0 ? std::string(link, size_t(n)) : std::string();
}

// The mount namespace of a process ("mnt:[4026531840]"), "" when gone.
std::string mountNamespace(pid_t pid) { return procLink("/proc/" + std::to_string(pid) + "/ns/mnt"); }

// The mount namespace an open descriptor holds, as mountNamespace names it.
std::string heldNamespace(int fd) { return procLink("/proc/self/fd/" + std::to_string(fd)); }

// Root's home as the namespace has it (a fresh tmpfs).
std::string rootHome() {
  struct passwd* pw = getpwuid(0);
  return pw && pw->pw_dir && pw->pw_dir[0] == '/' ? pw->pw_dir : "/root";
}

std::string env(const char* name) {
  const char* value = getenv(name);
  return value ? value : "";
}

// The test's name for folders: "<suite>.<test>" with "/" as "_".
std::string testName() {
  const testing::TestInfo* info = testing::UnitTest::GetInstance()->current_test_info();
  std::string name = info ? std::string(info->test_suite_name()) + "." + info->name() : "stage";
  for (char& c : name)
    if (c == '/') c = '_';
  return name;
}

// A line of the log that holds text, "" when none.
std::string lineWith(const std::string& log, const std::string& text) {
  size_t at = log.find(text);
  if (at == std::string::npos) return "";
  size_t start = log.rfind('\n', at);
  start = start == std::string::npos ? 0 : start + 1;
  return log.substr(start, log.find('\n', at) - start);
}

// The last count lines of text that keep accepts, each on a line of its
// own indented by two spaces.
std::string lastLinesWhere(const std::string& text, size_t count, bool (*keep)(const std::string&)) {
  std::vector<std::string> kept;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);)
    if (keep(line)) kept.push_back(line);
  std::string out;
  for (size_t i = kept.size() > count ? kept.size() - count : 0; i < kept.size(); i++) out += "\n  " + kept[i];
  return out;
}

std::string statLine(const std::string& path) {
  struct stat st;
  if (lstat(path.c_str(), &st) != 0) return path + " missing\n";
  return path + " " + std::to_string(st.st_ino) + " " + std::to_string(st.st_size) + " " +
         std::to_string(st.st_mode) + " " + std::to_string(st.st_mtim.tv_sec) + "." +
         std::to_string(st.st_mtim.tv_nsec) + " " + std::to_string(st.st_ctim.tv_sec) + "." +
         std::to_string(st.st_ctim.tv_nsec) + "\n";
}

}  // namespace

std::string Stage::unavailable() {
  static const std::string why = [] {
    if (testsupport::testFeaturesKey().empty()) return std::string("built without TQ_TEST_FEATURES_KEY");
    std::string root = testsupport::PrivateRoot::unavailable();
    if (!root.empty()) return root;
    int status = -1;
    runCommand("python3 -c 'import ssl, http.server' 2>&1", &status);
    return status == 0 ? std::string() : std::string("python3 with ssl is missing");
  }();
  return why;
}

std::string Stage::userUnavailable() {
  std::string why = unavailable();
  if (!why.empty()) return why;
  if (access(kSudo, X_OK) != 0) return "sudo is not installed";
  if (access("/usr/bin/setpriv", X_OK) != 0) return "setpriv is missing";
  // In a user namespace that maps only root, no other user exists.
  int status = -1;
  runCommand("setpriv --reuid=65534 --regid=65534 --clear-groups true 2>&1", &status);
  return status == 0 ? std::string() : std::string("cannot become the test user here");
}

namespace {

// The stages alive, whose planted values every masked text hides.
std::mutex liveStagesMutex;
std::vector<const Stage*> liveStages;

// Calls visit(path, content) for every regular file below dir (outside
// paths), not following symbolic links.
void walkFiles(const std::string& dir, const std::function<void(const std::string&, const std::string&)>& visit) {
  DIR* d = opendir(dir.c_str());
  if (!d) return;
  std::vector<std::string> names;
  while (dirent* e = readdir(d)) {
    std::string name = e->d_name;
    if (name != "." && name != "..") names.push_back(name);
  }
  closedir(d);
  std::sort(names.begin(), names.end());
  for (const std::string& name : names) {
    std::string path = dir + "/" + name;
    struct stat st;
    if (lstat(path.c_str(), &st) != 0) continue;
    if (S_ISDIR(st.st_mode)) walkFiles(path, visit);
    else if (S_ISREG(st.st_mode)) visit(path, testsupport::readFileIfAny(path));
  }
}

}  // namespace

std::string base64(const std::string& text) {
  return plat::base64Encode(reinterpret_cast<const unsigned char*>(text.data()), int(text.size())).str();
}

Stage::Stage() {
  plant("the download password", downloadPassword_);
  plant("the download's Basic credentials", base64("e2e:" + downloadPassword_));
  plant("the download ticket", downloadTicket_);
  plant("the installer's password", installerPassword_, kInstallerMirror);
  plant("the installer's ticket", installerTicket_, kInstallerMirror);
  plant("the installer's NUL address's password", nulPassword_, kInstallerMirror);
  plant("the installer's NUL address's ticket", nulTicket_, kInstallerMirror);
  plant("the installer's long line's first password", headPassword_, kInstallerMirror);
  plant("the installer's long line's password past 64 KiB", tailPassword_, kInstallerMirror);
  plant("the installer's long line's ticket past 64 KiB", tailTicket_, kInstallerMirror);
  plant("the installer's VT address's password", vtPassword_, kInstallerMirror);
  plant("the installer's VT address's ticket", vtTicket_, kInstallerMirror);
  plant("the installer's FF address's password", ffPassword_, kInstallerMirror);
  plant("the installer's FF address's ticket", ffTicket_, kInstallerMirror);
  plant("the installer's CR address's password", crPassword_, kInstallerMirror);
  plant("the installer's CR address's ticket", crTicket_, kInstallerMirror);
  plant("the installer's address broken after its @'s password", atLfPassword_, kInstallerMirror);
  plant("the installer's address broken after its @'s ticket", atLfTicket_, kInstallerMirror);
  plant("the installer's address broken before its ?'s password", pathLfPassword_, kInstallerMirror);
  plant("the installer's address broken before its ?'s ticket", pathLfTicket_, kInstallerMirror);
  plant("the ticket after a line feed after the installer's ?", queryLfTicket_, kInstallerMirror);
  plant("the state after a line feed after the installer's ?", queryLfState_, kInstallerMirror);
  plant("the ticket before a line feed after the installer's &", ampLfTicket_, kInstallerMirror);
  plant("the state after a line feed after the installer's &", ampLfState_, kInstallerMirror);
  plant("the token after a line feed after the installer's #", hashLfToken_, kInstallerMirror);
  std::lock_guard<std::mutex> lock(liveStagesMutex);
  liveStages.push_back(this);
}

void Stage::plant(const std::string& name, const std::string& value, const std::string& home) {
  if (value.empty()) {
    ADD_FAILURE() << "an empty secret for " << name;
    return;
  }
  for (Secret& s : planted_) {
    if (s.value == value) {
      s.home = home;
      return;
    }
  }
  planted_.push_back({name, value, home});
}

std::string Stage::masked(std::string text) {
  std::vector<Secret> secrets;
  {
    std::lock_guard<std::mutex> lock(liveStagesMutex);
    for (const Stage* stage : liveStages)
      secrets.insert(secrets.end(), stage->planted_.begin(), stage->planted_.end());
  }
  // A value that holds another is masked first.
  std::stable_sort(secrets.begin(), secrets.end(),
                   [](const Secret& a, const Secret& b) { return a.value.size() > b.value.size(); });
  for (const Secret& s : secrets) {
    for (size_t at = text.find(s.value); at != std::string::npos; at = text.find(s.value, at)) {
      std::string shown = "<" + s.name + ">";
      text.replace(at, s.value.size(), shown);
      at += shown.size();
    }
  }
  return text;
}

bool Stage::copyNamespaceFiles(std::string& why) const {
  if (namespaceFd_ < 0) return true;
  // The namespace's root is the folder in which the stage's folder shows
  // as "tmp/e2e"; its own tmpfs there hold what no folder of the stage
  // does, and the stage's folders bound into them (other file systems)
  // are left out.
  std::string copy = dir_.file("namespace");
  std::string script = "r=$(awk '$5 ~ \"/tmp/e2e$\" {print $5; exit}' /proc/self/mountinfo); r=${r%/tmp/e2e}; "
                       "[ -n \"$r\" ] && cd \"$r\" && tar --one-file-system -cf - tmp " +
                       shellQuote(rootHome().substr(1)) + " Library Volumes 2>/dev/null";
  int status = -1;
  why = runCommand("rm -rf " + shellQuote(copy) + " && mkdir -m 0700 " + shellQuote(copy) + " && nsenter --mount=/proc/" +
                       std::to_string(getpid()) + "/fd/" + std::to_string(namespaceFd_) + " -- sh -c " +
                       shellQuote(script) + " | tar -C " + shellQuote(copy) + " -xf - 2>&1",
                   &status);
  return status == 0;
}

std::vector<std::string> Stage::secretsInFiles() const {
  std::vector<std::string> found;
  std::string why;
  if (!copyNamespaceFiles(why)) found.push_back("cannot copy the files of the wizard's namespace: " + why);
  // A secret's home may hold it in any form.
  SecretScan scan = secretScan();
  walkFiles(dir_.path(), [&](const std::string& path, const std::string& content) {
    for (const SecretScan::Hit& hit : scan.find(content)) {
      const Secret& s = planted_[hit.secret];
      if (!s.home.empty() && outside(s.home) == path) continue;
      found.push_back(path + " holds " + s.name + " (" + hit.how + ", at byte " + std::to_string(hit.at) + ")");
    }
  });
  return found;
}

SecretScan Stage::secretScan() const {
  // The stage's Basic credentials carry the user "e2e".
  std::vector<SecretScan::Secret> secrets;
  for (const Secret& s : planted_) secrets.push_back({s.name, s.value});
  return SecretScan(secrets, {"e2e"});
}

Stage::~Stage() {
  if (!display_.empty()) {
    // The screenshots' folder holds the wizard's log too.
    std::string out = outputDir();
    writeFile(out + "/ploxaconnectsetup.log", wizardLog());
    writeFile(out + "/wizard.stderr", wizardStderr());
  }
  ui_.close();
  modal_.close();
  if (wizard_ > 0) {
    kill(wizard_, SIGKILL);
    waitpid(wizard_, nullptr, 0);
  }
  killNamespace();
  if (namespaceFd_ >= 0) close(namespaceFd_);
  server_.stop();
  if (terminal_ >= 0) close(terminal_);
  std::lock_guard<std::mutex> lock(liveStagesMutex);
  liveStages.erase(std::remove(liveStages.begin(), liveStages.end(), this), liveStages.end());
}

std::string Stage::outside(const std::string& inside) const {
  struct Map {
    const char* inside;
    const char* outside;
  } maps[] = {{"/tmp/e2e/", ""},          {"/Applications/", "apps/"},
              {"/Library/Logs/", "logs/"}, {"/tmp/.ploxa-0/", "ptmp/"},
              {"/root/.ploxa/", "home/"},  {"/etc/ploxa/", "etc/"},
              {"/tmp/.ploxa-65534/", "utmp/"}};
  for (const Map& m : maps) {
    size_t n = strlen(m.inside);
    if (inside.compare(0, n, m.inside) == 0) return dir_.file(m.outside + inside.substr(n));
  }
  return "";
}

std::string Stage::record(const std::string& name) const {
  return testsupport::readFileIfAny(dir_.file("rec/" + name));
}

std::string Stage::wizardLog() const {
  if (asUser_) return testsupport::readFileIfAny(dir_.file("uhome/Library/Logs/ploxa/ploxaconnectsetup.log"));
  return testsupport::readFileIfAny(dir_.file("logs/ploxaconnectsetup.log"));
}

std::string Stage::serverLog() const {
  return testsupport::readFileIfAny(dir_.file("server.log"));
}

std::string Stage::wizardStderr() const {
  return testsupport::readFileIfAny(dir_.file("wizard.stderr"));
}

std::vector<std::pair<std::string, std::string>> Stage::logFiles() const {
  std::string list = runCommand("find " + shellQuote(dir_.path()) +
                                " -type f \\( -name '*.log' -o -name '*.log.bak' -o -name '*.har' \\)");
  std::vector<std::pair<std::string, std::string>> files;
  size_t start = 0;
  for (size_t lf = list.find('\n'); lf != std::string::npos; lf = list.find('\n', start)) {
    std::string path = list.substr(start, lf - start);
    start = lf + 1;
    if (!path.empty()) files.push_back({path, testsupport::readFileIfAny(path)});
  }
  return files;
}

// The stage's folders: the executable with its resources in bin, root's
// configuration with the test key in its store, the hosted configuration
// in "/etc/ploxa", the fakes, the download server's files and the viewer
// image.
bool Stage::prepare(const Options& options) {
  for (const char* sub : {"bin", "etc", "logs", "apps", "rec", "fakes", "image", "srv/release"})
    if (!makeDirs(dir_.file(sub), 0755)) return error_ = std::string("mkdir ") + sub, false;
  if (!makeDirs(dir_.file("ptmp"), 0700) ||
      !makeDirs(dir_.file("home/config.d/ploxaconnectsetup.d"), 0700))
    return error_ = "mkdir home", false;
  chmod(dir_.file("home").c_str(), 0755);

  std::string exe = dir_.file("bin/ploxaconnectsetup");
  if (link(TQ_EXECUTABLE, exe.c_str()) != 0) writeFile(exe, testsupport::readFile(TQ_EXECUTABLE));
  chmod(exe.c_str(), 0755);
  // The language lists and images the build laid out beside the executable;
  // the certificates and the hosted configuration are the stage's own.
  std::string built = TQ_EXECUTABLE;
  built.erase(built.rfind('/') + 1);
  if (DIR* d = opendir(built.c_str())) {
    while (dirent* e = readdir(d)) {
      std::string name = e->d_name;
      bool image = name.size() > 4 && name.compare(name.size() - 4, 4, ".png") == 0;
      if (image || name == "langs.txt" || name == "langDescs.txt")
        writeFile(dir_.file("bin/" + name), testsupport::readFile(built + name), kReadable);
    }
    closedir(d);
  }
  writeFile(dir_.file("home/config.d/ploxaconnectsetup.d/TestFeaturesEnableKey"),
            testsupport::testFeaturesKey());

  std::string ca = testsupport::readFile(testsupport::testPkiFile("root.crt"));
  writeFile(dir_.file("ca.pem"), ca, kReadable);
  writeFile(dir_.file("bin/cacerts.pem"), ca, kReadable);
  hosted::test::CloudConfigContents contents;
  contents.certificates = {ca};
  plat::MBuf<unsigned char> pkg = hosted::test::makeCloudConfigPkg(contents);
  writeFile(dir_.file("etc/CloudConfig.pkg"),
            std::string(reinterpret_cast<const char*>(pkg.data()), size_t(pkg.length())), kReadable);

  std::string fakes = testsupport::sourceFile("tests/e2e/fakes/");
  for (const char* name : {"installer", "hdiutil", "open", "zivuzuderiz"}) {
    std::string path = dir_.file(std::string("fakes/") + name);
    writeFile(path, testsupport::readFile(fakes + name));
    chmod(path.c_str(), 0755);
  }
  // The installer prints an address with a password and a ticket of its own.
  writeFile(outside(kInstallerMirror),
            installerPassword_ + "\n" + installerTicket_ + "\n" + nulPassword_ + "\n" + nulTicket_ + "\n" +
                headPassword_ + "\n" + tailPassword_ + "\n" + tailTicket_ + "\n" + vtPassword_ + "\n" +
                vtTicket_ + "\n" + ffPassword_ + "\n" + ffTicket_ + "\n" + crPassword_ + "\n" + crTicket_ + "\n" +
                atLfPassword_ + "\n" + atLfTicket_ + "\n" + pathLfPassword_ + "\n" + pathLfTicket_ + "\n" +
                queryLfTicket_ + "\n" + queryLfState_ + "\n" + ampLfTicket_ + "\n" + ampLfState_ + "\n" +
                hashLfToken_ + "\n",
            0600);

  // The viewer's image: a tar archive of the application, one tool in it
  // with set-id bits that the copy must drop. Padding makes the download
  // long enough to show its progress.
  std::string app = dir_.file("image/Ploxa Viewer.app/Contents");
  if (!makeDirs(app + "/MacOS", 0755)) return error_ = "mkdir app", false;
  writeFile(app + "/Info.plist", "<plist><dict><key>CFBundleName</key><string>Ploxa Viewer</string></dict></plist>\n");
  writeFile(app + "/MacOS/Ploxa Viewer", "#!/bin/sh\nexit 0\n");
  chmod((app + "/MacOS/Ploxa Viewer").c_str(), 06755);
  writeFile(app + "/padding", std::string(256 * 1024, 'v'));
  int status = -1;
  std::string out = runCommand("tar -C " + shellQuote(dir_.file("image")) + " -cf " +
                                   shellQuote(dir_.file("viewer.dmg")) + " 'Ploxa Viewer.app' 2>&1",
                               &status);
  if (status != 0) return error_ = "tar: " + out, false;
  std::string dmg = testsupport::readFile(dir_.file("viewer.dmg"));

  // The server's package, signed for the helper's check; its status line
  // tells the fake installer how to end.
  std::string signer = testsupport::sourceFile("tests/package_signer/");
  struct Variant {
    const char* name;
    int status;  // -1: no server package; -2: a redirect in its place
  } variants[] = {{"ok", 0}, {"status3", 3}, {"nosvr", -1}, {"moved", -2}, {"longout", 5}};
  for (const Variant& v : variants) {
    std::string base = dir_.file(std::string("srv/") + v.name + "/download/file/");
    if (!makeDirs(base + "viewer.files", 0755) || !makeDirs(base + "ploxa.files", 0755))
      return error_ = "mkdir srv", false;
    writeFile(base + kViewerFile, dmg);
    if (v.status == -2) {
      // The server's package answers a redirect to its place in "ok"
      // whose address carries the request's user, password and query: the
      // download password and the ticket, which no file holds.
      writeFile(base + kServerFile + ".location",
                std::string("https://{userinfo}@127.0.0.1:{port}/ok/download/file/") + kServerFile + "?{query}");
      continue;
    }
    if (v.status < 0) continue;
    std::string payload = "Tessaly Server package\nstatus=" + std::to_string(v.status) + "\n" +
                          std::string(256 * 1024, 's') + "\n";
    std::string trailer, signError;
    if (!PackageSignatureMakeTrailer(payload.data(), payload.size(),
                                     testsupport::readFile(signer + "signer.key"),
                                     testsupport::readFile(signer + "signer.crt"), &trailer,
                                     &signError))
      return error_ = "signing: " + signError, false;
    writeFile(base + kServerFile, payload + trailer);
  }

  root_.bind(kInside, dir_.path());
  root_.bind("/root/.ploxa", dir_.file("home"));
  root_.bind("/tmp/.ploxa-0", dir_.file("ptmp"));
  root_.bind("/Library/Logs", dir_.file("logs"));
  root_.bind("/Applications", dir_.file("apps"));
  root_.bind("/etc/ploxa", dir_.file("etc"));
  root_.bind("/usr/sbin/installer", dir_.file("fakes/installer"));
  root_.bind("/usr/bin/hdiutil", dir_.file("fakes/hdiutil"));
  root_.bind("/usr/bin/open", dir_.file("fakes/open"));
  return !options.asUser || prepareUser(options);
}

// The test user's home with the test key, its private temporary folder, a
// "/Volumes" it may mount in (as on a Mac) and, with the rule, sudo's rule
// and state folders, all seen only inside.
bool Stage::prepareUser(const Options& options) {
  asUser_ = true;
  chmod(dir_.path().c_str(), 0755);
  chmod(dir_.file("rec").c_str(), 01777);
  std::string store = dir_.file("uhome/.ploxa/config.d/ploxaconnectsetup.d");
  if (!makeDirs(store, 0700) || !makeDirs(dir_.file("utmp"), 0700) ||
      !makeDirs(dir_.file("volumes"), 01777) || !makeDirs(dir_.file("sudo-run"), 0711))
    return error_ = "mkdir for the test user", false;
  writeFile(store + "/TestFeaturesEnableKey", testsupport::testFeaturesKey());
  int status = -1;
  std::string out = runCommand("chown -R 65534:65534 " + shellQuote(dir_.file("uhome")) + " " +
                                   shellQuote(dir_.file("utmp")) + " 2>&1",
                               &status);
  if (status != 0) return error_ = "chown: " + out, false;
  root_.bind("/tmp/.ploxa-65534", dir_.file("utmp"));
  root_.bind("/Volumes", dir_.file("volumes"));
  root_.bind("/run/sudo", dir_.file("sudo-run"));
  // sudo neither logs nor mails about the test user, nor lectures it;
  // with the rule it runs the helper, and only that, without a password.
  // Nor does it look the machine's name up: where the name service knows
  // no such host and DNS does not answer, each call would wait 20 s.
  std::string rule = dir_.file("sudoers");
  std::string text = "Defaults !fqdn\n"
                     "Defaults:nobody !syslog, !lecture, !mail_badpass, !mail_no_user, !mail_no_perms\n";
  if (options.sudoRule)
    text += std::string("nobody ALL=(root) NOPASSWD: ") + kInside + "/bin/ploxaconnectsetup -helper *\n";
  writeFile(rule, text);
  chmod(rule.c_str(), 0440);
  root_.bind("/etc/sudoers.d/ploxa-e2e", rule);
  return true;
}

bool Stage::startServer() {
  std::string line = server_.start(
      {"python3", testsupport::sourceFile("tests/e2e/download_server.py"), "--dir",
       dir_.file("srv"), "--cert", testsupport::testPkiFile("leaf.crt"), "--key",
       testsupport::testPkiFile("leaf.key"), "--chain", testsupport::testPkiFile("inter.crt"),
       "--log", dir_.file("server.log"), "--lifetime", "900"});
  if (line.compare(0, 5, "PORT ") != 0) return error_ = "download server: " + line, false;
  port_ = atoi(line.c_str() + 5);
  return true;
}

bool Stage::startWizard(const Options& options) {
  if (options.hold) writeFile(dir_.file("installer.hold"), "");
  if (options.holdServerTail) {
    std::string name = kServerFile;
    writeFile(dir_.file("srv/release/" + name.substr(name.rfind('/') + 1) + ".tail"), "");
  }
  std::string base = "https://e2e:" + downloadPassword_ + "@127.0.0.1:" + std::to_string(port_) +
                     "/" + (options.hold ? "hold/" : "") + options.variant + "/download/file/";
  std::string query = "?ticket=" + downloadTicket_;
  std::vector<std::string> program = {std::string(kInside) + "/bin/ploxaconnectsetup", "-_UriBase=" + base,
                                      "-_VwrUri=" + base + kViewerFile + query,
                                      "-_SvrUri=" + base + kServerFile + query,
                                      "-_CertsPem=/tmp/e2e/ca.pem"};
  if (options.diagnosis) {
    program.push_back("-_HttpHarDump=1");
    program.push_back("-_HostedRequestDump=2");
  }
  if (options.signInTimeoutSecs >= 0)
    program.push_back("-_SignInTimeoutSecs=" + std::to_string(options.signInTimeoutSecs));
  std::string terminal;
  if (options.asUser) {
    // The user's own wizard, with a terminal on its standard input as sudo
    // wants one.
    program.insert(program.begin(), {"/usr/bin/setpriv", "--reuid=65534", "--regid=65534",
                                     "--clear-groups", "--"});
    terminal_ = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (terminal_ < 0 || grantpt(terminal_) != 0 || unlockpt(terminal_) != 0 || !ptsname(terminal_))
      return error_ = "no pseudo-terminal", false;
    terminal = ptsname(terminal_);
  }
  if (!startDisplay(options, program)) return false;
  std::vector<std::string> argv = root_.command(program);
  std::string home = options.asUser ? "/tmp/e2e/uhome" : "";
  // The caller's display is reached through the stage's copy of its
  // authority file.
  DisplayKind kind = displayKind_;
  std::string display = display_;
  std::string xauthority = options.asUser ? "/tmp/e2e/x/user.auth" : "/tmp/e2e/x/caller.auth";
  std::string rootHomeDir = rootHome();
  std::string out = dir_.file("wizard.stdout"), err = dir_.file("wizard.stderr");
  wizard_ = fork();
  if (wizard_ < 0) return error_ = "fork", false;
  if (wizard_ == 0) {
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (!home.empty()) setenv("HOME", home.c_str(), 1);
    if (kind == NoDisplay || kind == OwnDisplay) {
      // The back-end the test asks for, whatever the test's own
      // environment says; x_session.sh sets the stage's own display.
      setenv("TQ_UI", kind == NoDisplay ? "headless" : "gnustep", 1);
      unsetenv("DISPLAY");
      unsetenv("XAUTHORITY");
    }
    if (kind == CallerDisplay) {
      setenv("DISPLAY", display.c_str(), 1);
      setenv("XAUTHORITY", xauthority.c_str(), 1);
    }
    if (kind == OwnDisplay || kind == CallerDisplay) {
      // GNUstep's per-user folders and its daemons' files stay inside.
      if (home.empty()) setenv("HOME", rootHomeDir.c_str(), 1);
      unsetenv("TMPDIR");
      unsetenv("TEMP");
      unsetenv("TQ_XVFB_RUN");
      // The test main's GNUstep configuration lies in the test's own
      // temporary folder, which the namespace hides.
      unsetenv("GNUSTEP_CONFIG_FILE");
    }
    // The user's wizard loses the parent-death signal when setpriv changes
    // its user; the terminal takes its place: as its controlling terminal,
    // it hangs the wizard up when the test's end of it closes.
    if (!terminal.empty()) setsid();
    int in = terminal.empty() ? open("/dev/null", O_RDONLY | O_CLOEXEC)
                              : open(terminal.c_str(), O_RDWR | O_CLOEXEC);
    int o = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    int e = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    dup2(in, 0);
    dup2(o, 1);
    dup2(e, 2);
    std::vector<char*> cargv;
    for (std::string& a : argv) cargv.push_back(&a[0]);
    cargv.push_back(nullptr);
    execv(cargv[0], cargv.data());
    _exit(127);
  }
  return connect();
}

// On GNUstep, x_session.sh starts the stage's own Xvfb inside the namespace
// and becomes the wizard (the same process). In "caller" mode a display of
// the caller's that opens from outside and from inside is used as it is.
bool Stage::startDisplay(const Options& options, std::vector<std::string>& program) {
  displayKind_ = options.ui == "headless" ? NoDisplay : OwnDisplay;
  if (options.ui == "caller") {
    displayKind_ = CallerPassedOn;
    std::string ui = env("TQ_UI");
    if (!env("DISPLAY").empty() && ui != "headless" && onDisplay("xdotool getdisplaygeometry") == 0) {
      if (callerDisplayReachable()) {
        displayKind_ = CallerDisplay;
        display_ = env("DISPLAY");
        return true;
      }
      std::cout << "(the display " << env("DISPLAY")
                << " cannot be reached from inside the stage's namespace: the wizard shows on an Xvfb "
                   "of the stage's own instead)\n";
      std::cout.flush();
      displayKind_ = OwnDisplay;
    }
  }
  if (displayKind_ != OwnDisplay) return true;
  std::string script = dir_.file("bin/x_session.sh");
  writeFile(script, testsupport::readFile(testsupport::sourceFile("tests/e2e/x_session.sh")));
  chmod(script.c_str(), 0755);
  std::string auth = options.asUser ? "/tmp/e2e/uhome/.Xauthority" : rootHome() + "/.Xauthority";
  program.insert(program.begin(), {"/bin/sh", std::string(kInside) + "/bin/x_session.sh", auth,
                                   options.asUser ? "65534:65534" : "0:0"});
  return true;
}

// Copies the caller's authority file into the stage (for the test user, one
// of its own) and asks whether its display opens from inside a namespace
// like the wizard's.
bool Stage::callerDisplayReachable() {
  std::string from = env("XAUTHORITY");
  if (from.empty() && !env("HOME").empty()) from = env("HOME") + "/.Xauthority";
  if (!makeDirs(dir_.file("x"), 0755)) return false;
  for (const char* name : {"caller.auth", "user.auth"}) {
    std::string to = dir_.file(std::string("x/") + name);
    writeFile(to, testsupport::readFileIfAny(from));
    chmod(to.c_str(), 0600);
    if (std::string(name) == "user.auth" && chown(to.c_str(), kUserId, kUserId) != 0) return false;
  }
  std::string command;
  for (const std::string& arg : root_.command({"/usr/bin/env", "DISPLAY=" + env("DISPLAY"),
                                               "XAUTHORITY=/tmp/e2e/x/caller.auth", "xdotool",
                                               "getdisplaygeometry"}))
    command += shellQuote(arg) + " ";
  int status = -1;
  runCommand(command + ">/dev/null 2>&1", &status);
  return status == 0;
}

int Stage::onDisplay(const std::string& command, std::string* output) const {
  std::string display = display_.empty() ? env("DISPLAY") : display_;
  if (display.empty()) return -1;
  std::string auth = displayKind_ == OwnDisplay ? dir_.file("x/test.auth") : env("XAUTHORITY");
  int status = -1;
  std::string out = runCommand("export DISPLAY=" + shellQuote(display) +
                                   (auth.empty() ? std::string() : " XAUTHORITY=" + shellQuote(auth)) + "; { " +
                                   command + "; } 2>&1",
                               &status);
  if (output) *output = out;
  return status;
}

std::string Stage::outputDir() {
  std::string base = env("TQ_TEST_OUTPUT_DIR");
  if (base.empty()) base = TQ_BINARY_DIR "/test_output";
  std::string dir = base + "/e2e/" + testName();
  makeDirs(dir, 0755);
  return dir;
}

std::string Stage::screenshot(const std::string& name) {
  if (display_.empty()) return error_ = "no display for the screenshot " + name, "";
  char number[16];
  snprintf(number, sizeof number, "%02d-", ++shots_);
  std::string dir = outputDir();
  if (shots_ == 1) runCommand("rm -f " + shellQuote(dir) + "/*.png");
  std::string path = dir + "/" + number + name + ".png";
  // On the caller's display only the wizard's window: its content area
  // where "state" places it.
  std::string crop;
  if (displayKind_ == CallerDisplay) {
    Rect area = contentRect("SetupDlg");
    if (area.w <= 0) return "";
    crop = "-crop " + std::to_string(area.w) + "x" + std::to_string(area.h) + "+" + std::to_string(area.x) +
           "+" + std::to_string(area.y) + " +repage ";
  }
  // The page drawn whole: the wizard may answer that a page shows before
  // the display has all of it, so captures are taken until two in a row
  // agree (a page that keeps moving, such as a spinner, gives its last
  // after a few seconds).
  std::string out;
  if (onDisplay("/usr/bin/import -window root " + crop + shellQuote(path), &out) != 0)
    return error_ = "import: " + out, "";
  std::string next = path + ".next.png";
  for (int tries = 0; tries < 15; tries++) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    if (onDisplay("/usr/bin/import -window root " + crop + shellQuote(next), &out) != 0)
      return error_ = "import: " + out, "";
    Screenshot before, after;
    std::string why;
    bool same = before.load(path, &why) && after.load(next, &why) && before.width == after.width &&
                before.height == after.height && before.rgb == after.rgb;
    if (rename(next.c_str(), path.c_str()) != 0) return error_ = "cannot rename " + next, "";
    if (same) break;
  }
  return path;
}

Stage::Rect Stage::contentRect(const std::string& dialog) {
  Rect rect;
  int x = 0, y = 0;
  std::string state = withoutEnd(modal_.ask("state " + dialog));
  if (sscanf(lineWith("\n" + state, "\npos ").c_str(), "pos %d,%d", &x, &y) != 2 ||
      sscanf(lineWith("\n" + state, "\nsize ").c_str(), "size %d,%d", &rect.w, &rect.h) != 2)
    return error_ = "no place in the state of " + dialog + ":\n" + state, Rect();
  // Every shown window's place and size: "<x> <y> <width> <height>" a line.
  std::string windows;
  if (onDisplay("for w in $(xdotool search --onlyvisible --name '.*'); do "
                "(eval \"$(xdotool getwindowgeometry --shell $w)\"; echo $X $Y $WIDTH $HEIGHT); done",
                &windows) != 0)
    return error_ = "cannot list the windows: " + windows, Rect();
  size_t start = 0;
  for (size_t lf = windows.find('\n'); lf != std::string::npos; lf = windows.find('\n', start)) {
    int wx = 0, wy = 0, ww = 0, wh = 0;
    bool read = sscanf(windows.c_str() + start, "%d %d %d %d", &wx, &wy, &ww, &wh) == 4;
    start = lf + 1;
    if (!read || wx != x || wy != y || ww < rect.w || wh < rect.h) continue;
    // The frame's borders are alike on the left, the right and the
    // bottom; the title takes the rest above.
    int border = (ww - rect.w) / 2;
    rect.x = wx + border;
    rect.y = wy + wh - rect.h - border;
    return rect;
  }
  return error_ = "no window at " + std::to_string(x) + "," + std::to_string(y) + " of " + dialog +
                  " among\n" + windows,
         Rect();
}

bool Screenshot::load(const std::string& path, std::string* why) {
  png_image image;
  memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return *why = image.message, false;
  image.format = PNG_FORMAT_RGB;
  rgb.assign(PNG_IMAGE_SIZE(image), 0);
  if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) {
    *why = image.message;
    png_image_free(&image);
    return false;
  }
  width = int(image.width);
  height = int(image.height);
  return true;
}

std::string Screenshot::colour(int x, int y) const {
  if (x < 0 || y < 0 || x >= width || y >= height) return "";
  const unsigned char* p = &rgb[(size_t(y) * size_t(width) + size_t(x)) * 3];
  char text[8];
  snprintf(text, sizeof text, "#%02x%02x%02x", p[0], p[1], p[2]);
  return text;
}

std::vector<std::string> roadBackends() {
  if (env("TQ_E2E_UI") == "caller") return {"caller"};
  return {"headless", "gnustep"};
}

std::string backendName(const testing::TestParamInfo<std::string>& info) { return info.param; }

// The automation socket appears in the wizard's private temporary folder
// once the wizard is up; both connections go there.
bool Stage::connect() {
  std::string socket = dir_.file(std::string(asUser_ ? "utmp" : "ptmp") +
                                 "/ploxaconnectsetup.MuiComms." + std::to_string(wizard_));
  // The wizard's namespace is held from the moment it has one, so that
  // whatever it started is killed even when it never comes up: a server
  // its user started as root does not get the death signal of a parent
  // that has become the test user.
  const std::string own = mountNamespace(getpid());
  auto holdNamespace = [&] {
    if (namespaceFd_ >= 0 || wizard_ <= 0) return;
    int fd = open(("/proc/" + std::to_string(wizard_) + "/ns/mnt").c_str(), O_RDONLY | O_CLOEXEC);
    std::string id = fd >= 0 ? heldNamespace(fd) : std::string();
    if (id.empty() || id == own) {
      if (fd >= 0) close(fd);
      return;
    }
    namespaceFd_ = fd;
    namespaceId_ = id;
  };
  bool up = waitUntil(
      [&] {
        holdNamespace();
        if (waitExit(0) >= 0) return true;
        return access(socket.c_str(), F_OK) == 0;
      },
      "the automation socket " + socket, 60);
  if (!up || wizard_ < 0) {
    error_ = "the wizard did not come up: " + error_ + "\n" + wizardStderr() + wizardLog();
    return false;
  }
  holdNamespace();
  if (namespaceId_.empty()) return error_ = "the wizard's mount namespace is gone", false;
  if (displayKind_ == OwnDisplay) {
    // x_session.sh wrote the display's number before it became the wizard.
    std::string number = testsupport::readFileIfAny(dir_.file("x/display"));
    if (number.empty() || number[0] < '0' || number[0] > '9')
      return error_ = "the stage's Xvfb gave no display\n" + wizardStderr(), false;
    display_ = ":" + number.substr(0, number.find('\n'));
  }
  // The server takes only its own user's connections. Its socket file
  // appears a moment before it listens: connect until it answers.
  if (asUser_ && seteuid(kUserId) != 0) return error_ = "seteuid", false;
  bool connected = waitUntil(
      [&] { return (ui_.isConnected() || ui_.connect(socket)) && modal_.connect(socket); },
      "the automation server at " + socket, 60);
  if (asUser_ && seteuid(0) != 0) abort();
  if (!connected) return error_ = "cannot connect to " + socket, false;
  return true;
}

bool Stage::start(const Options& options) {
  if (!prepare(options) || !startServer()) return false;
  if (options.beforeWizard) {
    std::string why;
    if (!options.beforeWizard(*this, why)) return error_ = "before the wizard: " + why, false;
  }
  return startWizard(options);
}

// The processes of the wizard's mount namespace but this one; none
// before the stage knows the namespace.
std::vector<pid_t> Stage::pidsInside() const {
  std::vector<pid_t> pids;
  if (namespaceId_.empty()) return pids;
  DIR* proc = opendir("/proc");
  if (!proc) return pids;
  while (dirent* e = readdir(proc)) {
    pid_t pid = atoi(e->d_name);
    if (pid > 0 && pid != getpid() && mountNamespace(pid) == namespaceId_) pids.push_back(pid);
  }
  closedir(proc);
  return pids;
}

std::string Stage::leftovers() const {
  std::string out;
  for (pid_t pid : pidsInside()) {
    std::string dir = "/proc/" + std::to_string(pid);
    std::string comm = testsupport::readFileIfAny(dir + "/comm");
    if (comm != "ploxaconnectset\n" && comm != "sudo\n") continue;
    std::string cmdline = testsupport::readFileIfAny(dir + "/cmdline");
    for (char& c : cmdline)
      if (c == '\0') c = ' ';
    out += std::to_string(pid) + " " + cmdline + "\n";
  }
  return masked(out);
}

// Each process of the wizard's namespace as "pid name", for a wait that
// timed out: which of them the time went to. Names only, since command
// lines carry the stage's secrets.
std::string Stage::namesInside() const {
  if (namespaceId_.empty()) return "(no namespace yet)";
  std::string out;
  for (pid_t pid : pidsInside()) {
    std::string comm = testsupport::readFileIfAny("/proc/" + std::to_string(pid) + "/comm");
    if (!comm.empty() && comm.back() == '\n') comm.pop_back();
    out += (out.empty() ? "" : ", ") + std::to_string(pid) + " " + comm;
  }
  return out;
}

// The wizard's last error and warning records and the last lines of its
// standard error (where sudo writes why it refused), for a wait that timed
// out: what went wrong, not only where.
std::string Stage::troubleSeen() const {
  // Records of priority error or warning: "<11>" and "<12>".
  std::string errors = lastLinesWhere(wizardLog(), 8, [](const std::string& line) {
    return line.compare(0, 4, "<11>") == 0 || line.compare(0, 4, "<12>") == 0;
  });
  std::string stderrTail = lastLinesWhere(wizardStderr(), 8, [](const std::string& line) { return !line.empty(); });
  std::string out;
  if (!errors.empty()) out += "\nthe wizard's last errors and warnings:" + errors;
  if (!stderrTail.empty()) out += "\nthe end of its standard error:" + stderrTail;
  return out;
}

void Stage::killNamespace() {
  // The wizard's children (the helper, the tools it ran) share its mount
  // namespace; none may outlive the stage.
  for (int round = 0; round < 50; round++) {
    std::vector<pid_t> pids = pidsInside();
    if (pids.empty()) return;
    for (pid_t pid : pids) kill(pid, SIGKILL);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

bool Stage::waitUntil(const std::function<bool()>& done, const std::string& what, int seconds) {
  auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  while (!done()) {
    if (std::chrono::steady_clock::now() >= end) {
      error_ = "timed out after " + std::to_string(seconds) + " s waiting for " + what +
               "; running inside: " + namesInside();
      if (ui_.isConnected()) {
        std::string page = shownPage();
        error_ += "; showing '" + page + "'";
        if (page == "error") error_ += ": " + text("error.detail");
      }
      error_ += troubleSeen();
      return false;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return true;
}

std::string Stage::state(const std::string& path) {
  return withoutEnd(ui_.ask("state SetupDlg" + (path.empty() ? "" : "." + path)));
}

std::string Stage::stateField(const std::string& path, const std::string& key) {
  std::string text = state(path);
  size_t start = 0;
  while (start < text.size()) {
    size_t lf = text.find('\n', start);
    std::string line = text.substr(start, lf == std::string::npos ? std::string::npos : lf - start);
    if (line.compare(0, key.size() + 1, key + " ") == 0) return line.substr(key.size() + 1);
    if (lf == std::string::npos) break;
    start = lf + 1;
  }
  return "";
}

std::string Stage::text(const std::string& path) {
  return plainText(stateField(path, "label"));
}

std::string Stage::dialogText(const std::string& dialog, const std::string& suffix) {
  std::string list = modal_.ask("lists " + dialog);
  size_t start = 0;
  for (size_t lf = list.find('\n'); lf != std::string::npos; lf = list.find('\n', start)) {
    std::string path = list.substr(start, lf - start);
    start = lf + 1;
    path = path.substr(0, path.find(' '));
    if (path.size() < suffix.size() || path.compare(path.size() - suffix.size(), suffix.size(), suffix) != 0)
      continue;
    std::string state = modal_.ask("state " + dialog + "." + path);
    size_t at = state.find("\nlabel ");
    if (at == std::string::npos) return "";
    std::string label = state.substr(at + 7, state.find('\n', at + 1) - at - 7);
    // An output view's label is its plain text already.
    return state.find("\nelement OutputView\n") != std::string::npos ? label : plainText(label);
  }
  return "";
}

std::string Stage::shownPage() {
  for (const char* page : kPages) {
    if (stateField(page, "shown") == "1") return page;
  }
  return "";
}

bool Stage::waitForPage(const std::string& page, int seconds) {
  std::string last;
  if (waitUntil([&] { return (last = shownPage()) == page || waitExit(0) >= 0; },
                "page " + page, seconds) &&
      last == page)
    return true;
  error_ += " (showing '" + last + "')";
  return false;
}

bool Stage::click(const std::string& path) {
  return ui_.ask("click SetupDlg." + path) == "1\n\n";
}

std::string Stage::dump() {
  std::string out;
  std::string dialogs = modal_.ask("dialogs");
  size_t start = 0;
  for (size_t lf = dialogs.find('\n'); lf != std::string::npos && lf > start;
       lf = dialogs.find('\n', start)) {
    std::string line = dialogs.substr(start, lf - start);
    start = lf + 1;
    std::string id = line.substr(0, line.find(' '));
    out += "== " + line + "\n" + withoutEnd(modal_.ask("state " + id));
    // "lists" names every element below the dialog: "<path> (<kind>)".
    std::string children = withoutEnd(modal_.ask("lists " + id));
    size_t at = 0;
    for (size_t end = children.find('\n'); end != std::string::npos; end = children.find('\n', at)) {
      std::string child = children.substr(at, end - at);
      at = end + 1;
      if (child.empty()) continue;
      std::string path = id + "." + child.substr(0, child.find(' '));
      out += "== " + id + "." + child + "\n" + withoutEnd(modal_.ask("state " + path));
    }
  }
  return out;
}

void Stage::release(const std::string& fileName) {
  writeFile(dir_.file("srv/release/" + fileName), "");
}

int Stage::waitExit(int seconds) {
  if (wizard_ < 0) return exitStatus_;
  auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  for (;;) {
    int status = 0;
    if (waitpid(wizard_, &status, WNOHANG) == wizard_) {
      exitTime_ = std::chrono::steady_clock::now();
      wizard_ = -1;
      exitStatus_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      return exitStatus_;
    }
    if (std::chrono::steady_clock::now() >= end) return -1;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

std::string Stage::keep(const std::string& testName) {
  const char* base = getenv("TQ_E2E_KEEP_DIR");
  std::string target = std::string(base && *base ? base : TQ_BINARY_DIR "/e2e-failures") + "/" + testName;
  runCommand("rm -rf " + shellQuote(target) + " && mkdir -p " + shellQuote(target));
  if (ui_.isConnected()) writeFile(target + "/elements.txt", dump());
  writeFile(target + "/error.txt", error_ + "\n");
  if (!display_.empty()) runCommand("cp -a " + shellQuote(outputDir()) + " " + shellQuote(target) + "/screenshots");
  for (const char* sub : {"rec", "logs", "server.log", "wizard.stdout", "wizard.stderr",
                          "ptmp/installer", "uhome/Library/Logs", "x/xvfb.log", "namespace",
                          "home/config.d/ploxaconnectsetup.d/httpRequests.har"})
    runCommand("cp -a " + shellQuote(dir_.file(sub)) + " " + shellQuote(target) + "/ 2>/dev/null");
  return target;
}

std::vector<std::string> rawCatalogueKeys(const std::string& dump) {
  // The prefixes of the program's message catalogues.
  static const char* const prefixes[] = {"http",  "io",      "loc",   "mui",     "muimisc", "os",
                                         "plat",  "product", "rfb",   "score",   "smisc",   "ssl",
                                         "svr",   "tqSetup", "tqutil", "ui"};
  auto wordChar = [](char c) { return isalnum(static_cast<unsigned char>(c)) || c == '_'; };
  std::vector<std::string> keys;
  size_t start = 0;
  while (start < dump.size()) {
    size_t end = dump.find('\n', start);
    if (end == std::string::npos) end = dump.size();
    std::string line = dump.substr(start, end - start);
    start = end + 1;
    if (line.compare(0, 3, "== ") == 0) continue;
    for (size_t at = 0; at < line.size(); at++) {
      if (at > 0 && wordChar(line[at - 1])) continue;
      for (const char* prefix : prefixes) {
        size_t n = strlen(prefix);
        if (line.compare(at, n, prefix) != 0 || at + n + 1 >= line.size() || line[at + n] != '_' ||
            !wordChar(line[at + n + 1]))
          continue;
        size_t stop = at + n + 1;
        while (stop < line.size() && wordChar(line[stop])) stop++;
        keys.push_back(line.substr(at, stop - at));
      }
    }
  }
  return keys;
}

std::string hostSnapshot() {
  std::string out;
  for (const char* path : {"/Applications", "/Volumes", "/Library", "/etc/ploxa",
                           "/usr/sbin/installer", "/usr/bin/hdiutil", "/usr/bin/open",
                           "/etc/sudoers.d", "/run/sudo"})
    out += statLine(path);
  return out;
}

namespace {

// Stands between the test run and gtest's printer of results: each failure
// message reaches the printer with every planted secret of the stages
// alive masked (Stage::masked), whatever the check printed.
class MaskingPrinter : public testing::TestEventListener {
public:
  explicit MaskingPrinter(testing::TestEventListener* printer) : printer_(printer) {}
  void OnTestProgramStart(const testing::UnitTest& u) override { printer_->OnTestProgramStart(u); }
  void OnTestIterationStart(const testing::UnitTest& u, int i) override { printer_->OnTestIterationStart(u, i); }
  void OnEnvironmentsSetUpStart(const testing::UnitTest& u) override { printer_->OnEnvironmentsSetUpStart(u); }
  void OnEnvironmentsSetUpEnd(const testing::UnitTest& u) override { printer_->OnEnvironmentsSetUpEnd(u); }
  void OnTestSuiteStart(const testing::TestSuite& t) override { printer_->OnTestSuiteStart(t); }
  void OnTestStart(const testing::TestInfo& t) override { printer_->OnTestStart(t); }
  void OnTestDisabled(const testing::TestInfo& t) override { printer_->OnTestDisabled(t); }
  void OnTestPartResult(const testing::TestPartResult& r) override {
    testing::TestPartResult shown(r.type(), r.file_name(), r.line_number(), Stage::masked(r.message()).c_str());
    printer_->OnTestPartResult(shown);
  }
  void OnTestEnd(const testing::TestInfo& t) override { printer_->OnTestEnd(t); }
  void OnTestSuiteEnd(const testing::TestSuite& t) override { printer_->OnTestSuiteEnd(t); }
  void OnEnvironmentsTearDownStart(const testing::UnitTest& u) override { printer_->OnEnvironmentsTearDownStart(u); }
  void OnEnvironmentsTearDownEnd(const testing::UnitTest& u) override { printer_->OnEnvironmentsTearDownEnd(u); }
  void OnTestIterationEnd(const testing::UnitTest& u, int i) override { printer_->OnTestIterationEnd(u, i); }
  void OnTestProgramEnd(const testing::UnitTest& u) override { printer_->OnTestProgramEnd(u); }

private:
  std::unique_ptr<testing::TestEventListener> printer_;
};

}  // namespace

void StageTest::SetUp() {
  // Once per program: the default printer goes behind the mask.
  static const bool masking = [] {
    testing::TestEventListeners& listeners = testing::UnitTest::GetInstance()->listeners();
    testing::TestEventListener* printer = listeners.default_result_printer();
    if (!printer) return false;
    listeners.Release(printer);
    listeners.Append(new MaskingPrinter(printer));
    return true;
  }();
  (void)masking;
  const char* required = getenv("TQ_E2E_REQUIRED");
  if (!Stage::unavailable().empty() && required && *required)
    FAIL() << "the stage cannot run: " << Stage::unavailable();
  if (!Stage::unavailable().empty()) GTEST_SKIP() << Stage::unavailable();
  hostBefore = hostSnapshot();
}

void StageTest::TearDown() {
  if (IsSkipped() || hostBefore.empty()) return;
  EXPECT_EQ(hostBefore, hostSnapshot());
  for (const std::string& found : stage.secretsInFiles()) ADD_FAILURE() << found;
  // No named image is missing and no text lacks its translation (a page's
  // layout is checked as it shows: the wizard logs no overflow).
  for (const auto& file : stage.logFiles())
    for (const char* text : {"Unhandled exception", "Bad image name", "Missing translation"})
      EXPECT_EQ("", lineWith(file.second, text)) << file.first;
  if (HasFailure()) {
    const testing::TestInfo* info = testing::UnitTest::GetInstance()->current_test_info();
    std::cerr << "kept the stage in "
              << stage.keep(std::string(info->test_suite_name()) + "." + info->name()) << "\n";
  }
}

Stage::Options StageTest::options() const {
  Stage::Options options;
  options.ui = GetParam();
  return options;
}

std::string StageTest::checkpoint(const std::string& name) {
  if (stage.display().empty()) return "";
  std::string path = stage.screenshot(name);
  // The stage's own display must give every screenshot; a caller's (with a
  // window manager of its own) may place the window where it cannot be
  // told.
  if (GetParam() != "caller") {
    EXPECT_NE("", path) << stage.error();
  }
  return path;
}

namespace {

// The locales the wizard chose ("de_DE:de_DE:en_US"), "" when it logged
// none. The last choice logged is the one in force.
std::string wizardLocales(const std::string& log) {
  const std::string tag = "Localize: Locales ";
  size_t at = log.rfind(tag);
  if (at == std::string::npos) return "";
  return log.substr(at + tag.size(), log.find('\n', at) - at - tag.size());
}

}  // namespace

std::string StageTest::wizardLanguage() {
  std::string locales = wizardLocales(stage.wizardLog());
  return locales.substr(0, locales.find_first_of("_:"));
}

std::string StageTest::wizardText(const char* key, const loc::FormatArgs& args) {
  // The catalogues of the wizard's pages.
  static const int registered = tqSetup::registerTranslations() + int(smisc::registerTranslations());
  (void)registered;
  std::string locales = wizardLocales(stage.wizardLog());
  if (locales.empty()) {
    ADD_FAILURE() << "the wizard logged no languages";
    return key;
  }
  loc::LocaleSetter languages(locales.c_str());
  // The text as the catalogue holds it, not escaped for printf.
  const char* text = LOC_TR_RAW(key);
  return args.count() ? std::string(loc::formatArgs(text, args).str()) : std::string(text);
}

int StageTest::bannerHeight() {
  int w = 0, h = 0;
  return sscanf(stage.stateField("banner", "size").c_str(), "%d,%d", &w, &h) == 2 ? h : 0;
}

void StageTest::expectBanner(const std::string& shot) {
  e2e::Screenshot image;
  Stage::Rect area;
  if (!loadShot(shot, image, area)) return;
  int height = bannerHeight();
  ASSERT_GT(height, 0) << stage.state("banner");
  std::map<std::string, int> colours;
  for (int y = area.y; y < area.y + height; y++)
    for (int x = area.x; x < area.x + area.w; x++) colours[image.colour(x, y)]++;
  int most = 0;
  for (const auto& c : colours) most = std::max(most, c.second);
  // A blank area is one colour; the banner's marks and text take more
  // than a tenth of a banner of the design's proportions (1020 by 120),
  // which a wider window only widens by its band.
  EXPECT_GT(area.w * height - most, height * 1020 / 120 * height / 10) << shot;
  EXPECT_GT(colours.size(), 8u) << shot;
}

void StageTest::expectBannerSpans(const std::string& shot) {
  e2e::Screenshot image;
  Stage::Rect area;
  if (!loadShot(shot, image, area)) return;
  int height = bannerHeight();
  ASSERT_GT(height, 4) << stage.state("banner");
  // The picture's marks keep to its middle; its top and bottom rows are
  // its band alone.
  int band = std::max(2, height / 10);
  for (int y : {area.y + 1, area.y + band, area.y + height - band, area.y + height - 2}) {
    for (int x : {area.x, area.x + 1, area.x + area.w - 2, area.x + area.w - 1})
      EXPECT_EQ("#288cf4", image.colour(x, y))
          << "the banner's band at " << x << "," << y << " of the content area at " << area.x << ","
          << area.y << " " << area.w << "x" << area.h << " in " << shot;
  }
}

void StageTest::expectCentredAcross(const std::string& shot) {
  if (GetParam() == "caller") return;
  e2e::Screenshot image;
  Stage::Rect area;
  if (!loadShot(shot, image, area)) return;
  int left = area.x, right = image.width - (area.x + area.w);
  EXPECT_LE(std::abs(left - right), 1) << "the content area at " << area.x << "," << area.y << " "
                                       << area.w << "x" << area.h << " leaves " << left
                                       << " pixels on its left and " << right << " on its right of "
                                       << image.width << " in " << shot;
}

// On the caller's display a capture holds the content area alone.
bool StageTest::loadShot(const std::string& shot, e2e::Screenshot& image, Stage::Rect& area) {
  std::string why;
  if (!image.load(shot, &why)) return ADD_FAILURE() << why, false;
  area = stage.contentRect("SetupDlg");
  if (area.w <= 0) return ADD_FAILURE() << stage.error(), false;
  if (image.width == area.w && image.height == area.h) area.x = area.y = 0;
  return true;
}

namespace {

const char* const kButtonBlue = "#288cf4";

// The first row below the banner with a run of blue w pixels wide that
// belongs to a filled (blue) button, from the top left: its left end (x,
// row). False when there is none.
bool findBlue(const Screenshot& image, const Stage::Rect& area, int top, int w, int* left, int* row) {
  for (int y = area.y + top; y < area.y + area.h; y++) {
    for (int x = area.x; x + w <= area.x + area.w; x++) {
      if (image.colour(x, y) != kButtonBlue || image.colour(x - 1, y) == kButtonBlue) continue;
      int end = x;
      while (end < area.x + area.w && image.colour(end, y) == kButtonBlue) end++;
      // A filled button, not the outline of the white one, whose top
      // border can run as wide.
      if (end - x != w || image.colour(x + 3, y + 3) != kButtonBlue) continue;
      *left = x;
      *row = y;
      return true;
    }
  }
  return false;
}

// One line of text in a capture: the first and last columns of its
// pixels.
struct InkLine {
  int left, right;
  int width() const { return right + 1 - left; }
};

// The lines of text in rows [top, bottom) and columns [left, right): runs
// of rows in which ink(x, y) holds for some column, each with the first
// and last such column of all its rows. Rows without ink part the lines.
std::vector<InkLine> inkLines(int left, int right, int top, int bottom,
                              const std::function<bool(int, int)>& ink) {
  std::vector<InkLine> lines;
  bool inLine = false;
  for (int y = top; y < bottom; y++) {
    int first = right, last = -1;
    for (int x = left; x < right; x++)
      if (ink(x, y)) first = std::min(first, x), last = std::max(last, x);
    if (last < 0) {
      inLine = false;
      continue;
    }
    if (!inLine) lines.push_back(InkLine{first, last});
    inLine = true;
    lines.back().left = std::min(lines.back().left, first);
    lines.back().right = std::max(lines.back().right, last);
  }
  return lines;
}

// The width of the widest of lines; 0 when there is none.
int widestOf(const std::vector<InkLine>& lines) {
  int widest = 0;
  for (const InkLine& line : lines) widest = std::max(widest, line.width());
  return widest;
}

// The lines of the heading, the first text below the banner: what differs
// from the page's background, from the first row at or below top that
// shows any, for height rows (the text element's) and above row end.
std::vector<InkLine> headingLines(const Screenshot& image, const Stage::Rect& area, int top,
                                  int height, int end) {
  const std::string background = image.colour(area.x + 2, top);
  auto ink = [&](int x, int y) { return image.colour(x, y) != background; };
  int headingTop = top;
  auto rowInked = [&](int y) {
    for (int x = area.x; x < area.x + area.w; x++)
      if (ink(x, y)) return true;
    return false;
  };
  while (headingTop < end && !rowInked(headingTop)) headingTop++;
  return inkLines(area.x, area.x + area.w, headingTop, std::min(end, headingTop + height), ink);
}

}  // namespace

void StageTest::expectErrorFrameShown(const std::string& shot, const std::string& button) {
  e2e::Screenshot image;
  Stage::Rect area;
  if (!loadShot(shot, image, area)) return;
  // The frame's background ("helpBg") and the error icon's red disc.
  const std::string pale = "#ffffd3";
  int left = area.x + area.w, right = -1, top = area.y + area.h, bottom = -1;
  for (int y = area.y; y < area.y + area.h; y++) {
    for (int x = area.x; x < area.x + area.w; x++) {
      if (image.colour(x, y) != pale) continue;
      left = std::min(left, x), right = std::max(right, x);
      top = std::min(top, y), bottom = std::max(bottom, y);
    }
  }
  ASSERT_GE(right, 0) << "no message frame in the window in " << shot;
  EXPECT_GT(top, area.y + bannerHeight()) << shot;
  // A border closes the frame inside the window on every side: next to
  // the background, in the middle of each side, neither the background nor
  // the page's white (a frame cut short ends in the page).
  int midX = (left + right) / 2, midY = (top + bottom) / 2;
  const struct {
    const char* side;
    int x, y;
  } borders[] = {{"top", midX, top - 1}, {"bottom", midX, bottom + 1}, {"left", left - 1, midY},
                 {"right", right + 1, midY}};
  for (const auto& b : borders) {
    bool inside = b.x >= area.x && b.x < area.x + area.w && b.y >= area.y && b.y < area.y + area.h;
    std::string c = image.colour(b.x, b.y);
    EXPECT_TRUE(inside && c != pale && c != "#ffffff")
        << "no border at the frame's " << b.side << " (" << b.x << "," << b.y << ": " << c << ") in " << shot;
  }
  int reds = 0;
  for (int y = top; y <= bottom; y++) {
    for (int x = left; x <= right; x++) {
      const unsigned char* p = &image.rgb[(size_t(y) * size_t(image.width) + size_t(x)) * 3];
      reds += p[0] > 0xb0 && p[1] < 0x70 && p[2] < 0x70;
    }
  }
  EXPECT_GT(reds, 40) << "no error icon in the frame " << left << "," << top << " to " << right << ","
                      << bottom << " in " << shot;
  int w = 0, h = 0, x = 0, y = 0;
  ASSERT_EQ(2, sscanf(stage.stateField(button, "size").c_str(), "%d,%d", &w, &h)) << stage.state(button);
  ASSERT_TRUE(findBlue(image, area, bannerHeight(), w, &x, &y)) << "no blue button in " << shot;
  int buttonBottom = y;
  while (buttonBottom < area.y + area.h && image.colour(x, buttonBottom + 1) == kButtonBlue) buttonBottom++;
  EXPECT_TRUE(bottom < y || top > buttonBottom)
      << "the frame " << top << " to " << bottom << " covers the button " << y << " to " << buttonBottom
      << " in " << shot;
}

void StageTest::expectButtonsBalanced(const std::string& shot, const std::string& blueButton,
                                      int margin) {
  e2e::Screenshot image;
  Stage::Rect area;
  if (!loadShot(shot, image, area)) return;
  int w = 0, h = 0, x = 0, y = 0;
  ASSERT_EQ(2, sscanf(stage.stateField(blueButton, "size").c_str(), "%d,%d", &w, &h))
      << stage.state(blueButton);
  ASSERT_TRUE(findBlue(image, area, bannerHeight(), w, &x, &y)) << "no blue button in " << shot;
  // The rightmost blue along the buttons' rows: the white button's border.
  int rightmost = -1;
  for (int yy = y; yy < y + h; yy++)
    for (int xx = x + w; xx < area.x + area.w; xx++)
      if (image.colour(xx, yy) == kButtonBlue) rightmost = std::max(rightmost, xx);
  ASSERT_GE(rightmost, 0) << "no white button right of the blue one in " << shot;
  int left = x - area.x, right = area.x + area.w - 1 - rightmost;
  EXPECT_LE(std::abs(left - right), 1) << "the buttons leave " << left << " pixels on the left and "
                                       << right << " on the right in " << shot;
  EXPECT_GE(std::min(left, right), margin) << shot;
}

void StageTest::expectDividerUnderHeading(const std::string& shot, const std::string& heading,
                                          const std::string& blueButton) {
  e2e::Screenshot image;
  Stage::Rect area;
  if (!loadShot(shot, image, area)) return;
  int w = 0, h = 0, x = 0, y = 0, headingW = 0, headingH = 0;
  ASSERT_EQ(2, sscanf(stage.stateField(blueButton, "size").c_str(), "%d,%d", &w, &h))
      << stage.state(blueButton);
  ASSERT_EQ(2, sscanf(stage.stateField(heading, "size").c_str(), "%d,%d", &headingW, &headingH))
      << stage.state(heading);
  int top = area.y + bannerHeight();
  ASSERT_TRUE(findBlue(image, area, bannerHeight(), w, &x, &y)) << "no blue button in " << shot;
  std::vector<InkLine> lines = headingLines(image, area, top + 2, headingH, y);
  ASSERT_FALSE(lines.empty()) << "no heading below the banner in " << shot;
  int left = area.x + area.w, right = -1;
  for (const InkLine& line : lines) left = std::min(left, line.left), right = std::max(right, line.right);
  // The divider: the dark pixels along the middle row of the buttons
  // between the blue one's right edge and the white one's blue border.
  int middle = y + h / 2, dividerLeft = -1, dividerRight = -1;
  for (int xx = x + w; xx < area.x + area.w && image.colour(xx, middle) != kButtonBlue; xx++) {
    const unsigned char* p = &image.rgb[(size_t(middle) * size_t(image.width) + size_t(xx)) * 3];
    if (p[0] >= 0x80 || p[1] >= 0x80 || p[2] >= 0x80) continue;
    if (dividerLeft < 0) dividerLeft = xx;
    dividerRight = xx;
  }
  ASSERT_GE(dividerLeft, 0) << "no divider right of the blue button in row " << middle << " of " << shot;
  // Twice the middles, in pixels from the content area's left edge.
  int headingMiddle = left + right + 1 - 2 * area.x;
  int dividerMiddle = dividerLeft + dividerRight + 1 - 2 * area.x;
  EXPECT_LE(std::abs(dividerMiddle - headingMiddle), 4)
      << "the divider's middle stands " << (dividerMiddle - headingMiddle) / 2.0
      << " pixels right of the heading's (" << headingMiddle / 2.0 << " in the content area of "
      << area.w << ") in " << shot;
}

void StageTest::expectWindowWidth(const std::string& shot, int width, int tolerance) {
  e2e::Screenshot image;
  Stage::Rect area;
  if (!loadShot(shot, image, area)) return;
  int row = area.y + bannerHeight() - 1, middle = area.x + area.w / 2;
  ASSERT_EQ(kButtonBlue, image.colour(middle, row)) << "no banner's blue in row " << row << " of " << shot;
  int left = middle, right = middle;
  while (image.colour(left - 1, row) == kButtonBlue) left--;
  while (image.colour(right + 1, row) == kButtonBlue) right++;
  EXPECT_LE(std::abs(right + 1 - left - width), tolerance)
      << "the window is " << right + 1 - left << " pixels wide, not " << width << ", in " << shot;
}

void StageTest::expectHeadingWithinMargins(const std::string& shot, const std::string& heading,
                                           int margin) {
  e2e::Screenshot image;
  Stage::Rect area;
  if (!loadShot(shot, image, area)) return;
  int headingW = 0, headingH = 0;
  ASSERT_EQ(2, sscanf(stage.stateField(heading, "size").c_str(), "%d,%d", &headingW, &headingH))
      << stage.state(heading);
  int top = area.y + bannerHeight();
  std::vector<InkLine> lines = headingLines(image, area, top + 2, headingH, area.y + area.h);
  ASSERT_FALSE(lines.empty()) << "no heading below the banner in " << shot;
  int widest = widestOf(lines);
  for (size_t i = 0; i < lines.size(); i++) {
    int left = lines[i].left - area.x, right = area.x + area.w - 1 - lines[i].right;
    EXPECT_GE(std::min(left, right), margin)
        << "line " << i + 1 << " of the heading leaves " << left << " pixels on the left and "
        << right << " on the right in " << shot;
    EXPECT_GE(2 * lines[i].width(), widest)
        << "line " << i + 1 << " of " << lines.size() << " of the heading is "
        << lines[i].width() << " pixels wide, the widest " << widest << ", in "
        << shot;
  }
}

void StageTest::expectBlueButton(const std::string& shot, const std::string& path) {
  e2e::Screenshot image;
  Stage::Rect area;
  if (!loadShot(shot, image, area)) return;
  int w = 0, h = 0;
  ASSERT_EQ(2, sscanf(stage.stateField(path, "size").c_str(), "%d,%d", &w, &h)) << stage.state(path);
  // Below the banner (which is blue too), a run of blue as wide as the
  // button: a row of the button above its text.
  int x = 0, y = 0;
  if (!findBlue(image, area, bannerHeight(), w, &x, &y)) {
    ADD_FAILURE() << "no blue button " << w << " wide below the banner in " << shot;
    return;
  }
  // Its left edge runs down to the bottom corner; the middle rows between.
  int bottom = y;
  while (bottom < area.y + area.h && image.colour(x, bottom + 1) == kButtonBlue) bottom++;
  int middle = (y + bottom) / 2;
  EXPECT_EQ(kButtonBlue, image.colour(x + 2, middle)) << shot;
  EXPECT_EQ(kButtonBlue, image.colour(x + w - 3, middle)) << shot;
  int blues = 0, whites = 0;
  for (int yy = middle - 3; yy <= middle + 3; yy++) {
    for (int xx = x; xx < x + w; xx++) {
      std::string c = image.colour(xx, yy);
      blues += c == kButtonBlue;
      whites += c == "#ffffff";
    }
  }
  EXPECT_GT(blues, w * 2) << "the middle of " << path << " is the button's blue in " << shot;
  EXPECT_GT(whites, 10) << "white text in the middle of " << path << " in " << shot;
}

void StageTest::buttonParentOrigin(const std::string& shot, const e2e::Screenshot& image,
                                   const Stage::Rect& area, const std::string& button, int* originX,
                                   int* originY) {
  // Where the blue button shows, less its place in the parent.
  int bx = 0, by = 0, bw = 0, bh = 0;
  ASSERT_EQ(2, sscanf(stage.stateField(button, "pos").c_str(), "%d,%d", &bx, &by)) << stage.state(button);
  ASSERT_EQ(2, sscanf(stage.stateField(button, "size").c_str(), "%d,%d", &bw, &bh)) << stage.state(button);
  int x = 0, y = 0;
  ASSERT_TRUE(findBlue(image, area, bannerHeight(), bw, &x, &y)) << "no blue button in " << shot;
  // Up its middle column, above the label, past the rounded corners.
  while (y > area.y && image.colour(x + bw / 2, y - 1) == kButtonBlue) y--;
  *originX = x - bx;
  *originY = y - by;
}

void StageTest::expectRadiosDiffer(const std::string& shot, const std::string& button,
                                   const std::string& first, const std::string& second) {
  e2e::Screenshot image;
  Stage::Rect area;
  if (!loadShot(shot, image, area)) return;
  int originX = 0, originY = 0;
  buttonParentOrigin(shot, image, area, button, &originX, &originY);
  if (HasFatalFailure()) return;
  // The radio's indicator: the square at the left end of its element.
  struct Square {
    int x, y, side;
  } squares[2];
  const std::string* paths[2] = {&first, &second};
  for (int i = 0; i < 2; i++) {
    int px = 0, py = 0, w = 0, h = 0;
    const std::string& path = *paths[i];
    ASSERT_EQ(2, sscanf(stage.stateField(path, "pos").c_str(), "%d,%d", &px, &py)) << stage.state(path);
    ASSERT_EQ(2, sscanf(stage.stateField(path, "size").c_str(), "%d,%d", &w, &h)) << stage.state(path);
    squares[i] = {originX + px, originY + py, std::min(w, h)};
  }
  ASSERT_EQ(squares[0].side, squares[1].side);
  int differing = 0;
  for (int dy = 0; dy < squares[0].side; dy++)
    for (int dx = 0; dx < squares[0].side; dx++)
      differing += image.colour(squares[0].x + dx, squares[0].y + dy) !=
                   image.colour(squares[1].x + dx, squares[1].y + dy);
  EXPECT_GT(differing, squares[0].side * squares[0].side / 8)
      << first << " at " << squares[0].x << "," << squares[0].y << " and " << second << " at "
      << squares[1].x << "," << squares[1].y << " (" << squares[0].side << " pixels square) in " << shot;
}

void StageTest::expectIndicatorsWhole(const std::string& shot, const std::string& button,
                                      const std::vector<std::string>& paths) {
  e2e::Screenshot image;
  Stage::Rect area;
  if (!loadShot(shot, image, area)) return;
  int originX = 0, originY = 0;
  buttonParentOrigin(shot, image, area, button, &originX, &originY);
  if (HasFatalFailure()) return;
  auto white = [&](int x, int y) {
    unsigned r = 0, g = 0, b = 0;
    return sscanf(image.colour(x, y).c_str(), "#%2x%2x%2x", &r, &g, &b) == 3 && r + g + b > 3 * 255 - 60;
  };
  for (const std::string& path : paths) {
    int px = 0, py = 0, w = 0, h = 0;
    ASSERT_EQ(2, sscanf(stage.stateField(path, "pos").c_str(), "%d,%d", &px, &py)) << stage.state(path);
    ASSERT_EQ(2, sscanf(stage.stateField(path, "size").c_str(), "%d,%d", &w, &h)) << stage.state(path);
    int ex = originX + px, ey = originY + py;
    auto columnDrawn = [&](int x) {
      for (int y = ey; y < ey + h; y++)
        if (!white(x, y)) return true;
      return false;
    };
    // The indicator: from the element's first drawn column to the next
    // white one.
    int left = ex;
    while (left < ex + w && !columnDrawn(left)) left++;
    int right = left;
    while (right < ex + w && columnDrawn(right)) right++;
    int top = -1, bottom = -1;
    for (int y = ey; y < ey + h; y++) {
      for (int x = left; x < right; x++) {
        if (white(x, y)) continue;
        if (top < 0) top = y;
        bottom = y;
      }
    }
    std::string where = path + " at " + std::to_string(ex) + "," + std::to_string(ey) + " in " + shot;
    ASSERT_GE(top, 0) << "no indicator: " << where;
    EXPECT_GE(bottom - top + 1, 10) << where;
    EXPECT_EQ(bottom - top + 1, right - left) << "the indicator's width, " << where;
    if (stage.stateField(path, "value") == "1") continue;
    // Off: the white inside never reaches the indicator's edge.
    std::vector<std::pair<int, int>> todo{{(left + right - 1) / 2, (top + bottom) / 2}};
    std::vector<bool> seen(size_t(right - left) * size_t(bottom - top + 1));
    bool closed = white(todo[0].first, todo[0].second);
    while (closed && !todo.empty()) {
      auto [x, y] = todo.back();
      todo.pop_back();
      if (x < left || x >= right || y < top || y > bottom || !white(x, y)) continue;
      size_t at = size_t(y - top) * size_t(right - left) + size_t(x - left);
      if (seen[at]) continue;
      seen[at] = true;
      closed = x > left && x < right - 1 && y > top && y < bottom;
      todo.insert(todo.end(), {{x + 1, y}, {x - 1, y}, {x, y + 1}, {x, y - 1}});
    }
    EXPECT_TRUE(closed) << "an outline open on a side: " << where;
  }
}

void StageTest::expectCheckTitlesEven(const std::string& shot, const std::string& button,
                                      const std::vector<std::string>& paths) {
  e2e::Screenshot image;
  Stage::Rect area;
  if (!loadShot(shot, image, area)) return;
  int originX = 0, originY = 0;
  buttonParentOrigin(shot, image, area, button, &originX, &originY);
  if (HasFatalFailure()) return;
  auto drawn = [&](int x, int y) {
    unsigned r = 0, g = 0, b = 0;
    return sscanf(image.colour(x, y).c_str(), "#%2x%2x%2x", &r, &g, &b) == 3 && r + g + b <= 3 * 255 - 60;
  };
  for (const std::string& path : paths) {
    int px = 0, py = 0, w = 0, h = 0;
    ASSERT_EQ(2, sscanf(stage.stateField(path, "pos").c_str(), "%d,%d", &px, &py)) << stage.state(path);
    ASSERT_EQ(2, sscanf(stage.stateField(path, "size").c_str(), "%d,%d", &w, &h)) << stage.state(path);
    int ex = originX + px, ey = originY + py, end = std::min(ex + w, area.x + area.w);
    auto columnDrawn = [&](int x) {
      for (int y = ey; y < ey + h; y++)
        if (drawn(x, y)) return true;
      return false;
    };
    // Past the indicator (the first drawn columns) and the white after it.
    int x = ex;
    while (x < end && !columnDrawn(x)) x++;
    while (x < end && columnDrawn(x)) x++;
    // The title's lines: runs of rows that show anything right of it.
    std::vector<InkLine> lines = inkLines(x, end, ey, ey + h, drawn);
    std::string where = path + " at " + std::to_string(ex) + "," + std::to_string(ey) + " in " + shot;
    ASSERT_FALSE(lines.empty()) << "no title: " << where;
    int widest = widestOf(lines);
    std::string widths;
    for (const InkLine& line : lines) widths += (widths.empty() ? "" : ", ") + std::to_string(line.width());
    for (size_t i = 0; i < lines.size(); i++)
      EXPECT_GE(2 * lines[i].width(), widest)
          << "line " << i + 1 << " of " << lines.size() << " of the title is " << lines[i].width()
          << " pixels wide (the lines: " << widths << "), " << where;
  }
}

bool StageTest::showing() {
  const char* show = getenv("TQ_E2E_SHOW");
  return show && *show;
}

void StageTest::show(const std::string& page) {
  checkpoint(page);
  std::string dump = stage.dump();
  EXPECT_EQ(std::vector<std::string>(), rawCatalogueKeys(dump)) << "on the page " << page << ":\n"
                                                                 << dump;
  // Every element fits the room the page gives it, inside the window, and
  // every button its label: the check reports nothing.
  std::string layout = stage.ui().ask("checklayout SetupDlg");
  EXPECT_EQ("\n\n", layout) << "on the page " << page << ":\n" << layout;
  if (!showing()) return;
  if (!toldBackend) {
    // The wizard's own word on its user interface.
    toldBackend = true;
    std::string line = lineWith(stage.wizardLog(), "UiBackend: ");
    std::cout << "\n" << (line.empty() ? "(no user-interface line in the log)" : line.substr(line.find("UiBackend: "))) << "\n";
    if (!stage.display().empty()) std::cout << "(the wizard's window is on the display " << stage.display() << ")\n";
  }
  std::cout << "\n--- page \"" << page << "\"\n";
  std::string list = stage.ui().ask("lists SetupDlg." + page);
  size_t start = 0;
  for (size_t lf = list.find('\n'); lf != std::string::npos; lf = list.find('\n', start)) {
    std::string line = list.substr(start, lf - start);
    start = lf + 1;
    std::string path = line.substr(0, line.find(' '));
    if (path.empty() || stage.stateField(path, "shown") != "1") continue;
    std::string label = stage.text(path);
    for (size_t at = label.find("\\n"); at != std::string::npos; at = label.find("\\n", at))
      label.replace(at, 2, " ");
    std::string value = stage.stateField(path, "value");
    if (endsWith(path, ".progress")) value = std::to_string(progress(page)) + "%";
    std::string choice = stage.stateField(path, "valuestr");
    if (!label.empty()) std::cout << "  " << path << ": " << Stage::masked(label) << "\n";
    else if (!choice.empty()) std::cout << "  " << path << ": " << Stage::masked(choice) << "\n";
    else if (!value.empty()) std::cout << "  " << path << ": " << Stage::masked(value) << "\n";
  }
  std::cout.flush();
}

void StageTest::showRecord(const std::string& what, std::string text) {
  if (!showing()) return;
  text = Stage::masked(text);
  for (size_t at = text.find('\n'); at != std::string::npos && at + 1 < text.size();
       at = text.find('\n', at + 1))
    text.replace(at, 1, "\n    ");
  std::cout << "  " << what << ":\n    " << text << (endsWith(text, "\n") ? "" : "\n");
  std::cout.flush();
}

int StageTest::progress(const std::string& page) {
  std::string answer = stage.ui().ask("listitems SetupDlg." + page + ".progress");
  return answer.size() > 2 && answer[answer.size() - 2] == '%' ? atoi(answer.c_str()) : -1;
}

}  // namespace e2e
