// The shared table of control behaviour (testsupport/ControlContract.h) on
// the Cocoa creators, each case in a layout shown in a window;
// headless/ControlContract_test.cpp runs it on the headless back-end.
#include <gtest/gtest.h>

#include "testsupport/ControlContract.h"
#include "tqcore/uilibs/mui/MuLayout.h"
#include "tqcore/uilibs/mui/mac/testdata/MacElementTest.h"

namespace mui {
namespace {

class ControlContract : public MacWindowRootTest {};

TEST_F(ControlContract, CocoaControlsAnswerTheTable) {
  for (const testsupport::ControlCase& c : testsupport::controlContractCases()) {
    MuLayout* box = MuLayout::create(root.get(), "case", MuLayout::Vertical);
    NSView* view = MuCommonMac::getView(box, true);
    [content addSubview:view];
    box->setSize(Size{400, 300});
    EXPECT_EQ(c.run(box), c.expected) << c.name;
    [window->get() makeFirstResponder:nil];
    [view removeFromSuperview];
    root->remove(box);
  }
}

}  // namespace
}  // namespace mui
