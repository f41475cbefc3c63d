// The cost of laying out a headless dialog: 1,000 controls in ten vertical
// layouts of ten horizontal rows of ten, shown once and then resized, against
// the same controls in one flat layout, and in trees nested 2, 4 and 6
// layouts deep. Each run reports the time of one pass (one resize of the
// dialog) and how often each control was asked for a preferred size.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

#include "tqcore/uilibs/mui/MuDialog.h"
#include "tqcore/uilibs/mui/MuLayout.h"
#include "tqcore/uilibs/mui/headless/MuCommonHeadless.h"
#include "tqcore/uilibs/mui/headless/MuiHeadless.h"

namespace {

long questions = 0;

// A control of a fixed preferred size that counts the questions.
class Control : public mui::MuElement {
public:
  explicit Control(mui::MuContainer* parent) : MuElement(parent, nullptr, nullptr) {
    setCommon(std::unique_ptr<mui::MuCommon>(new mui::MuCommonHeadless(this)));
  }
  int getPreferredWidth(int) const override {
    questions++;
    return 40;
  }
  int getPreferredHeight(int) const override {
    questions++;
    return 20;
  }
};

// Fills parent with fanout children per level, depth layouts deep,
// alternating the orientation; the last level holds the controls. Returns
// the number of controls.
int fill(mui::MuContainer* parent, int depth, int fanout, int orientation) {
  if (depth == 0) {
    for (int i = 0; i < fanout; i++) parent->addChild(new Control(parent));
    return fanout;
  }
  int controls = 0;
  for (int i = 0; i < fanout; i++) {
    mui::MuLayout* layout = mui::MuLayout::create(parent, nullptr, orientation);
    controls += fill(layout, depth - 1, fanout, 1 - orientation);
  }
  return controls;
}

struct Toolkit {
  Toolkit() {
    mui::Mui::setInstance(&mui);
    mui::installHeadlessCreators();
  }
  mui::MuiHeadless mui;
};

// Builds a dialog whose main layout holds the tree, shows it once, then
// times resizes.
void runPasses(benchmark::State& state, int depth, int fanout) {
  Toolkit toolkit;
  std::unique_ptr<mui::MuDialog> dialog(
      mui::MuDialog::create("bench", "Bench", mui::Size{800, 600}, 0, nullptr, nullptr));
  mui::MuLayout* root = mui::MuLayout::create(dialog.get(), "root", 0);
  int controls = fill(root, depth, fanout, 0);
  dialog->setVisible(true);

  questions = 0;
  long passes = 0;
  int step = 0;
  for (auto _ : state) {
    step = (step + 1) % 100;
    dialog->setSize(mui::Size{800 + step, 600 + step});
    passes++;
  }
  state.counters["controls"] = controls;
  state.counters["questions_per_control"] =
      passes ? double(questions) / double(passes) / controls : 0;
  dialog->setVisible(false);
}

// Ten vertical layouts of ten horizontal rows of ten controls.
void BM_NestedDialogPass(benchmark::State& state) { runPasses(state, 2, 10); }
BENCHMARK(BM_NestedDialogPass)->Unit(benchmark::kMillisecond);

// The same 1,000 controls in the one main layout.
void BM_FlatDialogPass(benchmark::State& state) { runPasses(state, 0, 1000); }
BENCHMARK(BM_FlatDialogPass)->Unit(benchmark::kMillisecond);

// About 1,000 controls under depth nested layouts (fan-out rounded up).
void BM_DepthPass(benchmark::State& state) {
  int depth = int(state.range(0));
  int fanout = int(std::ceil(std::pow(1000.0, 1.0 / (depth + 1)) - 1e-9));
  runPasses(state, depth, fanout);
}
BENCHMARK(BM_DepthPass)->Arg(2)->Arg(4)->Arg(6)->Unit(benchmark::kMillisecond);

}  // namespace
