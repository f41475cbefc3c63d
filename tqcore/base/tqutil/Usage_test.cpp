#include "tqcore/base/tqutil/Usage.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <map>
#include <string>
#include <vector>

#include "tqcore/base/3rdparty/xml/XmlConfig.h"
#include "tqcore/base/cmdline/PlatTranslations.h"

namespace {

const intptr_t registered = plat::addPlatTranslations(0);

struct HelpRun {
  int status;
  std::string out;
};

// Parses arguments with the help callback in a child whose standard output
// is a pipe; returns its exit status and what it printed.
HelpRun runHelp(plat::Configuration& cfg, std::vector<const char*> arguments) {
  arguments.push_back(nullptr);
  int fds[2];
  EXPECT_EQ(pipe(fds), 0);
  fflush(stdout);
  pid_t pid = fork();
  if (pid == 0) {
    dup2(fds[1], 1);
    close(fds[0]);
    close(fds[1]);
    cfg.parseCommandLine(arguments.data(), tqutil::printUsageAndExit);
    _exit(99);  // the callback never returns
  }
  close(fds[1]);
  HelpRun run{-1, ""};
  char buf[4096];
  ssize_t n;
  while ((n = read(fds[0], buf, sizeof buf)) > 0) run.out.append(buf, size_t(n));
  close(fds[0]);
  int status = 0;
  EXPECT_EQ(waitpid(pid, &status, 0), pid);
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

struct TestConfig {
  TestConfig()
      : cfg("Test"),
        flag("Flag", "Turns a thing on", false, false, &cfg),
        port("Port", "The port <number>", 5900, false, &cfg, 1, 65535),
        mode("Mode", "How", "auto", modes, false, &cfg),
        name("UserName", "Who", "me & you", false, &cfg) {
    port.setParam("5901", 10);
    flag.setParam("1", 30);
  }
  static const char* const modes[];
  plat::Configuration cfg;
  plat::BoolParameter flag;
  plat::IntParameter port;
  plat::EnumParameter mode;
  plat::StringParameter name;
};
const char* const TestConfig::modes[] = {"off", "auto", nullptr};

TEST(tqutil_Usage, HelpPrintsTheBannerAndUsageAndExitsWithOne) {
  tqutil::productBanner.clear();
  tqutil::productBanner.append("Ploxa Connect Setup 2.2.1 (r51360)\nCopyright line");
  TestConfig t;
  HelpRun run = runHelp(t.cfg, {"-help"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out.rfind("Ploxa Connect Setup 2.2.1 (r51360)\nCopyright line\n\n", 0), 0u) << run.out;
  for (const char* name : {"Flag", "Port", "Mode", "UserName"})
    EXPECT_NE(run.out.find(name), std::string::npos) << name << " in " << run.out;
  EXPECT_EQ(run.out.find("<config>"), std::string::npos);
}

TEST(tqutil_Usage, HelpXmlPrintsOnlyAConfigurationThatReadsBack) {
  TestConfig t;
  HelpRun run = runHelp(t.cfg, {"--HELP", "xml"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, plat::XmlConfig::toXml(t.cfg, 0, false).str());

  plat::Configuration back("Back");
  plat::XmlConfig::fromXml(back, run.out.c_str(), nullptr);
  int count = 0;
  for (plat::ParameterIterator it(t.cfg, true); it.get(); it.next(), count++) {
    const plat::ConfigParameter* want = it.get();
    const plat::ConfigParameter* got = back.findParam(want->getName(), true);
    ASSERT_NE(got, nullptr) << want->getName();
    EXPECT_STREQ(got->getTypeName(), want->getTypeName());
    std::map<int, plat::String> w = want->getAllValues(), g = got->getAllValues();
    ASSERT_EQ(g.size(), w.size()) << want->getName();
    for (const auto& v : w) EXPECT_STREQ(g[v.first].str(), v.second.str()) << want->getName();
  }
  EXPECT_EQ(count, 4);
}

}  // namespace
