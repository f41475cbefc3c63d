// The shared table of control behaviour (testsupport/ControlContract.h) on
// the headless creators; mac/ControlContract_test.mm runs it on Cocoa.
#include <gtest/gtest.h>

#include <memory>

#include "testsupport/ControlContract.h"
#include "tqcore/uilibs/mui/MuLayout.h"
#include "tqcore/uilibs/mui/headless/testdata/TestTree.h"

namespace mui {
namespace {

TEST(ControlContract, HeadlessControlsAnswerTheTable) {
  test::HeadlessToolkit toolkit;
  std::unique_ptr<MuDialog> dialog = toolkit.dialog();
  dialog->setVisible(true);
  for (const testsupport::ControlCase& c : testsupport::controlContractCases()) {
    MuLayout* box = MuLayout::create(dialog.get(), "case", MuLayout::Vertical);
    EXPECT_EQ(c.run(box), c.expected) << c.name;
    dialog->remove(box);
  }
}

}  // namespace
}  // namespace mui
