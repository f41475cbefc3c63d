// The packages against real peers: a Python HTTPS server for the download,
// a helper of the test's own at the other end of a socket pair for the
// install and the join, stand-in scripts in the fixed names table for the
// installer, the server and the opener.
#include "libs/tqSetup/Pkg.h"

#include <gtest/gtest.h>
#include <grp.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "libs/tqSetup/ErrorBox.h"
#include "libs/adminhelper/HelperProtocol.h"
#include "libs/adminhelper/SystemNames.h"
#include "libs/tqSetup/TqSetupTranslations.h"
#include "libs/tqSetup/WorkDirs.h"
#include "testsupport/Hex.h"
#include "testsupport/LogCapture.h"
#include "testsupport/LoopTest.h"
#include "testsupport/TempDir.h"
#include "testsupport/TestPki.h"
#include "testsupport/TlsTestServer.h"
#include "tqcore/base/http/native/NativeHttpClient.h"
#include "tqcore/base/io/FdIo.h"
#include "tqcore/base/io/FdSelectManager.h"
#include "tqcore/base/io/RedactText.h"
#include "tqcore/base/loc/LocaleSetter.h"
#include "tqcore/base/loc/Localize.h"
#include "tqcore/base/os/AppInfo.h"
#include "tqcore/base/os/NamedPipe.h"
#include "tqcore/base/plat/Configuration.h"
#include "tqcore/base/plat/Dir.h"
#include "tqcore/base/plat/Utf8.h"
#include "tqcore/base/rdr/JsonValue.h"
#include "tqcore/libs/ssl/http/SslFactories.h"

