// The message box: its parts from the flags and texts, and its dialog on
// the headless back-end.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "tqcore/base/loc/LocaleSetter.h"
#include "tqcore/base/os/AppLoop.h"
#include "tqcore/base/plat/Timer.h"
#include "tqcore/uilibs/mui/MuButtonBar.h"
#include "tqcore/uilibs/mui/MuDialog.h"
#include "tqcore/uilibs/mui/MuImage.h"
#include "tqcore/uilibs/mui/MuMessageBox.h"
#include "tqcore/uilibs/mui/MuText.h"
#include "tqcore/uilibs/mui/headless/HeadlessControls.h"
#include "tqcore/uilibs/mui/headless/MuDialogHeadless.h"
#include "tqcore/uilibs/mui/headless/testdata/TestTree.h"

namespace mui {
namespace {

// Each row gives box flags and the expected icon (null for none), button set, default button and
// dialog flags for a modal box. The non-modal variants are checked from the same row.
TEST(MessageBoxParts, FlagsChooseIconButtonsDefaultAndDialogFlags) {
  struct Case {
    uint32_t flags;
    const char* icon;
    uint32_t buttons;
    uint32_t defaultButton;
    uint32_t modalFlags;
  } cases[] = {
      {0x10, "statusError", MuButtonBar::Ok, MuButtonBar::Ok, 0x53},
      {0x31, "statusWarning", MuButtonBar::Ok | MuButtonBar::Cancel, MuButtonBar::Ok, 0x53},
      {0x131, "statusWarning", MuButtonBar::Ok | MuButtonBar::Cancel, MuButtonBar::Cancel, 0x53},
      {0x104, nullptr, MuButtonBar::Yes | MuButtonBar::No, MuButtonBar::No, 0x57},
      {0x24, "statusQuestion", MuButtonBar::Yes | MuButtonBar::No, MuButtonBar::Yes, 0x57},
      {0x40, "statusInfo", MuButtonBar::Ok, MuButtonBar::Ok, 0x53},
      {0x70, "statusInfo", MuButtonBar::Ok, MuButtonBar::Ok, 0x53},
      {0x100, nullptr, MuButtonBar::Ok, MuButtonBar::Ok, 0x53},
      {0x2, nullptr, 0, 0, 0x57},
      {0x3, nullptr, 0, 0, 0x57},
      {0xF, nullptr, 0, 0, 0x57},
      // An output box keeps the size it is given.
      {0x1000, nullptr, MuButtonBar::Ok, MuButtonBar::Ok, 0x1013},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.flags);
    const char* icon = MuMessageBox::iconName(c.flags);
    // Null icon names compare as "-", so a null and a string differ without dereferencing null.
    EXPECT_EQ(std::string(icon ? icon : "-"), std::string(c.icon ? c.icon : "-"));
    EXPECT_EQ(MuMessageBox::buttonCodes(c.flags), c.buttons);
    EXPECT_EQ(MuMessageBox::defaultButton(c.flags), c.defaultButton);
    EXPECT_EQ(MuMessageBox::dialogFlags(c.flags, true, true), c.modalFlags);
    // The non-modal values come from the modal ones by clearing 0x10, with 0x8 added only when the
    // third argument is true: 0x53 gives 0x4B and 0x43.
    EXPECT_EQ(MuMessageBox::dialogFlags(c.flags, false, true), (c.modalFlags & ~0x10u) | 0x8);
    EXPECT_EQ(MuMessageBox::dialogFlags(c.flags, false, false), c.modalFlags & ~0x10u);
  }
}

// composeTitle joins with " - " and gives just the second part when the first is empty.
// messageMarkup escapes "<" and adds bold on request. detailMarkup escapes "<", ">" and "&".
TEST(MessageBoxParts, TitleAndMarkup) {
  EXPECT_STREQ(MuMessageBox::composeTitle("Setup®", nullptr).str(), "Setup®");
  EXPECT_STREQ(MuMessageBox::composeTitle("Setup®", "Error").str(), "Setup® - Error");
  EXPECT_STREQ(MuMessageBox::composeTitle("", "Error").str(), "Error");
  EXPECT_STREQ(MuMessageBox::messageMarkup("a<b", false).str(), "a&lt;b");
  EXPECT_STREQ(MuMessageBox::messageMarkup("a<b", true).str(), "<b>a&lt;b</b>");
  EXPECT_STREQ(MuMessageBox::detailMarkup("<b>&x").str(), "&lt;b&gt;&amp;x");
}

class MessageBox : public ::testing::Test {
protected:
  // Looks up an element of the box's dialog by a dot-separated id path; null when any step is
  // missing.
  MuElement* find(MuMessageBox& box, const char* path) {
    return box.getDialog()->findByPath(path);
  }

