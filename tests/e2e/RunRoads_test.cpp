// The roads of the run command (tools/run_roads.sh, what tools/run.sh runs
// once it has built) as a user starts them, here with the install road's
// main path only: on a display (this program's own Xvfb, testsupport/
// xvfb_run.sh) the wizard chooses GNUstep and shows its window, which the
// stage captures where "state" places it, with the dialog's background at
// a chosen point; with DISPLAY naming no server it falls back to headless
// and says so in its log line; a display that the namespace cannot reach
// is said so, and the wizard shows on an Xvfb of the stage's own. Every
// time the road ends as it should.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <ostream>
#include <string>

#include "testsupport/ChildProcess.h"
#include "testsupport/TempDir.h"
#include "testsupport/TestPki.h"
#include "tests/e2e/Stage.h"

namespace {

bool contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

enum Display {
  OwnXvfb,       // this program's Xvfb (xvfb_run.sh)
  NoServer,      // a display number nothing serves
  FileSocketOnly // an Xvfb without X's abstract socket: its socket file
                 // lies in "/tmp", which the stage's namespace hides
};

struct Case {
  const char* name;
  Display display;
  const char* backendLine;
  // A line the run prints, or null.
  const char* note;
  // Whether the pages are captured as the wizard's window alone.
  bool window;
};

const Case kCases[] = {
    {"OnTheDisplay", OwnXvfb, "UiBackend: User interface: gnustep (display ", nullptr, true},
    {"DisplayWithoutServer", NoServer, "UiBackend: User interface: headless (", nullptr, false},
    {"DisplayUnreachableInside", FileSocketOnly, "UiBackend: User interface: gnustep (TQ_UI asks for it",
     "cannot be reached from inside the stage's namespace: the wizard shows on an Xvfb of the stage's own",
     false},
};

// Test names and listings show the case by its name.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class RunRoads : public testing::TestWithParam<Case> {};

TEST_P(RunRoads, TheInstallRoadEndsAndTheWizardSaysWhereItShows) {
  const Case& c = GetParam();
  std::string why = e2e::Stage::unavailable();
  if (!why.empty() && getenv("TQ_E2E_REQUIRED")) FAIL() << "the stage cannot run: " << why;
  if (!why.empty()) GTEST_SKIP() << why;
  ASSERT_NE(nullptr, getenv("DISPLAY")) << "runs under testsupport/xvfb_run.sh";

  // The socket file of a server on the machine's "/tmp" goes with the test
  // (a killed server leaves it behind); declared first, it goes last.
  struct SocketFile {
    std::string path;
    ~SocketFile() {
      if (!path.empty()) unlink(path.c_str());
    }
  } socketFile;
  testsupport::ChildProcess xvfb;
  std::string display;
  if (c.display == NoServer) display = ":4093";
  if (c.display == FileSocketOnly) {
    // A number no server uses, by its socket file, its lock or its
    // abstract socket (which servers inside other namespaces hold alone).
    std::string sockets = testsupport::readFile("/proc/net/unix");
    int number = 50;
    for (; number < 500; number++) {
      std::string n = std::to_string(number);
      if (access(("/tmp/.X11-unix/X" + n).c_str(), F_OK) != 0 && access(("/tmp/.X" + n + "-lock").c_str(), F_OK) != 0 &&
          !contains(sockets, "@/tmp/.X11-unix/X" + n + "\n"))
        break;
    }
    std::string ready = xvfb.start({"Xvfb", ":" + std::to_string(number), "-displayfd", "1", "-screen", "0",
                                    "1024x768x24", "-nolisten", "tcp", "-nolisten", "local"});
    if (ready == std::to_string(number)) socketFile.path = "/tmp/.X11-unix/X" + ready;
    ASSERT_EQ(std::to_string(number), ready) << "Xvfb did not start";
    display = ":" + ready;
  }
  testsupport::TempDir out;
  std::string command = "cd " + testsupport::sourceFile("") + " && env -u TQ_UI -u TQ_E2E_UI" +
                        " GTEST_FILTER='*AcceptAndInstallDownloadsInstallsAndLaunches*'" +
                        " TQ_TEST_OUTPUT_DIR=" + out.path() +
                        (display.empty() ? std::string() : " DISPLAY=" + display + " XAUTHORITY=/dev/null") +
                        " tools/run_roads.sh " TQ_BINARY_DIR " 2>&1";
  int status = -1;
  std::string output = testsupport::runCommand(command, &status);
  EXPECT_EQ(0, status) << output;
  EXPECT_TRUE(contains(output, c.backendLine)) << output;
  EXPECT_TRUE(contains(output, "[  PASSED  ] 1 test.")) << output;
  if (c.note) {
    EXPECT_TRUE(contains(output, c.note)) << output;
  }
  if (c.display == FileSocketOnly) return;

  std::string shot = out.file("e2e/Ui_Road.AcceptAndInstallDownloadsInstallsAndLaunches_caller/01-initial.png");
  e2e::Screenshot image;
  bool loaded = image.load(shot, &why);
  ASSERT_EQ(c.window, loaded) << why;
  if (!c.window) return;
  // The capture is the dialog's content area alone: at its bottom left,
  // below the initial page's elements, the dialog's background.
  EXPECT_GT(image.width, 200);
  EXPECT_GT(image.height, 200);
  EXPECT_EQ("#ffffff", image.colour(4, image.height - 4)) << shot;
  EXPECT_EQ("#ffffff", image.colour(image.width - 4, image.height - 4)) << shot;
}

INSTANTIATE_TEST_SUITE_P(Command, RunRoads, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

}  // namespace