namespace tqSetup {
namespace {

using testsupport::writeScript;

namespace proto = helperProtocol;

// A secret to plant where the log is searched for any six characters of it
// (LogCapture::withPieceOf): prefix and 24 random hexadecimal digits in
// groups of four after a "~". The log holds random names too, the download
// folder's 16 hexadecimal digits and mkdtemp's letters and digits, none of
// which holds a "~", so no piece of the secret is in them by chance.
std::string plantedSecret(const std::string& prefix) {
  const std::string digits = testsupport::randomSecret("");
  std::string secret = prefix;
  for (size_t at = 0; at < digits.size(); at += 4) secret += "~" + digits.substr(at, 4);
  return secret;
}

// A temporary directory of this test program's own, removed at its end.
const bool appSet = (os::AppInfo::set("ploxaconnectsetup", "Tessaly",
                                      ("tqsetup-pkg-" + std::to_string(getpid())).c_str(),
                                      nullptr, nullptr),
                     true);

std::string readAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}
int modeOf(const std::string& path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0 ? int(st.st_mode & 07777) : -1;
}

// The program's temporary directory goes with it.
struct RemoveDownloadDir : ::testing::Environment {
  void TearDown() override { plat::tryRmDir(os::getTempDir().str(), true); }
};
const auto* env = ::testing::AddGlobalTestEnvironment(new RemoveDownloadDir);

TEST(WorkDirs, OnePrivateDirectoryPerRunAndPrivateUniqueFiles) {
  std::string inst = installerDir().str();
  std::string dir = downloadDir().str();
  EXPECT_EQ(dir, std::string(downloadDir().str()));
  ASSERT_EQ(inst.size() + 17, dir.size()) << dir;
  EXPECT_EQ(inst + "/", dir.substr(0, inst.size() + 1));
  std::string hex = dir.substr(inst.size() + 1);
  EXPECT_EQ(std::string::npos, hex.find_first_not_of("0123456789abcdef")) << hex;
  EXPECT_EQ(0700, modeOf(dir));
  EXPECT_EQ("installer", inst.substr(inst.rfind('/') + 1));

  std::string a = writeWorkFile("W.txt", 3, "abc");
  std::string b = writeWorkFile("W.txt", 2, "de");
  EXPECT_EQ(dir + "/W.txt", a);
  EXPECT_EQ(dir + "/W(1).txt", b);
  EXPECT_EQ("abc", readAll(a));
  EXPECT_EQ("de", readAll(b));
  EXPECT_EQ(0600, modeOf(a));
  EXPECT_EQ(0600, modeOf(b));
  // A large body goes out in several writes, whole and in order.
  std::string big((3 << 20) + 5, 0);
  for (size_t i = 0; i < big.size(); i++) big[i] = char(i * 7 + i / 4096);
  std::string d = writeWorkFile("big.bin", big.size(), big.data());
  EXPECT_TRUE(readAll(d) == big);
  unlink(d.c_str());

  // A link planted under the next name is not followed: the name is taken.
  std::string target = dir + "/target";
  ASSERT_EQ(0, symlink(target.c_str(), (dir + "/L.txt").c_str()));
  std::string c = writeWorkFile("L.txt", 1, "x");
  EXPECT_EQ(dir + "/L(1).txt", c);
  EXPECT_NE(0, access(target.c_str(), F_OK));
  for (const std::string& p : {a, b, c, dir + "/L.txt"}) unlink(p.c_str());
}

// Records what a package told its page; may delete the package.
struct Page : Pkg::DownloadCallback, Pkg::InstallCallback, Pkg::ApplyTokenCallback {
  void downloadProgress(Pkg*, int64_t, int64_t) override { ++progress; }
  void downloadDone(Pkg*, const plat::Exception& e) override {
    ++done;
    error = e.displayText().str();
    if (deleteInCallback) pkg.reset();
  }
  void installDone(Pkg*, const char* text) override {
    ++done;
    error = text ? text : "";
    nullText = !text;
    if (deleteInCallback) pkg.reset();
  }
  void installOutput(Pkg*, size_t length, const char* bytes) override {
    output.append(bytes, length);
  }
  void applyTokenDone(Pkg*, const plat::Exception& e) override {
    ++done;
    error = e.displayText().str();
    if (deleteInCallback) pkg.reset();
  }
  std::unique_ptr<Pkg> pkg;
  bool deleteInCallback = false;
  bool nullText = false;
  int progress = 0, done = 0;
  std::string error, output;
};

// The helper's end of the pipe: records requests, answers "RunCmd" with a
// given status and "GetCapsFeatures" with a given set.
struct FakeHelper : io::MsgIpc::Callback, io::MsgIpc::Reader {
  void closed(io::MsgIpc&) override {}
  bool handleMessage(const char* name, rdr::InStream& body, io::MsgIpc& ipc) override {
    names.push_back(name);
    std::string msg = name;
    if (msg == proto::RunCmd) {
      commands.push_back(proto::readRunCmd(body));
      if (onRunCmd) onRunCmd(commands.back());
      for (const std::string& piece : output) {
        rdr::OutStreamV4& o = ipc.writeMsg(proto::RunCmdOutput);
        proto::writeRunCmdOutput(o, piece.data(), piece.size());
        o.endMsg(true);
      }
      if (dies) {
        ipc.close(true);
        return true;
      }
      rdr::OutStreamV4& out = ipc.writeMsg(proto::RunCmdResult);
      proto::writeRunCmdResult(out, status);
      out.endMsg(true);
    } else if (msg == proto::GetCapsFeatures) {
      rdr::OutStreamV4& out = ipc.writeMsg(proto::GetCapsFeaturesResult);
      proto::writeGetCapsFeaturesResult(out, nullptr, features);
      out.endMsg(true);
    } else if (msg == proto::CopyApp) {
      proto::readCopyApp(body, copySource, copyApp);
      rdr::OutStreamV4& out = ipc.writeMsg(proto::CopyAppResponse);
      out.writeString(copyAnswer.c_str());
      out.endMsg(true);
    }
    return true;
  }
  int status = 0;
  // Goes away after the output instead of answering.
  bool dies = false;
  // The command's output, a message each.
  std::vector<std::string> output = {"out\n"};
  std::set<std::string> features;
  std::vector<std::string> names;
  std::vector<std::vector<std::string>> commands;
  std::function<void(const std::vector<std::string>&)> onRunCmd;
  std::string copySource, copyApp, copyAnswer;
};

struct NoOwner : AdminHelperClient::Callback {
  void helperReady() override {}
  void elevationFailed(const plat::Exception&) override {}
};

class PkgTest : public ::testing::Test {
protected:
  PkgTest() : server_("leaf", "inter.crt"), client_(&noOwner_), helperIpc_(&helper_, "helper") {
    auto* factory = new ssl::CustomSslFactory();
    factory->addTrustedPem(testsupport::readFile(testsupport::testPkiFile("root.crt")).c_str(), -1,
                           true);
    http_.reset(new http::NativeHttpClient(factory));
    int fds[2];
    EXPECT_EQ(0, socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds));
    for (const char* name : {proto::RunCmd, proto::GetCapsFeatures, proto::CopyApp})
      helperIpc_.addReader(name, &helper_);
    helperIpc_.accept(new io::FdIo(fds[1]));
    io::IoPtr io(new io::FdIo(fds[0]));
    client_.launched(io);

