#include "libs/tqSetup/ApplyTokenPage.h"

#include "libs/tqSetup/SetupDlg.h"
#include "tqcore/base/io/EndpointUri.h"

namespace tqSetup {

ApplyTokenPage::ApplyTokenPage(SetupDlg* controller, const char* uri)
    : Page(controller, "applyToken"), stepTimer_(this), error_(nullptr) {
  io::EndpointUri parsed;
  parsed.parse(uri);
  for (const auto& item : io::parseUriQuery(parsed.query.str(), false))
    params_[item.first] = item.second.str() ? item.second.str() : "";
  applyNext();
}

ApplyTokenPage::~ApplyTokenPage() { stepTimer_.cancel(); }

void ApplyTokenPage::retire() {
  stepTimer_.cancel();
  Page::retire();
}

void ApplyTokenPage::applyNext() {
  pkgIdx_++;
  const auto& pkgs = controller()->packages();
  if (!error_.str()[0] && !error_.typeName()[0] && pkgIdx_ >= 0 && size_t(pkgIdx_) < pkgs.size()) {
    pkgs[size_t(pkgIdx_)]->getToken(this, controller()->getCapsClient(), params_);
    return;
  }
  controller()->applyTokenDone(error_);
}

void ApplyTokenPage::applyTokenDone(Pkg*, const plat::Exception& error) {
  if (retired()) return;
  error_ = error;
  stepTimer_.start(0);
}

bool ApplyTokenPage::handleTimeout(plat::Timer*) {
  applyNext();
  return false;
}

}  // namespace tqSetup
