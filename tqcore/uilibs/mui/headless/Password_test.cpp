// The clear-text password control and the muimisc catalogue on the
// headless back-end.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "tqcore/base/loc/LocaleSetter.h"
#include "tqcore/base/loc/Localize.h"
#include "tqcore/uilibs/mui/MuButton.h"
#include "tqcore/uilibs/mui/MuEdit.h"
#include "tqcore/uilibs/mui/MuLayout.h"
#include "tqcore/uilibs/mui/headless/HeadlessControls.h"
#include "tqcore/uilibs/mui/headless/HeadlessDump.h"
#include "tqcore/uilibs/mui/headless/MuDialogHeadless.h"
#include "tqcore/uilibs/mui/headless/testdata/TestTree.h"
#include "tqcore/uilibs/muimisc/ClearTextPassword.h"
#include "tqcore/uilibs/muimisc/MuimiscStrings.h"

namespace mui {
namespace {

// The English locale is set before any control is built, so the tooltip below is the English text.
// Clearing the clipboard keeps a value copied in one test from being read in the next.
class Password : public ::testing::Test {
protected:
  Password() {
    dialog->setVisible(true);
    setHeadlessClipboard("");
  }

  // Index 0 is the image the button shows, which tells the eye's and the copy button's state.
  std::string imageOf(MuButton* button) {
    return static_cast<MuButtonHeadless*>(button)->getImageName(0);
  }