    writeScript(tmp_.file("installer"), "exit 0\n");
    plat::mkDir(tmp_.file("server").c_str());
    writeScript(tmp_.file("server") + "/zivuzuderiz", "exit 0\n");
    plat::mkDir(tmp_.file("apps").c_str());
    writeScript(tmp_.file("open"), "printf '%s\\n' \"$@\" > " + tmp_.file("open.args.tmp") +
                                       "\n[ \"$3\" = -signInToken ] && cat \"$4\" > " +
                                       tmp_.file("open.token") + "\nmv " +
                                       tmp_.file("open.args.tmp") + " " + tmp_.file("open.args") +
                                       "\n");
    installer_ = tmp_.file("installer");
    serverDir_ = tmp_.file("server");
    apps_ = tmp_.file("apps");
    open_ = tmp_.file("open");
    names_ = SystemNames{installer_.c_str(), "/bin/false", "/bin/cp", open_.c_str(),
                         apps_.c_str(), "/Volumes/", serverDir_.c_str(), "no-such-group-xyz"};
    scoped_.reset(new ScopedSystemNames(names_));
  }
  ~PkgTest() override {
    page_.pkg.reset();
    for (int i = 0; i < 5; ++i) manager_.processEvents(10);
    http_.reset();
    plat::Configuration::global().set("_NoInstall", "0", 100);
  }
  std::string uri(const std::string& path) {
    return "https://" + server_.endpoint("127.0.0.1") + path;
  }
  bool runUntil(const std::function<bool()>& done) {
    return testsupport::runUntil(manager_, done, 60);
  }
  void setUri(const char* param, const std::string& value) {
    plat::Configuration::global().set(param, value.c_str(), 100);
  }

  // Message lookups in English on this thread.
  loc::LocaleSetter english_{"en"};
  testsupport::TempDir tmp_;
  io::FdSelectManager manager_;
  testsupport::PythonHttpsServer server_;
  std::unique_ptr<http::NativeHttpClient> http_;
  NoOwner noOwner_;
  AdminHelperClient client_;
  FakeHelper helper_;
  io::MsgIpc helperIpc_;
  std::string installer_, serverDir_, apps_, open_;
  SystemNames names_;
  std::unique_ptr<ScopedSystemNames> scoped_;
  Page page_;
};

TEST_F(PkgTest, DownloadWritesPrivateUniqueFilesAnd404Fails) {
  std::ofstream(server_.file("X.pkg")) << "package bytes";
  setUri("_SvrUri", uri("/files/X.pkg"));
  std::vector<std::string> files;
  for (int i = 0; i < 2; ++i) {
    page_.done = 0;
    page_.pkg.reset(new PkgSvr(&client_, http_.get()));
    page_.pkg->startDownload(&page_);
    ASSERT_TRUE(runUntil([&] { return page_.done > 0; }));
    EXPECT_EQ("", page_.error);
    EXPECT_GE(page_.progress, 1);
    files.push_back(page_.pkg->file());
    EXPECT_EQ("package bytes", readAll(page_.pkg->file()));
    EXPECT_EQ(0600, modeOf(page_.pkg->file()));
  }
  std::string dir = downloadDir().str();
  EXPECT_EQ(dir + "/X.pkg", files[0]);
  EXPECT_EQ(dir + "/X(1).pkg", files[1]);

  setUri("_SvrUri", uri("/files/missing.pkg"));
  page_.done = 0;
  page_.deleteInCallback = true;
  page_.pkg.reset(new PkgSvr(&client_, http_.get()));
  page_.pkg->startDownload(&page_);
  ASSERT_TRUE(runUntil([&] { return page_.done > 0; }));
  EXPECT_NE(std::string::npos, page_.error.find("404")) << page_.error;
  EXPECT_FALSE(page_.pkg);

  // A URI without a file name writes nothing.
  for (const char* path : {"/files/", "/files/.."}) {
    setUri("_SvrUri", uri(path));
    page_.done = 0;
    page_.deleteInCallback = false;
    page_.pkg.reset(new PkgSvr(&client_, http_.get()));
    page_.pkg->startDownload(&page_);
    ASSERT_TRUE(runUntil([&] { return page_.done > 0; }));
    EXPECT_NE("", page_.error) << path;
    EXPECT_EQ("", page_.pkg->file()) << path;
  }
  for (const std::string& f : files) unlink(f.c_str());
}

TEST_F(PkgTest, AServerFileWithoutInstallCommandShowsTheErrorBoxAndFails) {
  std::vector<std::string> events;
  ErrorBoxPresenter previous =
      setErrorBoxPresenter([&](const char* text) { events.push_back(std::string("box: ") + text); });
  struct Recorder : Page {
    void downloadDone(Pkg* pkg, const plat::Exception& e) override {
      events->push_back("done: " + std::string(e.displayText().str()));
      Page::downloadDone(pkg, e);
    }
    std::vector<std::string>* events;
  } page;
  page.events = &events;
  std::ofstream(server_.file("X.zip")) << "zip bytes";
  setUri("_SvrUri", uri("/files/X.zip"));
  page.pkg.reset(new PkgSvr(&client_, http_.get()));
  page.pkg->startDownload(&page);
  ASSERT_TRUE(runUntil([&] { return page.done > 0; }));
  EXPECT_EQ((std::vector<std::string>{"box: No suitable install command found",
                                      "done: No suitable install command found"}),
            events);
  unlink(page.pkg->file().c_str());
  page.pkg.reset();
  setErrorBoxPresenter(previous);
}

