// Product initialisation runs in a fresh run of the test program each time
// (it sets process-wide values once); as root, in a private mount namespace
// with a scratch file system over root's home, since it makes root's
// configuration directory there.
#include "tqcore/libs/product/Init.h"

#include <gtest/gtest.h>
#include <sched.h>
#include <stdlib.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>

#include "testsupport/FreshProcess.h"
#include "testsupport/LogCapture.h"
#include "testsupport/TempDir.h"
#include "tqcore/base/loc/Localize.h"
#include "tqcore/base/os/AppInfo.h"
#include "tqcore/base/os/Programs.h"
#include "tqcore/base/plat/ConfigParameter.h"
#include "tqcore/base/plat/Configuration.h"
#include "tqcore/base/plat/LogDestFile.h"
#include "tqcore/base/plat/LogSrc.h"
#include "tqcore/base/tqutil/Usage.h"

namespace {

std::string value(const char* name) {
  plat::ConfigParameter* p = plat::Configuration::global().findParam(name, true);
  return p ? p->getValueStr().str() : "<none>";
}

mode_t modeOf(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

bool has(const plat::DString& text, const std::string& part) {
  return std::string(text.str()).find(part) != std::string::npos;
}

// Every line of text at most width bytes.
bool wrappedTo(const plat::DString& text, size_t width) {
  std::istringstream in(text.str());
  for (std::string line; std::getline(in, line);)
    if (line.size() > width) return false;
  return true;
}

TEST(ProductInit, AsRootTheHomeIsRootsAndTheBannerFollowsTheLanguage) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root for a private mount namespace";
  TQ_IN_FRESH_PROCESS({
    ASSERT_EQ(0, unshare(CLONE_NEWNS));
    ASSERT_EQ(0, mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr));
    ASSERT_EQ(0, mount("tmpfs", "/root", "tmpfs", 0, "mode=0700"));
    setenv("HOME", "/elsewhere", 1);
    product::setVersion("2.2.1 (r51360)", "2.2.1.51360");
    product::init("/x/prog", "ploxaconnectsetup", nullptr, "*:file:100", false, true);

    EXPECT_STREQ("/root", getenv("HOME"));
    EXPECT_STREQ("ploxaconnectsetup", os::AppInfo::getApp());
    EXPECT_STREQ("Tessaly", os::AppInfo::getCompany());
    EXPECT_STREQ("ploxa", os::AppInfo::getPathComp());
    EXPECT_STREQ("/etc/ploxa", os::AppInfo::getSysConfigDir());
    EXPECT_STREQ("/root/.ploxa", os::AppInfo::getUserConfigDir());
    EXPECT_STREQ("/root/.ploxa/config.d", os::AppInfo::getStoreRoot());
    EXPECT_STREQ("/ploxaconnectsetup", product::getAppKey());
    EXPECT_EQ(0700u, modeOf("/root/.ploxa"));
    EXPECT_EQ(0700u, modeOf("/root/.ploxa/config.d"));
    EXPECT_EQ("/Library/Logs", value("LogDir"));
    EXPECT_EQ("ploxaconnectsetup.log", value("LogFile"));
    EXPECT_EQ("*:file:100", value("Log"));
    EXPECT_EQ("https://www.ploxa.example", value("_ProductUri"));

    EXPECT_EQ(0u, std::string(tqutil::productLine.str())
                      .find("ploxaconnectsetup 2.2.1 (r51360) x64 ("))
        << tqutil::productLine.str();
    EXPECT_FALSE(has(tqutil::productLine, "  "));
    const plat::DString& banner = tqutil::productBanner;
    EXPECT_TRUE(has(banner, "Copyright (C) 2002-2026 Tessaly Ltd. All rights reserved."))
        << banner.str();
    EXPECT_TRUE(has(banner, "Ploxa(R) and Tessaly(TM)"));
    EXPECT_TRUE(has(banner, "\nhttps://www.ploxa.example/docs/2/foss.html\nOS: "));
    EXPECT_TRUE(wrappedTo(banner, 79));
    EXPECT_TRUE(has(tqutil::productInfo,
                    "<div style=\"text-align:left\">Copyright \xC2\xA9 2002-2026 Tessaly Ltd."));
    EXPECT_TRUE(has(tqutil::productInfo, "<a href=\"https://www.ploxa.example/docs/2/foss.html\">"))
        << tqutil::productInfo.str();

    plat::Configuration::global().set("Locale", "de", plat::ConfigParameter::PriorityCommandLine);
    EXPECT_TRUE(has(tqutil::productBanner, "Alle Rechte vorbehalten")) << tqutil::productBanner.str();
    EXPECT_TRUE(has(tqutil::productInfo, "Danksagungen an Dritte"));
  });
}

// Whether the test user can reach the folder of this program, where the
// product looks for its configuration store: not when the build lies in a
// private folder (under root's home, say).
bool testUserReachesProgramDir() {
  std::string dir = os::getProgramDir().str();
  pid_t child = fork();
  if (child == 0) {
    if (setgid(65534) != 0 || setuid(65534) != 0) _exit(2);
    _exit(access(dir.c_str(), X_OK) == 0 ? 0 : 1);
  }
  int status = 0;
  return child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status) &&
         WEXITSTATUS(status) == 0;
}

