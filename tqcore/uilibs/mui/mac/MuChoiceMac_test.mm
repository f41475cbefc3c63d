#import <AppKit/NSComboBox.h>
#import <AppKit/NSFont.h>
#import <AppKit/NSPopUpButton.h>

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "gnustep/AppKitCompat.h"
#include "testsupport/GuiApp.h"
#include "tqcore/base/os/AutoreleasePool.h"
#include "tqcore/uilibs/mui/mac/MuChoiceMac.h"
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

std::string items(const MuChoice* choice) { return choice->getItemsText().str(); }

class MuChoiceMacTest : public MacCreatorsRootTest {};

TEST_F(MuChoiceMacTest, EqualTitlesStaySeparateAndIdsFollowRemovals) {
  auto* choice = dynamic_cast<MuChoiceMac*>(MuChoice::create(&root, "lang", "Language:", 0));
  ASSERT_NE(choice, nullptr);
  ASSERT_FALSE(choice->isComboBox());
  auto* popUp = static_cast<NSPopUpButton*>(choice->control());
  choice->addItem(7, "A");
  choice->addItem(9, "A");
  EXPECT_EQ(choice->getItemCount(), 2);
  EXPECT_EQ([popUp numberOfItems], 2);
  [popUp selectItemAtIndex:1];
  EXPECT_EQ(choice->getSelection(), 9);
  EXPECT_EQ(items(choice), "7:A\n9:A\n");

  choice->removeItem(7);
  EXPECT_EQ(choice->getSelection(), 9);
  EXPECT_EQ(items(choice), "9:A\n");
  choice->removeItem(7);  // gone already: nothing
  EXPECT_EQ(choice->getItemCount(), 1);

  // An id used again replaces its item: one item per id.
  choice->addItem(3, "B");
  choice->addItem(9, "C");
  EXPECT_EQ(items(choice), "3:B\n9:C\n");
  choice->setSelection(9);
  EXPECT_EQ([popUp indexOfSelectedItem], 1);
  EXPECT_EQ(std::string(choice->getText().str()), "C");
  choice->setText("B");
  EXPECT_EQ(choice->getSelection(), 3);
  choice->setSelection(42);
  EXPECT_EQ([popUp indexOfSelectedItem], -1);
  EXPECT_EQ(choice->getSelection(), -1);

  // Picking an item is a change.
  Recorder recorder;
  choice->setObserver(&recorder, true);
  [popUp selectItemAtIndex:0];
  [popUp sendAction:[popUp action] to:[popUp target]];
  EXPECT_EQ(recorder.codes, (std::vector<uint32_t>{0}));
  choice->setObserver(&recorder, false);

  choice->removeAllItems();
  EXPECT_EQ(choice->getItemCount(), 0);
  EXPECT_EQ(items(choice), "");
  EXPECT_STREQ(choice->getTypeName(), "choice");
}

TEST_F(MuChoiceMacTest, ComboBoxesEmptyTheirTextForAnUnknownId) {
  auto* choice = static_cast<MuChoiceMac*>(MuChoice::create(&root, "server", nullptr, 1));
  ASSERT_TRUE(choice->isComboBox());
  auto* combo = static_cast<NSComboBox*>(choice->control());
  EXPECT_TRUE([combo isEditable]);
  EXPECT_FALSE([combo completes]);
  auto* common = static_cast<MuCommonMac*>(choice->getCommon());
  EXPECT_EQ(common->getTrailingInset(), (Point{3, 3}));
  choice->addItem(1, "one");
  choice->addItem(2, "two");
  choice->setSelection(2);
  EXPECT_EQ(choice->getSelection(), 2);
  EXPECT_EQ(std::string(choice->getText().str()), "two");
  choice->setSelection(5);
  EXPECT_EQ([combo indexOfSelectedItem], -1);
  EXPECT_EQ(choice->getSelection(), -1);
  EXPECT_EQ(std::string(choice->getText().str()), "");
  choice->setText("typed");
  EXPECT_EQ(std::string(choice->getText().str()), "typed");
  choice->removeItem(1);
  EXPECT_EQ(items(choice), "2:two\n");

  auto* completing = static_cast<MuChoiceMac*>(MuChoice::create(&root, "c", nullptr, 2));
  EXPECT_FALSE(completing->isComboBox());
  auto* picking = static_cast<MuChoiceMac*>(MuChoice::create(&root, "p", nullptr, 4));
  ASSERT_TRUE(picking->isComboBox());
  EXPECT_FALSE([static_cast<NSComboBox*>(picking->control()) isEditable]);
}

TEST_F(MuChoiceMacTest, SizesComeFromTheLabelledControl) {
  auto* choice = static_cast<MuChoiceMac*>(MuChoice::create(&root, "lang", "Language:", 0));
  choice->addItem(1, "A rather long language name");
  int labelWidth = choice->getDefaultWidth();
  EXPECT_EQ(labelWidth, choice->labelled().labelWidth());
  EXPECT_GT(choice->getPreferredWidth(-1), labelWidth);
  // Tall enough for a line of its font with the descenders.
  NSFont* font = [static_cast<NSControl*>(choice->control()) font];
  EXPECT_GE(choice->getPreferredHeight(-1), int(std::ceil([font defaultLineHeightForFont])));
  // The pop-up is as wide as its widest title needs.
  NSPopUpButton* popUp = static_cast<NSPopUpButton*>(choice->control());
  [popUp sizeToFit];
  double wide = [popUp frame].size.width;
  choice->addItem(2, "x");
  [popUp sizeToFit];
  EXPECT_EQ([popUp frame].size.width, wide);
  choice->addItem(3, "An even longer language name than the first one");
  [popUp sizeToFit];
  EXPECT_GT([popUp frame].size.width, wide);

  choice->setEnabled(false);
  EXPECT_FALSE([static_cast<NSControl*>(choice->control()) isEnabled]);
  choice->setEnabled(true);
  EXPECT_TRUE([static_cast<NSControl*>(choice->control()) isEnabled]);
}

}  // namespace
}  // namespace mui