namespace {

// An error with a type name, so that its text can be longer than 256 bytes.
struct Typed : plat::Exception {
  Typed(const std::string& type, const std::string& text) : plat::Exception(text.c_str()) {
    setTypeName("%s", type.c_str());
  }
};

}  // namespace

TEST(PkgTexts, EveryLanguageHasBothTextsWithTheirDirectives) {
  registerTranslations();
  EXPECT_EQ(0, registerTranslations());
  struct Case {
    const char* key;
    const char* directive;
  };
  for (const Case& c : {Case{"tqSetup_error_no_install_cmd", nullptr},
                        Case{"tqSetup_install_errorcode_fmt", "%D"}}) {
    for (const char* language : {"de", "es", "fr", "en", "pt"}) {
      const char* text = loc::Localize::instance()->findRow(language, c.key);
      ASSERT_NE(nullptr, text) << language << " " << c.key;
      EXPECT_EQ(c.directive != nullptr, strchr(text, '%') != nullptr) << language << " " << text;
      if (c.directive) {
        EXPECT_NE(nullptr, strstr(text, c.directive)) << language << " " << text;
      }
    }
  }
}

// A downloaded file for a package, without a download.
struct SvrUnderTest : PkgSvr {
  using PkgSvr::PkgSvr;
  void setFile(const std::string& f) { file_ = f; }
};

TEST_F(PkgTest, ServerInstallRunsTheInstallerThroughTheHelper) {
  struct Case {
    bool noInstall;
    int status;
    const char* result;
  };
  std::string file = tmp_.file("S.pkg");
  std::ofstream(file) << "x";
  for (const Case& c : {Case{false, 0, ""}, Case{true, 0, ""}, Case{false, 3, "Error code: 3"}}) {
    SCOPED_TRACE(c.status);
    plat::Configuration::global().set("_NoInstall", c.noInstall ? "1" : "0", 100);
    helper_.status = c.status;
    helper_.commands.clear();
    page_.done = 0;
    page_.output.clear();
    auto* pkg = new SvrUnderTest(&client_, http_.get());
    page_.pkg.reset(pkg);
    pkg->setFile(file);
    page_.deleteInCallback = true;
    pkg->install(&page_);
    ASSERT_TRUE(runUntil([&] { return page_.done > 0; }));
    EXPECT_EQ(c.result, page_.error);
    EXPECT_EQ(c.status == 0, page_.nullText);
    EXPECT_EQ("out\n", page_.output);
    std::vector<std::string> expected = {installer_, "-pkg", file, "-target", "/"};
    if (c.noInstall) expected.insert(expected.begin(), "/bin/echo");
    ASSERT_EQ(1u, helper_.commands.size());
    EXPECT_EQ(expected, helper_.commands[0]);
  }
}

plat::JsonPtr parseJson(const std::string& text) {
  plat::JsonReader reader(text.data(), int(text.size()));
  return plat::JsonValue::parse(reader, nullptr);
}

// Installs the program's address filter on the log for the test.
struct AddressFilter {
  AddressFilter() { plat::setLogTextFilter(&io::redactAddressesIn); }
  ~AddressFilter() { plat::setLogTextFilter(nullptr); }
};

