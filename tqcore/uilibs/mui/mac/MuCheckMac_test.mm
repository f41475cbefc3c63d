#import <AppKit/NSButton.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gnustep/AppKitCompat.h"
#include "testsupport/GuiApp.h"
#include "tqcore/base/os/AutoreleasePool.h"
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

}  // namespace
}  // namespace mui
