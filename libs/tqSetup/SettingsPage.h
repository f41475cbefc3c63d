// tqSetup::SettingsPage ("settings"): follows a successful sign-in. It
// chooses how the installed server authenticates connecting users (its own
// password, with a proposed pass phrase, or the computer's accounts) and
// whether the components send usage data and check for updates. "launch"
// sends the server settings through the privileged helper, writes the
// viewer's analytics choice, then launches the components and ends the
// wizard.
#pragma once

#include <map>
#include <memory>
#include <string>

#include "libs/adminhelper/AdminHelperClient.h"
#include "libs/tqSetup/ColouredButton.h"
#include "libs/tqSetup/Page.h"

namespace mui {
class InfoFrame;
class MuCheck;
class MuFrame;
class MuLayout;
class MuText;
}  // namespace mui
namespace muimisc {
class ClearTextPassword;
}

namespace tqSetup {

class SettingsPage : public Page, public AdminHelperClient::SvrSettingsCallback {
public:
  explicit SettingsPage(Wizard* controller);
  ~SettingsPage() override;

  // A change: the password is editable exactly while "ploxaAuth" is chosen.
  // "launch": checks the password (at least 6 bytes), sends the settings,
  // writes the viewer's analytics choice; only the first accepted press
  // acts.
  void notify(mui::MuElement* element, uint32_t code) override;
  // The description of system authentication, greyed unless chosen.
  void updateSysAuthText();
  // Shows an error in a message box first, then launches in every case.
  void svrSettingsDone(const plat::Exception& error) override;

  // The settings the "launch" press would send (without checking the
  // password's length).
  std::map<std::string, std::string> settings() const;

  muimisc::ClearTextPassword* password() const { return password_.get(); }
  mui::InfoFrame* info() const { return info_.get(); }
  mui::MuText* sysAuthText() const { return sysAuthText_; }

  // The smallest accepted password, in bytes.
  static const size_t MinPasswordLength = 6;

private:
  mui::MuFrame* frame_;
  mui::MuLayout* inner_;
  mui::MuText* text1_;
  mui::MuText* text2_;
  mui::MuCheck* ploxaAuth_;
  mui::MuLayout* pwdRow_;
  std::unique_ptr<muimisc::ClearTextPassword> password_;
  mui::MuCheck* sysAuth_;
  mui::MuLayout* sysAuthRow_;
  mui::MuText* sysAuthText_;
  mui::MuCheck* analytics_;
  mui::MuCheck* updates_;
  std::unique_ptr<ColouredButton> launch_;
  std::unique_ptr<mui::InfoFrame> info_;
  bool sent_ = false;
};

}  // namespace tqSetup