// A failure's log line holds the error's whole display text, and the log's
// filter redacts it: an address past its 256th byte shows no piece of its
// user or password. A message longer than its 255 bytes was cut when the
// error was made, never inside a character; the log keeps that cut.
TEST_F(PkgTest, AFailureIsLoggedWithItsWholeTextThroughTheFilter) {
  AddressFilter filter;
  testsupport::LogCapture log("failcap", "Pkg", 100);
  const std::string user = plantedSecret("usr-"), password = plantedSecret("pw-");
  const std::string type(60, 't');  // "[<type>] " is 63 bytes
  const std::string address = "https://" + user + ":" + password + "@host1";
  const std::string longWord = std::string(254, 'm') + "\xc3\xa9" + std::string(20, 'z');
  struct Case {
    const char* what;
    std::string message;
    std::string logged;  // after "[<type>] "
  };
  const Case cases[] = {
      {"an address across the 256th byte", std::string(167, 'm') + address + " failed",
       std::string(167, 'm') + "https://<redacted>@host1 failed"},
      {"a character across the 255th byte", longWord, longWord.substr(0, 254)},
      {"a character before it", longWord.substr(1), longWord.substr(1, 255)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto* svr = new SvrUnderTest(&client_, http_.get());
    page_.pkg.reset(svr);
    page_.deleteInCallback = false;
    svr->getToken(&page_, nullptr, {});  // keeps the callback
    log.clear();
    page_.done = 0;
    svr->ticketRedeemFailed(Typed(type, c.message));
    EXPECT_EQ(1, page_.done);
    std::vector<testsupport::LogRecord> lines = log.find("Pkg", "Error redeeming ticket: ");
    ASSERT_EQ(1u, lines.size()) << log.all();
    EXPECT_EQ("Error redeeming ticket: [" + type + "] " + c.logged, lines[0].text);
    EXPECT_TRUE(plat::isValidUtf8(lines[0].text.c_str()));
    for (const std::string& secret : {user, password})
      EXPECT_EQ("", log.withPieceOf(secret));
  }
}

// The helper relays a command's output in whatever pieces its pipe gives.
// The log gets it in whole lines, a line when its newline comes or the
// command ends, so that the filter sees each address whole. The
// installer's output goes to the page as it came.
TEST_F(PkgTest, RelayedOutputIsLoggedInWholeLinesThroughTheFilter) {
  AddressFilter filter;
  testsupport::LogCapture log("relaycap", "Pkg,PkgSvr", 100);
  const std::string user = plantedSecret("usr-"), password = plantedSecret("pw-"),
                    ticket = plantedSecret("tkt-");
  const std::string address =
      "https://" + user + ":" + password + "@mirror.example/p?ticket=" + ticket;
  const std::string filler(4070, 'f');
  // Pieces of at most 4096 bytes, as the helper sends them.
  helper_.output = {"first\ninstaller: mirror " + address.substr(0, 20),
                    address.substr(20) + "\n\nsecond\n" + filler.substr(0, 2000),
                    filler.substr(2000) + " " + address.substr(0, 40), address.substr(40, 20),
                    address.substr(60) + " tail"};
  std::string output;
  for (const std::string& piece : helper_.output) output += piece;
  const std::vector<std::string> lines = {
      "first", "installer: mirror " + io::redactAddressesIn(address), "second",
      io::redactAddressesIn(filler + " " + address + " tail")};

  std::string file = tmp_.file("S.pkg");
  std::ofstream(file) << "x";
  auto* svr = new SvrUnderTest(&client_, http_.get());
  page_.pkg.reset(svr);
  svr->setFile(file);
  svr->install(&page_);
  ASSERT_TRUE(runUntil([&] { return page_.done > 0; }));
  EXPECT_EQ(output, page_.output);

  // The join's output, through the server package's own relay.
  svr->getToken(&page_, nullptr, {});  // keeps the callback
  page_.done = 0;
  plat::JsonPtr answer = parseJson("{\"type\": \"server-join\", \"value\": \"tok\"}");
  svr->ticketRedeemed(*answer->asObject());
  ASSERT_TRUE(runUntil([&] { return page_.done > 0; }));

  for (const char* source : {"Pkg", "PkgSvr"}) {
    std::vector<std::string> relayed;
    for (const testsupport::LogRecord& r : log.records())
      if (r.source == source && r.level == 100 && r.text.compare(0, 6, "RunCmd") != 0)
        relayed.push_back(r.text);
    EXPECT_EQ(lines, relayed) << source;
  }
  for (const std::string& secret : {user, password, ticket})
    EXPECT_EQ("", log.withPieceOf(secret));
}

// text in pieces of at most 4096 bytes, as the helper relays output.
std::vector<std::string> helperPieces(const std::string& text) {
  std::vector<std::string> pieces;
  for (size_t at = 0; at < text.size(); at += 4096) pieces.push_back(text.substr(at, 4096));
  return pieces;
}

// The install's output as the log holds it: each relayed line whole and
// with its length, whatever bytes it holds, so that the filter reads every
// address in it; the last line also when the helper dies before the
// result; a line beyond 64 KiB logged up to its last blank before the
// bound, the rest counted, never a piece of a word.
TEST_F(PkgTest, RelayedLinesReachTheFilterWholeWhateverTheyHold) {
  AddressFilter filter;
  const std::string password = plantedSecret("pw-"), ticket = plantedSecret("tkt-"),
                    headPassword = plantedSecret("pw-");
  const std::string nulAddress =
      "https://inst:" + password + std::string(1, '\0') + "@mirror.example/p?ticket=" + ticket;
  const std::string address = "https://inst:" + password + "@mirror.example/p?ticket=" + ticket;
  auto withBefore = [&](char c) {
    return "https://inst:" + password + std::string(1, c) + "@mirror.example/p?ticket=" + ticket;
  };
  // Words, an address of its own early on, and the address across the
  // 64 KiB bound.
  std::string head = "words https://u:" + headPassword + "@h.example/x";
  while (head.size() < 65536 - 40) head += " word";
  const std::string longLine = head + " " + address + std::string(1 << 20, 'w') + " tail";
  struct Case {
    const char* what;
    std::string output;
    bool dies;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {"a NUL before the @", "audit " + nulAddress + "\n", false,
       {"audit https://<redacted>@mirror.example/p?ticket=<redacted>"}},
      {"a vertical tab and a form feed before the @",
       "vt " + withBefore('\v') + "\nff " + withBefore('\f') + "\n", false,
       {"vt https://<redacted>@mirror.example/p?ticket=<redacted>",
        "ff https://<redacted>@mirror.example/p?ticket=<redacted>"}},
      {"a line end before the @", "cr " + withBefore('\r') + "\nlf " + withBefore('\n') + "\n", false,
       {"cr https://<redacted>", "@mirror.example/p?ticket=<redacted>", "lf https://<redacted>",
        "@mirror.example/p?ticket=<redacted>"}},
      {"the helper dies mid-line", "first\nlast " + address, true,
       {"first", "last https://<redacted>@mirror.example/p?ticket=<redacted>"}},
      {"progress", "10%\r20%\r\r30%\r\ndone\n", false, {"10%", "20%", "30%", "done"}},
      {"a line beyond the bound", longLine + "\nnext\n", false,
       {io::redactAddressesIn(head),
        "(" + std::to_string(longLine.size() - head.size()) + " more bytes of this line not logged)",
        "next"}},
  };
  std::string file = tmp_.file("S.pkg");
  std::ofstream(file) << "x";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testsupport::LogCapture log("relaycap", "Pkg", 100);
    helper_.output = helperPieces(c.output);
    helper_.dies = c.dies;
    page_.done = 0;
    page_.output.clear();
    auto* svr = new SvrUnderTest(&client_, http_.get());
    page_.pkg.reset(svr);
    svr->setFile(file);
    svr->install(&page_);
    std::vector<std::string> relayed;
    auto collect = [&] {
      relayed.clear();
      for (const testsupport::LogRecord& r : log.records())
        if (r.level == 100) relayed.push_back(r.text);
      return relayed.size() >= c.lines.size();
    };
    ASSERT_TRUE(runUntil([&] { return c.dies ? collect() : page_.done > 0; })) << log.all();
    collect();
    EXPECT_EQ(c.lines, relayed);
    // The page gets the output as it came.
    EXPECT_EQ(c.output, page_.output);
    for (const std::string& secret : {password, ticket, headPassword})
      EXPECT_EQ("", log.withPieceOf(secret));
    if (c.dies) break;  // the helper is gone
  }
}