  test::PpmmSetting ppmm{8};
  test::HeadlessToolkit toolkit;
  loc::LocaleSetter english{"en"};
};

// With only OK there is nothing to refuse, so closing the window yields 1.
TEST_F(MessageBox, ErrorBoxHasOneOkButtonAndClosingAccepts) {
  MuMessageBox box(nullptr, "Download failed", 0x10, "Error", nullptr, false, nullptr);
  MuDialog* dialog = box.getDialog();
  EXPECT_STREQ(dialog->getId(), "messagebox");
  EXPECT_EQ(static_cast<MuDialogHeadless*>(dialog)->getTitle(), "Error");
  MuImage* icon = dynamic_cast<MuImage*>(find(box, "main.frame.split.icon"));
  ASSERT_NE(icon, nullptr);
  EXPECT_STREQ(icon->getImageName(), "statusError");
  MuElement* ok = find(box, "main.buttons.ok");
  ASSERT_NE(ok, nullptr);
  EXPECT_EQ(find(box, "main.buttons.cancel"), nullptr);
  EXPECT_EQ(dialog->getButton(MuDialog::RoleDefault), ok);
  EXPECT_TRUE(ok->hasFocus());
  EXPECT_EQ(dialog->getDialogFlags() & MuDialog::DisableClose, 0u);
  EXPECT_STREQ(box.getMessageText()->getLabel(), "Download failed");

  // The result is read with getResult once the dialog is answered, since run has already returned.
  EXPECT_EQ(box.run(true), 0) << "a box that is not modal returns at once";
  EXPECT_TRUE(dialog->isVisible());
  EXPECT_TRUE(dialog->close());
  EXPECT_EQ(box.getResult(), 1);

  box.run(true);
  // performCommand returns 1 for a handled click, and answering hides the dialog.
  EXPECT_EQ(ok->performCommand("click", nullptr), 1);
  EXPECT_EQ(box.getResult(), 1);
  EXPECT_FALSE(dialog->isVisible());
}

// With Cancel present, closing the window yields 0, the same as clicking Cancel.
TEST_F(MessageBox, WarningWithCancelRefusesOnClose) {
  MuMessageBox box(nullptr, "Replace it?", 0x31, nullptr, nullptr, false, nullptr);
  MuImage* icon = dynamic_cast<MuImage*>(find(box, "main.frame.split.icon"));
  ASSERT_NE(icon, nullptr);
  EXPECT_STREQ(icon->getImageName(), "statusWarning");
  ASSERT_NE(find(box, "main.buttons.ok"), nullptr);
  MuElement* cancel = find(box, "main.buttons.cancel");
  ASSERT_NE(cancel, nullptr);
  EXPECT_EQ(box.getDialog()->getButton(MuDialog::RoleDefault), find(box, "main.buttons.ok"));
  box.run(true);
  box.getDialog()->close();
  EXPECT_EQ(box.getResult(), 0);
  box.run(true);
  cancel->performCommand("click", nullptr);
  EXPECT_EQ(box.getResult(), 0);
  EXPECT_FALSE(box.getDialog()->isVisible());
}

// Flags 0x104 give Yes and No, with No as default and focused. The box is not modal, so its flags
// are the table's 0x57 with 0x10 cleared: 0x47.
TEST_F(MessageBox, SecondButtonDefaultWithoutCloseControl) {
  MuMessageBox box(nullptr, "Quit?", 0x104, nullptr, nullptr, false, nullptr);
  MuDialog* dialog = box.getDialog();
  MuElement* no = find(box, "main.buttons.no");
  ASSERT_NE(no, nullptr);
  ASSERT_NE(find(box, "main.buttons.yes"), nullptr);
  EXPECT_EQ(dialog->getButton(MuDialog::RoleDefault), no);
  EXPECT_TRUE(no->hasFocus());
  EXPECT_EQ(dialog->getDialogFlags(), 0x47u);
  // Without an icon the message sits directly in the info frame, with no split frame.
  EXPECT_EQ(find(box, "main.frame.split"), nullptr) << "no icon";
  EXPECT_NE(find(box, "main.frame.info.msg"), nullptr);
  box.run(true);
  EXPECT_EQ(dialog->getSize().width, 960 - 150);
  EXPECT_TRUE(headlessKey(dialog, MuDialog::KeyReturn));
  // Return triggers the default button, which is No.
  EXPECT_EQ(box.getResult(), 0) << "Return presses No";
  box.run(true);
  find(box, "main.buttons.yes")->performCommand("click", nullptr);
  EXPECT_EQ(box.getResult(), 1);
}

// Button set 0 makes no buttons and no default, and closing yields 0.
TEST_F(MessageBox, OtherButtonSetsHaveNoButtons) {
  MuMessageBox box(nullptr, "Odd", 0x2, nullptr, nullptr, false, nullptr);
  EXPECT_EQ(find(box, "main.buttons.ok"), nullptr);
  EXPECT_EQ(box.getDialog()->getButton(MuDialog::RoleDefault), nullptr);
  box.run(true);
  box.getDialog()->close();
  EXPECT_EQ(box.getResult(), 0);
}

// Given a detail, the message is escaped and bolded. The detail shows as plain text: stripping its
// markup gives back the raw string, tags and all, and its link yields no links.
TEST_F(MessageBox, DetailIsPlainTextUnderABoldMessage) {
  MuMessageBox box(nullptr, "Failed & done", 0x10, nullptr, "<b>&x <a href=\"u\">l</a>", false,
                   nullptr);
  EXPECT_STREQ(box.getMessageText()->getLabel(), "<b>Failed &amp; done</b>");
  MuText* detail = dynamic_cast<MuText*>(find(box, "main.frame.split.info.detail"));
  ASSERT_NE(detail, nullptr);
  plat::Markup::Stripper plain(detail->getLabel());
  EXPECT_STREQ(plain.str(), "<b>&x <a href=\"u\">l</a>");
  EXPECT_TRUE(detail->getLinks().empty());

  // setMessage reparses the markup, so a link in the new message is listed by getLinks.
  box.setMessage("see <a href=\"https://example.com/help\">help</a>");
  EXPECT_EQ(box.getMessageText()->getLinks(), std::vector<std::string>{"https://example.com/help"});
  // An empty detail counts as none: there is no detail element and the message is not bolded.
  MuMessageBox empty(nullptr, "Only", 0x10, nullptr, "", false, nullptr);
  EXPECT_EQ(empty.getDialog()->findByPath("main.frame.split.info.detail"), nullptr);
  EXPECT_STREQ(empty.getMessageText()->getLabel(), "Only") << "no detail: plain";
}

TEST_F(MessageBox, OutputBoxKeepsItsSizeWithinTheScreenAndOpensAtItsLastLine) {
  std::string output;
  // 2000 numbered lines plus a last line without a newline: 2001 lines in all.
  for (int i = 1; i <= 2000; i++) output += "installer: line " + std::to_string(i) + "\n";
  output += "installer: last line, status 3";
  // Each case gives a screen and the size a requested 1200 x 800 should end at. It fits on 1920 x
  // 1080 and is cut to 1024 x 600 on the smaller screen.
  struct Case {
    Size screen;
    Size shown;
  } cases[] = {{{1920, 1080}, {1200, 800}}, {{1024, 600}, {1024, 600}}};
  // The screen size is shared by the whole headless back-end, so it is saved here and restored
  // after the loop.
  const Size screen = getHeadlessScreenSize();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.screen.height);
    setHeadlessScreenSize(c.screen);
    MuMessageBox box(nullptr, output.c_str(), MuMessageBox::OutputText, "Output", nullptr, false,
                     nullptr);
    box.setSize(Size{1200, 800});
    box.run(true);
    MuDialog* dialog = box.getDialog();
    EXPECT_TRUE(dialog->getSize() == c.shown)
        << dialog->getSize().width << "x" << dialog->getSize().height;
    // An output box has an output view in place of the message text, at the message's path.
    EXPECT_EQ(box.getMessageText(), nullptr);
    MuOutputViewHeadless* view = dynamic_cast<MuOutputViewHeadless*>(box.getOutputView());
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(find(box, "main.frame.info.msg"), view);
    EXPECT_EQ(std::string(view->getLabel()), output) << "the text whole, not markup";
    EXPECT_EQ(view->getLineCount(), 2001);
    // The view takes the room the button bar leaves, and scrolls to its end.
    EXPECT_GT(view->getSize().height, c.shown.height / 2);
    EXPECT_GT(view->getTopLine(), 1900);
    EXPECT_NE(std::string(view->getStateText().str()).find("\nend 1\n"), std::string::npos);
    MuElement* ok = find(box, "main.buttons.ok");
    ASSERT_NE(ok, nullptr);
    int bottom = ok->getSize().height;
    // Adds the positions of OK and each ancestor below the dialog to its height, giving its bottom
    // edge in dialog coordinates.
    for (MuElement* e = ok; e && e != dialog; e = e->getParent()) bottom += e->getPosition().y;
    EXPECT_LE(bottom, dialog->getSize().height) << "the OK button is in the box";
    // A new message replaces the whole text and scrolls back to the top; the trailing newline adds
    // no line.
    box.setMessage("one\ntwo\n");
    EXPECT_EQ(view->getLineCount(), 2);
    EXPECT_EQ(view->getTopLine(), 0);
  }
  setHeadlessScreenSize(screen);
}

