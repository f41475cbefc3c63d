#import <AppKit/NSButton.h>
#import <AppKit/NSColor.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "gnustep/AppKitCompat.h"
#include "testsupport/GuiApp.h"
#include "testsupport/gui/GuiTest.h"
#include "tqcore/base/os/AutoreleasePool.h"
#include "tqcore/uilibs/mui/MuSpacer.h"
#include "tqcore/uilibs/mui/Mui.h"
#include "tqcore/uilibs/mui/mac/MuCheckMac.h"
#include "tqcore/uilibs/mui/mac/MuCommonMac.h"
#include "tqcore/uilibs/mui/mac/MuLayoutMac.h"
#include "tqcore/uilibs/mui/mac/MuiMac.h"
#include "tqcore/uilibs/mui/mac/testdata/MacElementTest.h"

namespace mui {
namespace {

class Recorder : public MuObserver {
public:
  void notify(MuElement*, uint32_t code) override { codes.push_back(code); }
  std::vector<uint32_t> codes;
};

std::string utf8(NSString* s) { return s ? [s UTF8String] : ""; }

class MuCheckMacTest : public MacCreatorsRootTest {};

TEST_F(MuCheckMacTest, AClickEndsTheMixedStateForGood) {
  auto* check = dynamic_cast<MuCheckMac*>(MuCheck::create(&root, "agree", "I &agree", 0));
  ASSERT_NE(check, nullptr);
  NSButton* b = check->button();
  EXPECT_EQ(utf8([b title]), "I agree");
  EXPECT_TRUE([[b keyEquivalent] isEqualToString:@"a"]);
  EXPECT_TRUE([[b cell] isKindOfClass:[MuCheckMacCellOC class]]);
  auto* common = static_cast<MuCommonMac*>(check->getCommon());
  EXPECT_EQ(common->getLeadingInset(), (Point{2, 0}));
  EXPECT_EQ(common->getTrailingInset(), (Point{2, 0}));

  check->setMixed(true);
  EXPECT_TRUE(check->isMixed());
  EXPECT_FALSE(check->getState());
  Recorder recorder;
  check->setObserver(&recorder, true);
  for (int click = 0; click < 3; ++click) {
    [b performClick:nil];
    EXPECT_FALSE(check->isMixed()) << click;
  }
  EXPECT_EQ(recorder.codes, (std::vector<uint32_t>{0, 0, 0}));
  EXPECT_FALSE([b allowsMixedState]);

  // Setting a state ends the mixed state as well; unmixing turns it off.
  check->setMixed(true);
  check->setState(true);
  EXPECT_FALSE(check->isMixed());
  EXPECT_TRUE(check->getState());
  check->setMixed(true);
  check->setMixed(false);
  EXPECT_FALSE(check->isMixed());
  EXPECT_FALSE(check->getState());
  check->setObserver(&recorder, false);

  EXPECT_GT(check->getPreferredWidth(-1), 0);
  EXPECT_GE(check->getPreferredHeight(-1), Mui::metrics().sectionGap);
  EXPECT_STREQ(check->getTypeName(), "check");
}

TEST_F(MuCheckMacTest, RadioButtonsClickedInTurnLeaveExactlyOneOn) {
  MuCheck* first = MuCheck::create(&root, "a", "A", MuCheck::Radio);
  MuCheck* second = MuCheck::create(&root, "b", "B", MuCheck::Radio, first);
  MuCheck* third = MuCheck::create(&root, "c", nullptr, MuCheck::Radio, second);
  MuCheck* radios[] = {first, second, third};
  auto* common = static_cast<MuCommonMac*>(first->getCommon());
  EXPECT_EQ(common->getLeadingInset(), (Point{1, 0}));
  EXPECT_EQ(utf8([static_cast<MuCheckMac*>(third)->button() title]), "");
  for (int clicked : {0, 1, 2, 1}) {
    [static_cast<MuCheckMac*>(radios[clicked])->button() performClick:nil];
    for (int i = 0; i < 3; ++i)
      EXPECT_EQ(radios[i]->getState(), i == clicked) << "clicked " << clicked << ", radio " << i;
  }
}

// Check boxes and radio buttons, ticked and not, where the wizard's pages
// put them: at the left edge of a column (the settings page) and after a
// gap in a row (the package choice page). Each shows its whole indicator
// inside its own rectangle, all of it a layout's view may show: a
// box as wide as it is tall, an unticked one (and a radio button either
// way) a closed outline around white, a ticked box filled, and white
// before the title.
TEST_F(MuCheckMacTest, IndicatorsShowWholeAtTheLeftOfAColumnAndInARow) {
  testsupport::TestWindow window(NSMakeRect(100, 100, 240, 600));
  [window.get() setBackgroundColor:[NSColor whiteColor]];
  [[window.get() contentView] addSubview:root.layoutView()];
  struct Case {
    const char* name;
    bool inRow, radio, on;
  };
  const Case cases[] = {
      {"settings check off", false, false, false}, {"settings check on", false, false, true},
      {"settings radio off", false, true, false},  {"settings radio on", false, true, true},
      {"choice check off", true, false, false},    {"choice check on", true, false, true},
      {"choice radio off", true, true, false},     {"choice radio on", true, true, true},
  };
  std::vector<MuCheck*> checks;
  for (const Case& c : cases) {
    MuContainer* parent = &root;
    if (c.inRow) {
      parent = MuLayout::create(&root, nullptr, MuLayout::Horizontal);
      MuSpacer::create(parent, 20, 0);
    }
    // Each radio button alone in its group, so that both states show.
    MuCheck* check = MuCheck::create(parent, c.name, "Label", c.radio ? int(MuCheck::Radio) : 0);
    check->setState(c.on);
    checks.push_back(check);
  }
  root.setSize({240, 600});
  root.relayout();
  [window.get() display];
  for (size_t i = 0; i < checks.size(); ++i) {
    SCOPED_TRACE(cases[i].name);
    MuCheck* check = checks[i];
    NSView* parentView = MuCommonMac::getView(check->getParent(), true);
    Point at = check->getPosition();
    Size size = check->getSize();
    ASSERT_GT(size.width, 0);
    ASSERT_GT(size.height, 0);
    // The element's rectangle as its parent's view shows it.
    testsupport::Capture shot = testsupport::crop(testsupport::captureView(parentView), at.x, at.y,
                                                  size.width, size.height);
    testsupport::Indicator box = testsupport::findIndicator(shot);
    ASSERT_GE(box.left, 0) << testsupport::keepFailedImage(shot);
    EXPECT_GE(box.height(), 10) << testsupport::keepFailedImage(shot);
    EXPECT_EQ(box.width(), box.height()) << testsupport::keepFailedImage(shot);
    int cx = (box.left + box.right) / 2, cy = (box.top + box.bottom) / 2;
    if (cases[i].radio || !cases[i].on)
      EXPECT_TRUE(testsupport::closedOutline(shot, box)) << testsupport::keepFailedImage(shot);
    else
      EXPECT_FALSE(testsupport::isWhite(shot.pixelAt(cx, cy))) << testsupport::keepFailedImage(shot);
    int gap = testsupport::gapAfter(shot, box);
    EXPECT_GE(gap, 2) << testsupport::keepFailedImage(shot);
    EXPECT_LT(gap, shot.width() - box.right - 1) << "no title in " << testsupport::keepFailedImage(shot);
  }
  [root.layoutView() removeFromSuperview];
}

// The lines of a title captured on white from column from on: the first
// and last columns that show anything, each line a run of rows that do.
struct InkLine {
  int left, right;
  int width() const { return right - left + 1; }
};
std::vector<InkLine> inkLines(const testsupport::Capture& shot, int from) {
  std::vector<InkLine> lines;
  bool inLine = false;
  for (int y = 0; y < shot.height(); ++y) {
    int left = -1, right = -1;
    for (int x = from; x < shot.width(); ++x) {
      if (testsupport::isWhite(shot.pixelAt(x, y)))
        continue;
      if (left < 0)
        left = x;
      right = x;
    }
    if (left < 0) {
      inLine = false;
      continue;
    }
    if (!inLine)
      lines.push_back({left, right});
    inLine = true;
    lines.back().left = std::min(lines.back().left, left);
    lines.back().right = std::max(lines.back().right, right);
  }
  return lines;
}

// A title that wraps where all but its last word fit on the first line
// shows its lines even: the last at least half as wide as the widest.
TEST_F(MuCheckMacTest, AWrappedTitleLeavesNoWordAloneOnItsLastLine) {
  testsupport::TestWindow window(NSMakeRect(100, 100, 600, 200));
  [window.get() setBackgroundColor:[NSColor whiteColor]];
  [[window.get() contentView] addSubview:root.layoutView()];
  MuCheck* check = MuCheck::create(&root, "long", "Send anonymous usage data to help improve it all", 0);
  MuCheck* allButLast = MuCheck::create(&root, "short", "Send anonymous usage data to help improve it", 0);
  int width = allButLast->getPreferredWidth(-1) + 4;
  allButLast->setVisible(false);
  root.setChildSpec(check, MuLayout::AlignStart, 1);
  root.setSize({600, 200});
  root.relayout();
  check->setSize({width, check->getPreferredHeight(width)});
  [window.get() display];
  testsupport::Capture shot = testsupport::crop(
      testsupport::captureView(root.layoutView()), 0, 0, width, check->getSize().height);
  testsupport::Indicator box = testsupport::findIndicator(shot);
  ASSERT_GE(box.left, 0) << testsupport::keepFailedImage(shot);
  std::vector<InkLine> lines = inkLines(shot, box.right + 1 + testsupport::gapAfter(shot, box));
  ASSERT_EQ(2u, lines.size()) << testsupport::keepFailedImage(shot);
  int widest = std::max(lines[0].width(), lines[1].width());
  EXPECT_GE(2 * lines[1].width(), widest)
      << "the last line " << lines[1].width() << " pixels wide, the first " << lines[0].width()
      << ", in " << testsupport::keepFailedImage(shot);
  [root.layoutView() removeFromSuperview];
}

}  // namespace
}  // namespace mui