TEST_F(PkgTest, ServerTokenJoinsAndReadsTheCapsFeatures) {
  std::string tokenFile, tokenSeen;
  int tokenMode = -1;
  helper_.onRunCmd = [&](const std::vector<std::string>& args) {
    if (args.size() == 4 && args[2] == "-joincloud") {
      tokenFile = args[3];
      tokenSeen = readAll(args[3]);
      tokenMode = modeOf(args[3]);
    }
  };
  helper_.features = {"SYSTEM_AUTH", "X"};
  auto* pkg = new PkgSvr(&client_, http_.get());
  page_.pkg.reset(pkg);
  // Without a ticket: the callback is kept, the failure reported.
  pkg->getToken(&page_, nullptr, {{"viewer", "t"}});
  EXPECT_EQ(1, page_.done);
  EXPECT_EQ("No ticket for server", page_.error);
  page_.done = 0;
  page_.deleteInCallback = true;
  // The redemption's answer, as the redeemer hands it over.
  plat::JsonPtr answer = parseJson("{\"type\": \"server-join\", \"value\": \"tok-123\"}");
  pkg->ticketRedeemed(*answer->asObject());
  ASSERT_TRUE(runUntil([&] { return page_.done > 0; }));
  EXPECT_EQ("", page_.error);
  ASSERT_EQ(1u, helper_.commands.size());
  EXPECT_EQ((std::vector<std::string>{serverDir_ + "/zivuzuderiz", "-service", "-joincloud",
                                      tokenFile}),
            helper_.commands[0]);
  EXPECT_EQ("tok-123", tokenSeen);
  EXPECT_EQ(0600, tokenMode);
  EXPECT_NE(0, access(tokenFile.c_str(), F_OK)) << "the token file goes after the join";
  EXPECT_EQ((std::set<std::string>{"SYSTEM_AUTH", "X"}), PkgSvr::capsFeatures);
  EXPECT_EQ((std::vector<std::string>{"RunCmd", "GetCapsFeatures"}), helper_.names);

  // A package that goes while the join runs takes its token file along,
  // and the join's answer reaches nobody.
  pkg = new PkgSvr(&client_, http_.get());
  page_.pkg.reset(pkg);
  page_.deleteInCallback = false;
  helper_.onRunCmd = [&](const std::vector<std::string>& args) {
    tokenFile = args[3];
    EXPECT_EQ(0, access(tokenFile.c_str(), F_OK));
    page_.pkg.reset();
  };
  pkg->getToken(&page_, nullptr, {});  // keeps the callback
  page_.done = 0;
  pkg->ticketRedeemed(*answer->asObject());
  ASSERT_TRUE(runUntil([&] { return !page_.pkg; }));
  for (int i = 0; i < 5; ++i) manager_.processEvents(10);
  EXPECT_NE(0, access(tokenFile.c_str(), F_OK));
  EXPECT_EQ(0, page_.done);
}

