// The roads of the run command (tools/run_roads.sh, what tools/run.sh runs
// once it has built) as a user starts them, here with the install road's
// main path only: on a display (this program's own Xvfb, testsupport/
// xvfb_run.sh) the wizard chooses GNUstep and shows its window, which the
// stage captures where "state" places it, with the dialog's background at
// a chosen point; with DISPLAY naming no server it falls back to headless
// and says so in its log line. Either way the road ends as it should.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <ostream>
#include <string>

#include "testsupport/TempDir.h"
#include "testsupport/TestPki.h"
#include "tests/e2e/Stage.h"

namespace {

bool contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

struct Case {
  const char* name;
  // The DISPLAY the command gets; null: this program's own.
  const char* display;
  const char* backendLine;
  bool window;
};

const Case kCases[] = {
    {"OnTheDisplay", nullptr, "UiBackend: User interface: gnustep (", true},
    {"DisplayWithoutServer", ":4093", "UiBackend: User interface: headless (", false},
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

  testsupport::TempDir out;
  std::string command = "cd " + testsupport::sourceFile("") + " && env -u TQ_UI -u TQ_E2E_UI" +
                        " GTEST_FILTER='*AcceptAndInstallDownloadsInstallsAndLaunches*'" +
                        " TQ_TEST_OUTPUT_DIR=" + out.path() +
                        (c.display ? std::string(" DISPLAY=") + c.display : std::string()) +
                        " tools/run_roads.sh " TQ_BINARY_DIR " 2>&1";
  int status = -1;
  std::string output = testsupport::runCommand(command, &status);
  EXPECT_EQ(0, status) << output;
  EXPECT_TRUE(contains(output, c.backendLine)) << output;
  EXPECT_TRUE(contains(output, "[  PASSED  ] 1 test.")) << output;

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