TEST(ProductInit, AnOrdinaryUserKeepsHomeAndTheStoreOverridesTheDefaults) {
  if (geteuid() == 0 && !testUserReachesProgramDir())
    GTEST_SKIP() << "the test user cannot reach " << os::getProgramDir().str();
  TQ_IN_FRESH_PROCESS({
    char templ[] = "/tmp/prodinitXXXXXX";
    ASSERT_NE(nullptr, mkdtemp(templ));
    const std::string home = templ;
    if (geteuid() == 0) {
      ASSERT_EQ(0, chown(templ, 65534, 65534));
      ASSERT_EQ(0, setgid(65534));
      ASSERT_EQ(0, setuid(65534));
    }
    ASSERT_EQ(0, mkdir((home + "/.ploxa").c_str(), 0700));
    ASSERT_EQ(0, mkdir((home + "/.ploxa/config.d").c_str(), 0700));
    std::ofstream(home + "/.ploxa/config.d/common") << "LogFile=fromstore.log\n_ProductUri=https://example.test\n";
    setenv("HOME", templ, 1);
    product::init("/x/prog", nullptr, nullptr, "*:stderr:10", false, true);

    EXPECT_EQ(home, getenv("HOME"));
    EXPECT_STREQ("product_Init_test", os::AppInfo::getApp());
    EXPECT_EQ(home + "/Library/Logs/ploxa", value("LogDir"));
    EXPECT_EQ("fromstore.log", value("LogFile"));
    EXPECT_EQ("*:stderr:10", value("Log"));
    // No version stored: the defaults.
    EXPECT_STREQ("0.1", tqutil::productVersion.str());
    EXPECT_STREQ("0.1", tqutil::productVersionNumber.str());
    // The banner's link follows the site read from the store.
    EXPECT_TRUE(has(tqutil::productBanner, "\nhttps://example.test/docs/0/foss.html\n"))
        << tqutil::productBanner.str();
    // The configuration's change log writes an address without what it
    // carries.
    {
      testsupport::LogCapture log("capinit", "ConfigParameter", 100);
      plat::Configuration::global().set("_ProductUri", "https://u:pw-1@example.test/?t=tkt-1", 10);
      EXPECT_EQ(1, log.count("set _ProductUri(string) to https://<redacted>@example.test/?t=<redacted>, "
                             "priority 10"));
      EXPECT_EQ(0, log.count("pw-1") + log.count("tkt-1"));
    }
    EXPECT_EQ(0, system(("rm -rf '" + home + "'").c_str()));
  });
}

// After installLogRedaction (the first step of every mode), an address a
// log line writes raw reaches the log file redacted, and the address
// parameters log through the redactor.
TEST(ProductInit, RawAddressesReachTheLogFileRedacted) {
  TQ_IN_FRESH_PROCESS({
    testsupport::TempDir dir;
    plat::LogSrc src("Fetch");
    product::installLogRedaction();
    plat::Configuration& global = plat::Configuration::global();
    global.set("LogDir", dir.path().c_str(), 0);
    global.set("LogFile", "redact.log", 0);
    plat::initLogDestFile("redacttest", "host", true);
    plat::setLogOverride("*:file:110");
    plat::initLogging();
    // The log also holds the temporary folder's name, "tqtest-" and six
    // random letters or digits: no planted value fits in that.
    src.info("GET %s failed", "https://u:planted-pw@h/p?ticket=planted-ticket#planted-fragment");
    global.set("_ProductUri", "https://h/?state=planted-state", 10);
    plat::StringParameter plain("_TestDir", "", "");
    plain.setParam("logs/a@b", 10);
    plat::setLogFileEnabled(false);

    std::string text = testsupport::readFile(dir.file("redact.log"));
    EXPECT_TRUE(text.find("Fetch: GET https://<redacted>@h/p?ticket=<redacted> failed\n") !=
                std::string::npos) << text;
    EXPECT_TRUE(text.find("set _ProductUri(string) to https://h/?state=<redacted>, priority 10") !=
                std::string::npos) << text;
    // What is declared no address is logged as it is.
    EXPECT_TRUE(text.find("set _TestDir(string) to logs/a@b, priority 10") != std::string::npos)
        << text;
    for (const char* secret : {"planted-pw", "planted-ticket", "planted-fragment", "planted-state"})
      EXPECT_EQ(std::string::npos, text.find(secret)) << secret;
  });
}

TEST(ProductInit, VersionTextsAreReplacedOnlyWhenTheyDiffer) {
  product::setVersion("2.2.1 (r51360)", "2.2.1.51360");
  const char* display = tqutil::productVersion.str();
  const char* dotted = tqutil::productVersionNumber.str();
  product::setVersion("2.2.1 (r51360)", "2.2.1.51360");
  EXPECT_EQ(display, tqutil::productVersion.str());  // the same text is kept
  EXPECT_EQ(dotted, tqutil::productVersionNumber.str());
  product::setVersion("2.2.2 (r2)", "2.2.1.51360");
  EXPECT_STREQ("2.2.2 (r2)", tqutil::productVersion.str());
  EXPECT_EQ(dotted, tqutil::productVersionNumber.str());
}

TEST(ProductInit, TheCatalogueHasEveryKeyInEveryLanguage) {
  loc::Localize* localize = loc::Localize::instance();
  for (const char* lang : {"de", "es", "fr", "en", "pt"})
    for (const char* key : {"product_ack_intro", "product_copyright", "product_further_info",
                            "product_info_marked_up_fmt", "product_patents", "product_trademarks"})
      EXPECT_NE(nullptr, localize->findRow(lang, key)) << lang << " " << key;
  EXPECT_STREQ("For third party acknowledgements see:", localize->findRow("en", "product_ack_intro"));
  for (const char* lang : {"de", "es", "fr", "en", "pt"})
    EXPECT_NE(nullptr, strstr(localize->findRow(lang, "product_info_marked_up_fmt"), "href=\"%S\""))
        << lang;
}

}  // namespace