TEST_F(PkgTest, BadRedemptionAnswersGiveBadTicketRedeemType) {
  for (const char* text : {"{\"type\": \"viewer-session\", \"value\": \"t\"}", "{\"value\": \"t\"}",
                           "{\"type\": \"server-join\", \"value\": 5}", "{\"type\": 1}"}) {
    SCOPED_TRACE(text);
    auto* pkg = new PkgSvr(&client_, http_.get());
    page_.pkg.reset(pkg);
    page_.deleteInCallback = false;
    pkg->getToken(&page_, nullptr, {});  // keeps the callback
    page_.done = 0;
    page_.deleteInCallback = true;
    plat::JsonPtr answer = parseJson(text);
    pkg->ticketRedeemed(*answer->asObject());
    EXPECT_EQ(1, page_.done);
    EXPECT_EQ("Bad ticket redeem type", page_.error);
    EXPECT_FALSE(page_.pkg);
  }
  EXPECT_TRUE(helper_.commands.empty());
}

TEST_F(PkgTest, LaunchServerStatusAndViewerWithToken) {
  page_.pkg.reset(new PkgSvr(&client_, http_.get()));
  page_.pkg->launch();
  ASSERT_TRUE(runUntil([&] { return !helper_.commands.empty(); }));
  EXPECT_EQ((std::vector<std::string>{serverDir_ + "/zivuzuderiz", "-service",
                                      "-showexistingstatus"}),
            helper_.commands[0]);

  std::string args = tmp_.file("open.args");
  std::string app = apps_ + "/Ploxa Viewer.app";
  page_.pkg.reset(new PkgVwr(&client_, http_.get()));
  page_.pkg->launch();
  ASSERT_TRUE(runUntil([&] { return access(args.c_str(), F_OK) == 0; }));
  EXPECT_EQ(app + "\n", readAll(args));
  unlink(args.c_str());

  auto* vwr = new PkgVwr(&client_, http_.get());
  page_.pkg.reset(vwr);
  vwr->getToken(&page_, nullptr, {});
  page_.done = 0;
  plat::JsonPtr answer = parseJson("{\"type\": \"viewer-session\", \"value\": \"vtok\"}");
  vwr->ticketRedeemed(*answer->asObject());
  EXPECT_EQ(1, page_.done);
  EXPECT_EQ("", page_.error);
  vwr->launch();
  ASSERT_TRUE(runUntil([&] { return access(args.c_str(), F_OK) == 0; }));
  std::string lines = readAll(args);
  EXPECT_EQ(0u, lines.find(app + "\n--args\n-signInToken\n" + downloadDir().str() + "/vwrToken"))
      << lines;
  EXPECT_EQ("vtok", readAll(tmp_.file("open.token")));
  unlink((std::string(downloadDir().str()) + "/vwrToken").c_str());
}

}  // namespace
}  // namespace tqSetup

