// tqSetup::ApplyTokenPage ("applyToken"): made with the query parameters
// of the URI that ended signing in, once the controller has checked it;
// redeems its tickets and applies the tokens package by package (a
// PkgRun). At the end SetupDlg::applyTokenDone gets the first error (empty
// on success).
#pragma once

#include <map>
#include <memory>
#include <string>

#include "libs/tqSetup/Page.h"
#include "libs/tqSetup/Pkg.h"
#include "libs/tqSetup/PkgRun.h"
#include "tqcore/base/plat/Exception.h"

namespace mui {
class MuSpinner;
class MuText;
}  // namespace mui

namespace tqSetup {

class ApplyTokenPage : public Page, public Pkg::ApplyTokenCallback {
public:
  // params: the checked URI's query (checkSignInUri). Starts with the
  // first package.
  ApplyTokenPage(Wizard* controller, const std::map<std::string, std::string>& params);
  ~ApplyTokenPage() override;

  void applyTokenDone(Pkg* pkg, const plat::Exception& error) override;
  void retire() override;

  const std::map<std::string, std::string>& params() const { return params_; }

private:
  mui::MuText* text_;
  std::unique_ptr<mui::MuSpinner> spinner_;
  plat::Exception error_;
  std::map<std::string, std::string> params_;
  PkgRun run_;
};

}  // namespace tqSetup
