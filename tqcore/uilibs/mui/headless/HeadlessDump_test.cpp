// The headless state dump against a golden text.
#include <gtest/gtest.h>

#include <string>

#include "tqcore/uilibs/mui/headless/HeadlessDump.h"
#include "tqcore/uilibs/mui/headless/testdata/TestTree.h"

namespace mui {
namespace {

// The value hook for the test's "element" type: the label, or "" for a null label.
std::string labelValue(const MuElement& element) {
  return element.getLabel() ? element.getLabel() : "";
}

TEST(HeadlessDump, SmallTreeGivesItsGoldenText) {
  test::PpmmSetting ppmm(8);
  test::HeadlessToolkit toolkit;
  // With no dialog registered yet, the dump is empty.
  EXPECT_EQ(headlessDump(), "");
  setHeadlessDumpValue("element", &labelValue);

  std::unique_ptr<MuDialog> dialog = toolkit.dialog("main");
  dialog->setVisible(true);
  test::TestBox* buttons = test::addBox(dialog.get(), "buttons");
  MuElement* ok = test::addLeaf(buttons, "ok", "OK");
  ok->setSize(Size{136, 48});
  MuElement* cancel = test::addLeaf(buttons, "cancel", "Cancel");
  cancel->setPosition(Point{152, 0});
  cancel->setSize(Size{136, 48});
  // Locking alone makes the line print "enabled 0", since any set flag counts.
  cancel->setLocked(true);
  test::TestBox* form = test::addBox(dialog.get(), nullptr);
  test::addLeaf(form, "note", "two\nlines");
  MuElement* password = test::addLeaf(form, "password", "p4ss");
  // Marked secret, the password prints "<hidden>" although its hook would return "p4ss".
  MuCommonHeadless::of(password)->setSecret(true);
  // A leaf without an id prints "-" in place of its path.
  test::addLeaf(form, nullptr);
  test::TestBox* hidden = test::addBox(dialog.get(), "hidden");
  hidden->setVisible(false);
  // Hidden through its parent, this leaf prints "shown 0", and setEnabled(false) makes it print
  // "enabled 0".
  test::addLeaf(hidden, "inside")->setEnabled(false);
  std::unique_ptr<MuDialog> second = toolkit.dialog("second", Size{10, 20});
  // Placed after the dialog's own layout of its panels.
  buttons->setPosition(Point{16, 240});
  buttons->setSize(Size{368, 48});
  // Negative positions print as they are, here "-4,16".
  form->setPosition(Point{-4, 16});

  // The golden text takes the first dialog's number from the registry and expects the second
  // dialog to be numbered one higher.
  int32_t first = Mui::instance().getDialogs().begin()->first;
  std::string golden =
      "#" + std::to_string(first) + "\n"
      "dialog - pos 760,390 size 400,300 shown 1 enabled 1 Title\n"
      "  container buttons pos 16,240 size 368,48 shown 1 enabled 1\n"
      "    element buttons.ok pos 0,0 size 136,48 shown 1 enabled 1 OK\n"
      "    element buttons.cancel pos 152,0 size 136,48 shown 1 enabled 0 Cancel\n"
      "  container - pos -4,16 size 368,268 shown 1 enabled 1\n"
      "    element note pos 0,0 size 0,0 shown 1 enabled 1 two\\nlines\n"
      "    element password pos 0,0 size 0,0 shown 1 enabled 1 <hidden>\n"
      "    element - pos 0,0 size 0,0 shown 1 enabled 1\n"
      "  container hidden pos 16,16 size 368,268 shown 0 enabled 1\n"
      "    element hidden.inside pos 0,0 size 0,0 shown 0 enabled 0\n"
      "#" + std::to_string(first + 1) + "\n"
      "dialog - pos 0,0 size 10,20 shown 0 enabled 1 Title\n";
  EXPECT_EQ(headlessDump(), golden);
  // The same text every time.
  EXPECT_EQ(headlessDump(), golden);
  // headlessDumpTree puts its root at depth 0, so the indents start over from buttons.
  EXPECT_EQ(headlessDumpTree(*buttons),
            "container buttons pos 16,240 size 368,48 shown 1 enabled 1\n"
            "  element buttons.ok pos 0,0 size 136,48 shown 1 enabled 1 OK\n"
            "  element buttons.cancel pos 152,0 size 136,48 shown 1 enabled 0 Cancel\n");

  // Removing the hook drops the trailing value; the rest of the line stays.
  setHeadlessDumpValue("element", nullptr);
  EXPECT_EQ(headlessDumpTree(*ok), "element buttons.ok pos 0,0 size 136,48 shown 1 enabled 1\n");
}

}  // namespace
}  // namespace mui