namespace tqSetup {
namespace {

// The viewer from a downloaded image: a stand-in disk-image tool "mounts"
// a directory of the test's own holding the application.
class VwrTest : public PkgTest {
protected:
  VwrTest() {
    volumes_ = tmp_.file("vol") + "/";
    mount_ = volumes_ + "Ploxa Viewer";
    plat::mkDirRecursive(mount_.c_str());
    writeScript(tmp_.file("hdiutil"),
                "[ \"$1\" = attach ] && printf '/dev/disk4s1\\tApple_HFS\\t%s\\n' '" + mount_ +
                    "'\nexit 0\n");
    hdiutil_ = tmp_.file("hdiutil");
    names_.hdiutil = hdiutil_.c_str();
    names_.volumes = volumes_.c_str();
    // The user's store directory does not exist yet.
    os::AppInfo::setUserConfigDir(tmp_.file("home").c_str());
    viewerConfig_ = tmp_.file("home") + "/config.d/ploxaviewer";
  }
  // The package detaches its image with the names above.
  ~VwrTest() override {
    page_.pkg.reset();
    os::AppInfo::setUserConfigDir(nullptr);
  }
  void useApp(const char* name) {
    plat::tryRmDir((mount_ + "/Ploxa Viewer.app").c_str(), true);
    plat::tryRmDir((mount_ + "/Other.app").c_str(), true);
    plat::mkDir((mount_ + "/" + name).c_str());
    std::ofstream(mount_ + "/" + name + "/Info.plist") << "plist";
  }
  // Downloads name into a new viewer package; answers the error text.
  std::string download(const char* name) {
    std::ofstream(server_.file(name)) << "image";
    setUri("_VwrUri", uri(std::string("/files/") + name));
    page_.pkg.reset(new PkgVwr(&client_, http_.get()));
    page_.done = 0;
    page_.deleteInCallback = false;
    page_.pkg->startDownload(&page_);
    EXPECT_TRUE(runUntil([&] { return page_.done > 0; }));
    return page_.error;
  }
  std::string volumes_, mount_, hdiutil_, viewerConfig_;
};

TEST_F(VwrTest, WrongFilesFailTheDownload) {
  useApp("Ploxa Viewer.app");
  EXPECT_EQ("Expected DMG for viewer package", download("V.zip"));
  useApp("Other.app");
  EXPECT_EQ("Bad name for viewer app", download("V.dmg"));
}

TEST_F(VwrTest, MemberWithWritableFolderCopiesDirectlyOthersThroughTheHelper) {
  useApp("Ploxa Viewer.app");
  struct group* own = getgrgid(getegid());
  ASSERT_NE(nullptr, own);
  std::string ownGroup = own->gr_name;
  struct Case {
    const char* group;
    const char* answer;  // of the helper to "CopyApp"; null: none expected
    const char* result;
  };
  for (const Case& c : {Case{ownGroup.c_str(), nullptr, ""},
                        Case{"no-such-group-xyz", "", ""},
                        Case{"no-such-group-xyz", "disk full", "disk full"},
                        Case{"no-such-group-xyz", "bad \xff byte", "bad \uFFFD byte"}}) {
    SCOPED_TRACE(std::string(c.group) + " / " + (c.answer ? c.answer : "direct"));
    names_.adminGroup = c.group;
    plat::tryRmDir((apps_ + "/Ploxa Viewer.app").c_str(), true);
    unlink(viewerConfig_.c_str());
    helper_.names.clear();
    helper_.copyAnswer = c.answer ? c.answer : "";
    ASSERT_EQ("", download("V.dmg"));
    EXPECT_EQ(c.answer != nullptr, page_.pkg->needsHelper());
    page_.done = 0;
    page_.deleteInCallback = true;
    page_.pkg->install(&page_);
    ASSERT_TRUE(runUntil([&] { return page_.done > 0; }));
    EXPECT_EQ(c.result, page_.error);
    // Only a finished install records the accepted licence.
    EXPECT_EQ(*c.result ? "" : "EulaAccepted=true\n", readAll(viewerConfig_));
    if (c.answer) {
      EXPECT_EQ(std::vector<std::string>{"CopyApp"}, helper_.names);
      EXPECT_EQ(mount_, helper_.copySource);
      EXPECT_EQ("Ploxa Viewer.app", helper_.copyApp);
    } else {
      EXPECT_TRUE(helper_.names.empty());
      EXPECT_EQ("plist", readAll(apps_ + "/Ploxa Viewer.app/Info.plist"));
    }
  }
}

TEST_F(VwrTest, DryRunFinishesAtOnceWithoutCopying) {
  useApp("Ploxa Viewer.app");
  plat::Configuration::global().set("_NoInstall", "1", 100);
  helper_.names.clear();
  ASSERT_EQ("", download("V.dmg"));
  ASSERT_TRUE(page_.pkg->needsHelper());
  page_.done = 0;
  page_.pkg->install(&page_);
  EXPECT_EQ(1, page_.done);
  EXPECT_TRUE(page_.nullText);
  // Nothing is on its way to the helper either.
  for (int i = 0; i < 5; ++i) manager_.processEvents(10);
  EXPECT_TRUE(helper_.names.empty());
  EXPECT_NE(0, access((apps_ + "/Ploxa Viewer.app").c_str(), F_OK));
  EXPECT_EQ("EulaAccepted=true\n", readAll(viewerConfig_));

  // Without a store directory the licence cannot be recorded.
  os::AppInfo::setUserConfigDir(nullptr);
  page_.done = 0;
  page_.pkg->install(&page_);
  EXPECT_EQ(1, page_.done);
  EXPECT_EQ("Store root not set", page_.error);
}

}  // namespace
}  // namespace tqSetup
