// tqSetup::ApplyTokenPage ("applyToken"): made with the URI that ended
// signing in; redeems its tickets and applies the tokens package by
// package. Each next step runs from the page's 0 ms step timer; at the end
// SetupDlg::applyTokenDone gets the first error (empty on success).
#pragma once

#include <map>
#include <string>

#include "libs/tqSetup/Page.h"
#include "libs/tqSetup/Pkg.h"
#include "tqcore/base/plat/Exception.h"
#include "tqcore/base/plat/Timer.h"

namespace tqSetup {

class ApplyTokenPage : public Page, public Pkg::ApplyTokenCallback, public plat::Timer::Callback {
public:
  // Reads the query parameters of uri and starts with the first package. A
  // malformed URI or query throws io::EndpointInvalid.
  ApplyTokenPage(SetupDlg* controller, const char* uri);
  ~ApplyTokenPage() override;

  void applyNext();
  void applyTokenDone(Pkg* pkg, const plat::Exception& error) override;
  bool handleTimeout(plat::Timer* timer) override;
  void retire() override;

  const std::map<std::string, std::string>& params() const { return params_; }

private:
  int32_t pkgIdx_ = -1;
  plat::Timer stepTimer_;
  plat::Exception error_;
  std::map<std::string, std::string> params_;
};

}  // namespace tqSetup
