/*
 * Builds the settings page, where the user picks one of two authentication methods for the server,
 * sets its password and chooses whether to allow analytics and automatic update checks. The
 * constructor lays out the controls and sets defaults: the first method is checked, with a
 * generated passphrase shown in clear. notify keeps the password field and the
 * system-authentication description in step with the radios on every non-action notification. When
 * the launch button is pressed, it checks the password, hands settings() to the wizard and writes
 * the viewer's analytics choice. svrSettingsDone reports any failure and then always hands over to
 * the wizard's launchAndExit.
 */
#include "libs/tqSetup/SettingsPage.h"

#include <cstring>

#include "libs/adminhelper/HelperProtocol.h"
#include "libs/smisc/SmiscTranslations.h"
#include "libs/tqSetup/ErrorBox.h"
#include "libs/tqSetup/PageParts.h"
#include "libs/tqSetup/Pkg.h"
#include "libs/tqSetup/SetupShared.h"
#include "libs/tqSetup/Wizard.h"
#include "tqcore/base/3rdparty/xml/Markup.h"
#include "tqcore/base/loc/FormatArgs.h"
#include "tqcore/base/loc/Localize.h"
#include "tqcore/base/plat/LogSrc.h"
#include "tqcore/base/tqutil/FileConfigValues.h"
#include "tqcore/base/tqutil/Passphrase.h"
#include "tqcore/base/tqutil/StorePath.h"
#include "tqcore/libs/svr/AuthMethods.h"
#include "tqcore/libs/svr/PloxaAuthUtil.h"
#include "tqcore/uilibs/mui/InfoFrame.h"
#include "tqcore/uilibs/mui/MuButton.h"
#include "tqcore/uilibs/mui/MuCheck.h"
#include "tqcore/uilibs/mui/MuDialog.h"
#include "tqcore/uilibs/mui/MuEdit.h"
#include "tqcore/uilibs/mui/MuFrame.h"
#include "tqcore/uilibs/mui/MuLayout.h"
#include "tqcore/uilibs/mui/MuText.h"
#include "tqcore/uilibs/mui/Mui.h"
#include "tqcore/uilibs/muimisc/ClearTextPassword.h"