// Runs action when its timer fires.
struct Step : plat::Timer::Callback {
  // The timer is a member made with this Step as callback, so starting it runs action when it
  // fires.
  explicit Step(std::function<void()> action) : action(std::move(action)) {}
  bool handleTimeout(plat::Timer*) override {
    action();
    return false;
  }
  std::function<void()> action;
  plat::Timer timer{this};
};

// A modal run blocks inside the app loop until the box is answered, then returns the answer.
TEST_F(MessageBox, ModalRunEndsWhenOkIsPressed) {
  os::AppLoop loop;
  // Quits the loop with 99 if the box never closes, so a hang fails the loop.run check instead of
  // blocking the test.
  Step watchdog([] { os::AppLoop::quit(99); });
  watchdog.timer.start(20000);
  MuMessageBox box(nullptr, "Done", 0x31, nullptr, nullptr, true, nullptr);
  EXPECT_EQ(box.getDialog()->getDialogFlags() & MuDialog::Modal, uint32_t(MuDialog::Modal));
  int answer = -1;
  bool wasModal = false;
  // Fires while box.run is blocking: it records that the dialog is in a modal run, then clicks OK
  // to end it.
  Step presser([&] {
    wasModal = static_cast<MuDialogHeadless*>(box.getDialog())->isRunningModal();
    box.getDialog()->findByPath("main.buttons.ok")->performCommand("click", nullptr);
  });
  // Fires first: it arms the presser, blocks in the modal run, and quits the outer loop with 0
  // once run returns.
  Step opener([&] {
    presser.timer.start(1);
    answer = box.run(true);
    os::AppLoop::quit(0);
  });
  opener.timer.start(0);
  EXPECT_EQ(loop.run(), 0);
  EXPECT_TRUE(wasModal);
  EXPECT_EQ(answer, 1);
}

}  // namespace
}  // namespace mui
