// The toolkit singleton, its metrics and dialog table, and the factory hooks.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "tqcore/base/plat/DisplayParams.h"
#include "tqcore/uilibs/mui/MuFactory.h"
#include "tqcore/uilibs/mui/headless/testdata/TestTree.h"

namespace mui {
namespace {

// Sets "ppmm" at the command-line priority for one test.
class PpmmSetting {
public:
  // Unlike test::PpmmSetting, this one checks that the value was accepted at the command-line
  // priority.
  explicit PpmmSetting(int value) {
    EXPECT_TRUE(plat::ppmm.setInt(value, plat::ConfigParameter::PriorityCommandLine));
  }
  // Removes only the command-line value, so the next test reads "ppmm" from whatever lower
  // priority holds it.
  ~PpmmSetting() { plat::ppmm.unset(plat::ConfigParameter::PriorityCommandLine, true); }
};

// Runs before any toolkit exists in this test, so every lookup below hits a null singleton or
// hook. Each death message names the expression that was asserted.
TEST(Mui, MissingSingletonAndCreatorsAreFatal) {
  ASSERT_FALSE(Mui::hasInstance());
  EXPECT_DEATH(Mui::instance(), "Assertion 'mui' failed");
  EXPECT_DEATH(Mui::setInstance(nullptr), "Assertion 'mui_' failed");
  EXPECT_DEATH(MUI_FACTORY_CALL(muButtonFactory, nullptr, "ok", "OK", 0, 0u),
               "Assertion 'muButtonFactory' failed");
  // MuDialog::create goes through the dialog hook, so with no creators installed it dies naming
  // muDialogFactory.
  EXPECT_DEATH(MuDialog::create("dlg", "Title", Size{1, 1}, 0, nullptr, nullptr),
               "Assertion 'muDialogFactory' failed");
  {
    // With the headless creators installed, an empty hook is still fatal
    // and named (emptied in the dying child only).
    test::HeadlessToolkit toolkit;
    EXPECT_DEATH(
        {
          muSplitterFactory = nullptr;
          MUI_FACTORY_CALL(muSplitterFactory, nullptr, "split", true, 0, 0u);
        },
        "Assertion 'muSplitterFactory' failed");
  }
  // The singleton stops being the instance when it goes.
  EXPECT_FALSE(Mui::hasInstance());
}

// At ppmm 8 the metrics equal the design values. Every other row is design × ppmm / 8, for example
// buttonMinWidth 136 × 12 / 8 = 204 and 136 × 1 / 8 = 17.
TEST(Mui, MetricsAreScaledByPpmmWhenTheSingletonIsBuilt) {
  struct Case {
    int ppmm;
    Mui::Metrics pixels;
  } cases[] = {
      {8, {16, 8, 16, 16, 48, 136, 32, 40}},
      {16, {32, 16, 32, 32, 96, 272, 64, 80}},
      {12, {24, 12, 24, 24, 72, 204, 48, 60}},
      {4, {8, 4, 8, 8, 24, 68, 16, 20}},
      {1, {2, 1, 2, 2, 6, 17, 4, 5}},
  };
  for (const Case& c : cases) {
    // Built before the toolkit so that the toolkit's metrics use this case's value. Both go at the
    // end of the iteration, the toolkit first.
    PpmmSetting ppmm(c.ppmm);
    MuiHeadless mui;
    const Mui::Metrics& m = Mui::metrics();
    // Comparing whole vectors shows all eight fields at once when one row fails.
    std::vector<int> got = {m.spacing,      m.labelGap,       m.dialogMargin,
                            m.frameMargin,  m.buttonHeight,   m.buttonMinWidth,
                            m.listColumnWidth, m.sectionGap};
    const Mui::Metrics& e = c.pixels;
    std::vector<int> expected = {e.spacing,      e.labelGap,       e.dialogMargin,
                                 e.frameMargin,  e.buttonHeight,   e.buttonMinWidth,
                                 e.listColumnWidth, e.sectionGap};
    EXPECT_EQ(got, expected) << "ppmm " << c.ppmm;
  }

  PpmmSetting ppmm(12);
  MuiHeadless mui;
  // Halves go away from zero: 12 + 4 = 16, 16 / 8 = 2.
  EXPECT_EQ(Mui::scaled(1), 2);
  EXPECT_EQ(Mui::scaled(-1), -2);
  EXPECT_EQ(Mui::scaled(16), 24);
  // setMetrics takes design values and stores them scaled at the current ppmm of 12.
  // getDesignMetrics returns them unscaled, so sectionGap stays 11.
  Mui::setMetrics(Mui::Metrics{1, -1, 0, 3, 5, 7, 9, 11});
  EXPECT_EQ(Mui::metrics().spacing, 2);
  EXPECT_EQ(Mui::metrics().labelGap, -2);
  EXPECT_EQ(Mui::metrics().dialogMargin, 0);
  EXPECT_EQ(Mui::metrics().frameMargin, 5);  // 36 + 4 = 40
  EXPECT_EQ(Mui::getDesignMetrics().sectionGap, 11);
  // A later change of "ppmm" leaves the metrics as they are.
  Mui::setMetrics(Mui::genericMetrics);
  {
    PpmmSetting larger(32);
    // 24 is spacing as scaled at ppmm 12, not the 64 that ppmm 32 would give (16 × 32 / 8).
    EXPECT_EQ(Mui::metrics().spacing, 24);
  }
}

// Numbers come from a counter that outlives the dialogs. first gets base and second base + 1. Once
// both are gone the table is empty, yet third gets base + 2.
TEST(Mui, DialogNumbersRiseAndAreNeverReused) {
  test::HeadlessToolkit toolkit;
  std::unique_ptr<MuDialog> first = toolkit.dialog("first");
  ASSERT_EQ(Mui::instance().getDialogs().size(), 1u);
  int32_t base = Mui::instance().getDialogs().begin()->first;
  std::unique_ptr<MuDialog> second = toolkit.dialog("second");
  first.reset();
  second.reset();
  EXPECT_TRUE(Mui::instance().getDialogs().empty());
  std::unique_ptr<MuDialog> third = toolkit.dialog("third");
  EXPECT_EQ(Mui::instance().findDialog(base + 2), third.get());
  EXPECT_EQ(Mui::instance().findDialog(base), nullptr);
  EXPECT_EQ(Mui::instance().getDialogs().size(), 1u);
}

// Counts every notification but the dialog's layouts.
class Counter : public MuObserver {
public:
  // Layout notifications are skipped so the count holds only the codes this test sends.
  void notify(MuElement*, uint32_t code) override {
    if (code != NotifyDialogLayout) count++;
  }
  int count = 0;
};

// One observer registration covers the dialog made before it (early) and the one made after
// (late). A leaf's notification reaches it through its dialog, so the count is 2. Unregistering
// stops reports from the old dialogs and from one made afterwards.
TEST(Mui, DialogObserversWatchEveryDialog) {
  test::HeadlessToolkit toolkit;
  std::unique_ptr<MuDialog> early = toolkit.dialog("early");
  Counter counter;
  Mui::instance().setDialogObserver(&counter, true);
  std::unique_ptr<MuDialog> late = toolkit.dialog("late");
  MuElement* ok = test::addLeaf(late.get(), "ok");

  early->notifyObservers(early.get(), 4);
  ok->notifyObservers(ok, 1);  // bubbles up to the dialog
  EXPECT_EQ(counter.count, 2);

  Mui::instance().setDialogObserver(&counter, false);
  early->notifyObservers(early.get(), 4);
  late->notifyObservers(late.get(), 4);
  std::unique_ptr<MuDialog> after = toolkit.dialog("after");
  after->notifyObservers(after.get(), 4);
  EXPECT_EQ(counter.count, 2);
}

// A requested 0 × 0 size becomes 1 × 1. Negative child indices count from the end, so with two
// children -1 is the box and -2 is a. Indices 2 and -3 fall outside the children and give null.
TEST(Mui, HeadlessDialogsStartHiddenAndHoldTheirPanels) {
  test::HeadlessToolkit toolkit;
  std::unique_ptr<MuDialog> tiny = toolkit.dialog("tiny", Size{0, 0});
  EXPECT_FALSE(tiny->isVisible());
  EXPECT_EQ(tiny->getSize(), (Size{1, 1}));
  EXPECT_EQ(MuDialog::getDialog(tiny.get()), tiny.get());
  EXPECT_DEATH(MuDialog::getDialog(nullptr), "Assertion 'element' failed");

  MuElement* a = test::addLeaf(tiny.get(), "a");
  test::TestBox* box = test::addBox(tiny.get(), "box");
  MuElement* b = test::addLeaf(box, "b");
  EXPECT_EQ(MuDialog::getDialog(b), tiny.get());
  EXPECT_EQ(tiny->getChildCount(), 2);
  EXPECT_EQ(tiny->getChild(0), a);
  EXPECT_EQ(tiny->getChild(-1), box);
  EXPECT_EQ(tiny->getChild(-2), a);
  EXPECT_EQ(tiny->getChild(2), nullptr);
  EXPECT_EQ(tiny->getChild(-3), nullptr);
  EXPECT_DEATH(tiny->addChild(nullptr), "Assertion 'element' failed");
  // Removing the first child shifts the box down to index 0.
  tiny->remove(a);
  EXPECT_EQ(tiny->getChild(0), box);

  // A tree without a dialog at its root has no dialog.
  test::TestBox loose(nullptr, "loose");
  MuElement* inLoose = test::addLeaf(&loose, "x");
  EXPECT_EQ(MuDialog::getDialog(inLoose), nullptr);
}

}  // namespace
}  // namespace mui