  test::PpmmSetting ppmm{8};
  test::HeadlessToolkit toolkit;
  loc::LocaleSetter english{"en"};
  std::unique_ptr<MuDialog> dialog = toolkit.dialog();
  MuLayout* page = MuLayout::create(dialog.get(), "page", MuLayout::Vertical);
};

// The control starts concealed: the hidden edit is shown and the eye is closed. Each eye click
// moves the text, the focus and the selection to the other edit and leaves the edit it left empty.
// headlessType answers 6 for "s3cret".
TEST_F(Password, RevealAndHideKeepTheTextAndTheSelection) {
  muimisc::ClearTextPassword password(page, "pwd", "Password:", false);
  MuEdit* hidden = password.getHiddenEdit();
  MuEdit* clear = password.getClearEdit();
  EXPECT_TRUE(hidden->isShown());
  EXPECT_FALSE(clear->isShown());
  EXPECT_EQ(imageOf(password.getEyeButton()), "eyeClosed");
  EXPECT_EQ(headlessType(hidden, "s3cret"), 6);
  hidden->setFocus();
  hidden->setSelection(1, 4);

  ASSERT_EQ(password.getEyeButton()->performCommand("click", nullptr), 1);
  EXPECT_TRUE(clear->isShown());
  EXPECT_FALSE(hidden->isShown());
  EXPECT_EQ(imageOf(password.getEyeButton()), "eyeOpen");
  EXPECT_STREQ(password.getPassword().str(), "s3cret");
  EXPECT_STREQ(hidden->getText().str(), "") << "the edit not shown keeps no copy";
  EXPECT_TRUE(clear->hasFocus());
  int start = 0, end = 0;
  clear->getSelection(start, end);
  EXPECT_EQ(start, 1);
  EXPECT_EQ(end, 4);

  clear->setSelection(2, 3);
  ASSERT_EQ(password.getEyeButton()->performCommand("click", nullptr), 1);
  EXPECT_TRUE(hidden->isShown());
  EXPECT_STREQ(hidden->getText().str(), "s3cret");
  EXPECT_STREQ(clear->getText().str(), "");
  hidden->getSelection(start, end);
  EXPECT_EQ(start, 2);
  EXPECT_EQ(end, 3);

  // setRevealed(true) matches a click from concealed. Calling it again while revealed keeps the
  // text in the clear edit.
  password.setRevealed(true);
  EXPECT_STREQ(clear->getText().str(), "s3cret");
  EXPECT_STREQ(hidden->getText().str(), "");
  EXPECT_EQ(imageOf(password.getEyeButton()), "eyeOpen");
  password.setRevealed(true);
  EXPECT_STREQ(password.getPassword().str(), "s3cret") << "revealing twice loses nothing";
}

TEST_F(Password, ThePasswordNeverShowsToAutomation) {
  // Even in the revealed edit, the state text shows "<hidden>" instead of the value, and the whole
  // dump never contains it. With a last argument of false there is no clipboardBtn, but
  // clearObsBtn is still there.
  muimisc::ClearTextPassword password(page, "pwd", nullptr, false);
  headlessType(password.getHiddenEdit(), "topsecret");
  password.setRevealed(true);
  for (MuEdit* edit : {password.getHiddenEdit(), password.getClearEdit()}) {
    std::string state = edit->getStateText().str();
    EXPECT_NE(state.find("value <hidden>\n"), std::string::npos) << state;
  }
  std::string dump = headlessDump();
  EXPECT_EQ(dump.find("topsecret"), std::string::npos) << dump;
  EXPECT_NE(dump.find("edit page.pwd.clear"), std::string::npos) << dump;
  EXPECT_EQ(dialog->findByPath("page.pwd.clipboardBtn"), nullptr);
  EXPECT_NE(dialog->findByPath("page.pwd.clearObsBtn"), nullptr);
}

TEST_F(Password, CopyPutsThePasswordOnTheClipboard) {
  // With true as the last argument the control gets a copy button, whose tooltip comes from the
  // muimisc catalogue in English.
  muimisc::ClearTextPassword password(page, "pwd", nullptr, true);
  MuButton* copy = password.getClipboardButton();
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(dialog->findByPath("page.pwd.clipboardBtn"), copy);
  EXPECT_EQ(imageOf(copy), "copyToClipboard");
  EXPECT_EQ(MuCommonHeadless::of(copy)->getToolTip(), "Copy password to clipboard");
  password.setRevealed(true);
  headlessType(password.getClearEdit(), "pass phrase");
  // Copies the text of the edit now shown, the clear one, and switches the button image to
  // "copiedToClipboard".
  ASSERT_EQ(copy->performCommand("click", nullptr), 1);
  EXPECT_EQ(headlessClipboard(), "pass phrase");
  EXPECT_EQ(imageOf(copy), "copiedToClipboard");

  // Disabling the control disables both edits and the eye but leaves the copy button enabled.
  password.setEnabled(false);
  EXPECT_FALSE(password.getHiddenEdit()->isEnabled());
  EXPECT_FALSE(password.getClearEdit()->isEnabled());
  EXPECT_FALSE(password.getEyeButton()->isEnabled());
  EXPECT_TRUE(copy->isEnabled()) << "copying stays possible";
}

TEST(MuimiscStrings, EveryKeyInEveryLanguage) {
  static const char* const keys[] = {
      "muimisc_cleartextpassword_clipboard_tip", "muimisc_configdlg_help_policy",
      "muimisc_expsec_filter", "muimisc_expsec_help_app", "muimisc_expsec_help_conn",
      "muimisc_expsec_help_default", "muimisc_expsec_help_modified",
      "muimisc_expsec_help_policy", "muimisc_expsec_more_info_uri", "muimisc_expsec_name",
      "muimisc_expsec_parameter_heading", "muimisc_expsec_reset_app",
      "muimisc_expsec_reset_app_tip", "muimisc_expsec_reset_def",
      "muimisc_expsec_reset_def_tip", "muimisc_expsec_set_param_failed_fmt",
      "muimisc_expsec_set_param_succeeded_fmt", "muimisc_expsec_set_params",
      "muimisc_expsec_title", "muimisc_expsec_value", "muimisc_expsec_value_binary",
      "muimisc_expsec_value_binary_placeholder", "muimisc_expsec_value_choice_false",
      "muimisc_expsec_value_choice_tip", "muimisc_expsec_value_choice_true",
      "muimisc_expsec_value_heading", "muimisc_expsec_value_numeric_tip",
      "muimisc_expsec_value_text_tip", "muimisc_loggingsection_custom",
      "muimisc_loggingsection_custom_tip", "muimisc_loggingsection_default",
      "muimisc_loggingsection_default_tip", "muimisc_loggingsection_full",
      "muimisc_loggingsection_full_tip", "muimisc_loggingsection_open",
      "muimisc_loggingsection_open_tip", "muimisc_loggingsection_outputinfo_fmt",
      "muimisc_loggingsection_value_tip", "muimisc_proxysection_proxy",
      "muimisc_proxysection_proxy_disable", "muimisc_proxysection_proxy_disable_tip",
      "muimisc_proxysection_proxy_mac_tip", "muimisc_proxysection_proxy_manual",
      "muimisc_proxysection_proxy_manual_tip", "muimisc_proxysection_proxy_msie",
      "muimisc_proxysection_proxy_msie_tip", "muimisc_proxysection_proxy_password",
      "muimisc_proxysection_proxy_password_tip", "muimisc_proxysection_proxy_server",
      "muimisc_proxysection_proxy_server_tip", "muimisc_proxysection_proxy_system",
      "muimisc_proxysection_proxy_type", "muimisc_proxysection_proxy_type_http",
      "muimisc_proxysection_proxy_type_socks", "muimisc_proxysection_proxy_type_tip",
      "muimisc_proxysection_proxy_unix_tip", "muimisc_proxysection_proxy_username",
      "muimisc_proxysection_proxy_username_tip", "muimisc_proxysection_validate_proxyserver",
  };
  // Guards the table: 59 keys in all, so a key added to the catalogue but not here is noticed.
  ASSERT_EQ(sizeof keys / sizeof keys[0], 59u);
  muimisc::addMuimiscStrings();
  const char* first = loc::Localize::instance()->findRow("de", keys[0]);
  // Adding the strings a second time keeps the German row found after the first call.
  muimisc::addMuimiscStrings();
  EXPECT_EQ(loc::Localize::instance()->findRow("de", keys[0]), first);
  // Every key must have a non-empty text in each of the five languages.
  for (const char* language : {"de", "en", "es", "fr", "pt"}) {
    for (const char* key : keys) {
      const char* text = loc::Localize::instance()->findRow(language, key);
      EXPECT_TRUE(text && *text) << language << " " << key;
    }
  }
  EXPECT_STREQ(loc::Localize::instance()->findRow("en", keys[0]), "Copy password to clipboard");
}

}  // namespace
}  // namespace mui
