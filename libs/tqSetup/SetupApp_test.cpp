// The download locations follow "_UriBase": at Policy priority without
// test features, so the command line cannot move them, and at priority 0
// with them, recomputed on every change of "_UriBase". The switch is
// decided once per process, so each case runs in a child.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "libs/hosted/testdata/CloudConfigGen.h"
#include "libs/tqSetup/Pkg.h"
#include "libs/tqSetup/SetupApp.h"
#include "libs/tqSetup/SetupShared.h"
#include "testsupport/TempDir.h"
#include "testsupport/TestFeaturesKey.h"
#include "testsupport/TestPki.h"
#include "tqcore/base/os/AppInfo.h"
#include "tqcore/base/plat/ConfigParameter.h"
#include "tqcore/base/plat/Configuration.h"
#include "tqcore/base/plat/Exception.h"
#include "tqcore/base/tqutil/TestFeatures.h"

namespace tqSetup {
namespace {

std::string value(const char* name) {
  return plat::Configuration::global().getParam(name)->getValueStr().str();
}

// Runs body in a child whose data directory holds the hosted configuration
// and, with withKey, the test key; the child's failures are its exit code.
void inChild(bool withKey, void (*body)()) {
  testsupport::TempDir dir;
  hosted::test::CloudConfigContents contents;
  contents.certificates = {testsupport::readFile(testsupport::testPkiFile("root.crt"))};
  plat::MBuf<unsigned char> pkg = hosted::test::makeCloudConfigPkg(contents);
  testsupport::writeFile(dir.file("CloudConfig.pkg"),
                         std::string(reinterpret_cast<const char*>(pkg.data()), size_t(pkg.length())));
  if (withKey) testsupport::writeFile(dir.file("TestFeaturesEnableKey"), testsupport::testFeaturesKey());
  pid_t pid = fork();
  if (pid == 0) {
    os::AppInfo::set("setupapp-test", "Tessaly", "ploxa", nullptr, nullptr);
    os::AppInfo::setSysConfigDir(dir.path().c_str());
    try {
      body();
    } catch (const plat::Exception& e) {
      fprintf(stderr, "child: %s\n", e.displayText().str());
      _exit(2);
    }
    _exit(::testing::Test::HasFailure() ? 1 : 0);
  }
  int status = -1;
  waitpid(pid, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

// The packages register "_SvrUri" and "_VwrUri": keep them linked.
auto* const keepPkg = &PkgSvr::capsFeatures;

const char* const Svr = "ploxa.files/Ploxa-Server-Latest-MacOSX-universal.pkg";
const char* const Vwr = "viewer.files/Ploxa-Viewer-Latest-MacOSX-universal.dmg";

TEST(SetupApp, CommandLineCannotMoveDownloadsWithoutTestFeatures) {
  inChild(false, [] {
    EXPECT_FALSE(tqutil::testFeaturesEnabled());
    setDefaultUris();
    EXPECT_EQ(std::string(DefaultUriBase) + Svr, value("_SvrUri"));
    EXPECT_EQ(std::string(DefaultUriBase) + Vwr, value("_VwrUri"));
    EXPECT_TRUE(hostedConfig.get() != nullptr);
    const char* args[] = {"-_SvrUri=https://evil.example/x.pkg", "-_UriBase=https://evil.example/",
                          nullptr};
    plat::Configuration::global().parseCommandLine(args, nullptr);
    EXPECT_EQ(std::string(DefaultUriBase) + Svr, value("_SvrUri"));
    EXPECT_EQ(std::string(DefaultUriBase) + Vwr, value("_VwrUri"));
    hostedConfig.reset();
  });
}

TEST(SetupApp, TestFeaturesLetTheCommandLineAndUriBaseWin) {
  if (testsupport::testFeaturesKey().empty()) GTEST_SKIP() << "built without TQ_TEST_FEATURES_KEY";
  inChild(true, [] {
    EXPECT_TRUE(tqutil::testFeaturesEnabled());
    setDefaultUris();
    const char* args[] = {"-_SvrUri=https://127.0.0.1:1/s.pkg", nullptr};
    plat::Configuration::global().parseCommandLine(args, nullptr);
    EXPECT_EQ("https://127.0.0.1:1/s.pkg", value("_SvrUri"));
    // Without the command line's value the recomputed default shows.
    plat::ConfigParameter* svr = plat::Configuration::global().getParam("_SvrUri");
    svr->unset(svr->getPriority(), true);
    plat::Configuration::global().set("_UriBase", "https://127.0.0.1:2/base/", 100);
    EXPECT_EQ(std::string("https://127.0.0.1:2/base/") + Svr, value("_SvrUri"));
    EXPECT_EQ(std::string("https://127.0.0.1:2/base/") + Vwr, value("_VwrUri"));
    hostedConfig.reset();
  });
}

}  // namespace
}  // namespace tqSetup
