// tqSetup::ApplyTokenPage ("applyToken"): made with the URI that ended
// signing in; checks it (endpoint, state token, tickets), then redeems its
// tickets and applies the tokens package by package. Each next step runs
// from the page's 0 ms step timer; at the end SetupDlg::applyTokenDone gets
// the first error (empty on success).
#pragma once

#include <map>
#include <memory>
#include <string>

#include "libs/tqSetup/Page.h"
#include "libs/tqSetup/Pkg.h"
#include "tqcore/base/plat/Exception.h"
#include "tqcore/base/plat/Timer.h"

namespace mui {
class MuSpinner;
class MuText;
}  // namespace mui

namespace tqSetup {

class ApplyTokenPage : public Page, public Pkg::ApplyTokenCallback, public plat::Timer::Callback {
public:
  // Brings the window to the front, checks uri (checkSignInUri against the
  // run's state token) and starts with the first package. A rejected URI
  // throws, with nothing applied.
  ApplyTokenPage(SetupDlg* controller, const char* uri);
  ~ApplyTokenPage() override;

  void applyNext();
  void applyTokenDone(Pkg* pkg, const plat::Exception& error) override;
  bool handleTimeout(plat::Timer* timer) override;
  void retire() override;

  const std::map<std::string, std::string>& params() const { return params_; }

private:
  mui::MuText* text_;
  std::unique_ptr<mui::MuSpinner> spinner_;
  int32_t pkgIdx_ = -1;
  plat::Timer stepTimer_;
  plat::Exception error_;
  std::map<std::string, std::string> params_;
};

}  // namespace tqSetup