namespace tqSetup {

namespace {

plat::LogSrc vlog("SettingsPage");
// The password's length rule speaks with the server's own text.
[[maybe_unused]] const intptr_t smiscRegistered = smisc::registerTranslations(intptr_t(0));

// The path of the maker's help article on system authentication.
const char* const SysAuthHelpPath = "/hc/en-us/articles/360002250097";

// Method codes passed to the svr helpers, both for the radios' labels and for the "Authentication"
// value in settings().
const int PloxaAuth = 1;
const int SystemAuth = 2;

// Links in the description open in the browser.
plat::LinkCbOpenUrl linkOpener;

// The detail row under each radio button, opened by a section gap, which the password field or the
// description then fills.
mui::MuLayout* gapRow(mui::MuLayout* parent) {
  mui::MuLayout* row = mui::MuLayout::create(parent, nullptr, mui::MuLayout::Horizontal);
  row->addSectionGap(false);
  return row;
}

}  // namespace

SettingsPage::SettingsPage(Wizard* controller) : Page(controller, "settings") {
  addSpacer(layout(), 0, 40);
  frame_ = mui::MuFrame::create(layout(), nullptr, nullptr, mui::MuFrame::Plain);
  // Margins at the sides only: the page's height is all the controls need,
  // with their labels wrapped in the longer languages.
  frame_->setMargins(mui::Size{mui::Mui::scaled(100), 0});
  inner_ = mui::MuLayout::create(frame_, nullptr, mui::MuLayout::Vertical);
  text1_ = mui::MuText::create(
      inner_, "text1", centredText(LOC_TR("tqSetup_settings_text1"), 140, 700).c_str(), nullptr, 0);
  addSpacer(inner_, 0, 10);
  {
    plat::DString text2;
    plat::Markup::appendText(text2, LOC_TR("tqSetup_settings_text2"));
    text2_ = mui::MuText::create(inner_, "text2", text2.str(), nullptr, 0);
  }
  ploxaAuth_ = mui::MuCheck::create(inner_, "ploxaAuth",
                                    svr::authMethodDisplayName(PloxaAuth).str(),
                                    mui::MuCheck::Radio);
  pwdRow_ = gapRow(inner_);
  password_.reset(new muimisc::ClearTextPassword(pwdRow_, "pwd", nullptr, true));
  // The field keeps the width of its row whatever its text: its natural
  // width follows what is typed.
  pwdRow_->setChildSpec(password_->getLayout(), mui::MuLayout::Stretch, 1);
  sysAuth_ = mui::MuCheck::create(inner_, "sysAuth", svr::authMethodDisplayName(SystemAuth).str(),
                                  mui::MuCheck::Radio, ploxaAuth_);
  sysAuthRow_ = gapRow(inner_);
  sysAuthText_ = mui::MuText::create(sysAuthRow_, "sysAuthDesc", "", &linkOpener, 0);
  // The description takes the rest of its row and wraps there.
  sysAuthRow_->setChildSpec(sysAuthText_, mui::MuLayout::Stretch, 1);
  analytics_ = mui::MuCheck::create(inner_, "analytics", LOC_TR("tqSetup_settings_analytics"),
                                    mui::MuCheck::Normal);
  updates_ = mui::MuCheck::create(inner_, "updates", LOC_TR("tqSetup_settings_updates"),
                                  mui::MuCheck::Normal);
  addSpacer(inner_, 0, 20);
  launch_.reset(new ColouredButton(ColouredButton::Blue, inner_, "launch", LOC_TR("tqSetup_launch")));
  inner_->setChildSpec(launch_->button(), mui::MuLayout::AlignCentre, 1);
  info_.reset(new mui::InfoFrame(inner_, "info", nullptr));

  ploxaAuth_->setState(true);
  sysAuth_->setState(false);
  {
    // Four words joined by "-". The field is revealed so the user can read and note the generated
    // password before launching.
    plat::SecureString phrase = tqutil::generatePassphrase(4, "-");
    password_->setRevealed(true);
    password_->getShownEdit()->setText(phrase.str());
  }
  // System authentication can be chosen only if capsFeatures lists "SYSTEM_AUTH". Otherwise its
  // radio stays disabled and the first method remains the only choice.
  sysAuth_->setEnabled(PkgSvr::capsFeatures.count("SYSTEM_AUTH") != 0);
  updateSysAuthText();
  analytics_->setState(true);
  updates_->setState(true);
}

SettingsPage::~SettingsPage() {
  // The info frame removes its elements from the layout, which is still there.
  info_.reset();
  password_.reset();
}

// Fills the description with the platform name and the help article link. While sysAuth_ is
// unchecked, the text takes the "disabledText" colour, so this must run again after every state
// change, as notify does.
void SettingsPage::updateSysAuthText() {
  loc::FormatArgs args;
  args.addText(svr::platformName());
  args.addText(helpArticleUri(SysAuthHelpPath).c_str());
  plat::String desc = loc::formatArgs(LOC_TR_RAW("tqSetup_settings_sysauth_desc_html_fmt"), args);
  plat::Markup::Style style;
  style.size = 120;
  style.weight = 400;
  if (!sysAuth_->getState()) style.colour = plat::String("disabledText");
  plat::DString markup;
  plat::Markup::appendSpan(markup, desc.str(), style);
  sysAuthText_->setText(markup.str());
}

// The password leaves the page only as its hex-encoded hash, and only when the first method is
// chosen. A null password is hashed as the empty string. The flags are sent as "1" or "0".
std::map<std::string, std::string> SettingsPage::settings() const {
  std::map<std::string, std::string> values;
  bool ploxa = ploxaAuth_->getState();
  if (ploxa) {
    plat::String pwd = password_->getPassword();
    plat::SecureString hash = svr::encodePasswordHex(pwd.str() ? pwd.str() : "", false);
    values["Password"] = hash.str();
  }
  values["Authentication"] = svr::authMethodToString(ploxa ? PloxaAuth : SystemAuth, nullptr).str();
  values["EnableAnalytics"] = analytics_->getState() ? "1" : "0";
  values["EnableAutoUpdateChecks"] = updates_->getState() ? "1" : "0";
  return values;
}

void SettingsPage::notify(mui::MuElement* element, uint32_t code) {
  // Any notification that is not an action, such as a radio being toggled, only re-syncs the
  // password field and the description, then returns.
  if (code != mui::NotifyAction) {
    password_->setEnabled(ploxaAuth_->getState());
    updateSysAuthText();
    return;
  }
  // Only the launch button acts, and only until a request has been sent.
  if (element != launch_->button() || sent_) return;
  if (ploxaAuth_->getState()) {
    plat::String pwd = password_->getPassword();
    // A null password counts as length 0, so an empty field fails here. The relayout makes room
    // for the error message.
    if (strlen(pwd.str() ? pwd.str() : "") < MinPasswordLength) {
      info_->setMessage(mui::InfoFrame::Error, LOC_TR("smisc_ploxaauthuserdlg_info_too_short"),
                        nullptr);
      controller()->dialog()->relayout();
      return;
    }
  }
  // Clears an error left over from an earlier short-password attempt.
  info_->setMessage(mui::InfoFrame::Error, nullptr, nullptr);
  std::map<std::string, std::string> values = settings();
  // A second press would send a second request: the helper client allows
  // one at a time.
  sent_ = true;
  launch_->setEnabled(false);
  // The flag is read now because the viewer's config is written after the send.
  bool analytics = values["EnableAnalytics"] == "1";
  try {
    controller()->sendSvrSettings(values, this);
  } catch (const plat::Exception& e) {
    // A send that throws at once goes through the same handler as the request's result, so the
    // error is still shown and the wizard still launches.
    svrSettingsDone(e);
  }
  try {
    // The viewer's config gets the analytics choice whether or not the server settings were
    // applied. A failure to write it is only logged.
    tqutil::setFileConfigValue(tqutil::pathInStoreRoot("ploxaviewer"), "EnableAnalytics",
                               analytics ? "1" : "0");
  } catch (const plat::Exception& e) {
    vlog.error("Could not write the viewer's analytics choice: %s", e.displayText().str());
  }
}

void SettingsPage::svrSettingsDone(const plat::Exception& error) {
  // A failure is logged and shown, yet launchAndExit runs in either case, so setup never stays on
  // this page after a send.
  if (!HelperError::isSuccess(error)) {
    vlog.error("Applying the server settings failed: %s", error.displayText().str());
    // The wizard's error box, over its window; an address in the error
    // shows redacted.
    showErrorBox(error.str());
  }
  controller()->launchAndExit();
}

}  // namespace tqSetup
