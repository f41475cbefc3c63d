#include "libs/tqSetup/InstallPage.h"

#include "libs/tqSetup/SetupDlg.h"
#include "tqcore/base/loc/FormatArgs.h"
#include "tqcore/base/loc/Localize.h"
#include "tqcore/base/plat/AssertionFail.h"
#include "tqcore/libs/muimisc/ProgressBar.h"
#include "tqcore/uilibs/mui/MuButton.h"
#include "tqcore/uilibs/mui/MuDialog.h"
#include "tqcore/uilibs/mui/MuLayout.h"

namespace tqSetup {

InstallPage::InstallPage(SetupDlg* controller)
    : Page(controller, "install"),
      frame_(layout()),
      cancel_(ColouredButton::White, layout(), "cancel", LOC_TR("tqSetup_cancel")),
      stepTimer_(this) {
  layout()->setChildSpec(cancel_.button(), mui::MuLayout::AlignCentre, 1);
}

InstallPage::~InstallPage() { stepTimer_.cancel(); }

void InstallPage::retire() {
  stepTimer_.cancel();
  Page::retire();
}

void InstallPage::showElevating() {
  statusText_ = LOC_TR("tqSetup_install_elevating");
  setStatusText(frame_.text, statusText_.c_str());
  layout()->relayout();
}

void InstallPage::start() {
  if (pkgIdx_ != -1) plat::assertionFailed(PLAT_ASSERTION("pkgIdx == -1"));
  started_ = true;
  installNext();
}

bool InstallPage::isBusy() const {
  return pkgIdx_ >= 0 && size_t(pkgIdx_) < controller()->packages().size();
}

void InstallPage::installNext() {
  pkgIdx_++;
  const auto& pkgs = controller()->packages();
  if (pkgIdx_ >= 0 && !errorText_ && size_t(pkgIdx_) < pkgs.size()) {
    Pkg* pkg = pkgs[size_t(pkgIdx_)].get();
    outputCount_ = 0;
    frame_.progress->setValue(6553);
    statusText_ = loc::formatArgs(LOC_TR_RAW("tqSetup_install_installing_fmt"),
                                  loc::FormatArgs().addText(pkg->name().c_str()))
                      .str();
    setStatusText(frame_.text, statusText_.c_str());
    pkg->install(this);
    return;
  }
  finish();
}

void InstallPage::finish() {
  frame_.progress->setVisible(false);
  layout()->relayout();
  pkgIdx_ = -1;
  // The controller may retire this page: nothing of it is touched after.
  std::string error = errorText_ ? *errorText_ : std::string();
  bool failed = bool(errorText_);
  std::string output = output_;
  controller()->installDone(failed ? error.c_str() : nullptr, output.c_str());
}

int InstallPage::barValue(int64_t count) {
  // No size is known in advance: the bar moves quickly over the first
  // lines, then ever more slowly towards full, which it never reaches.
  if (count < 0) count = 0;
  if (count <= 49) return int(6553 + count * 58981 / 100);
  return int(65534 - 1474500 / count);
}

int InstallPage::progress() const { return frame_.progress->getValue(); }

void InstallPage::installOutput(Pkg*, size_t length, const char* bytes) {
  if (retired()) return;
  outputCount_ += int64_t(length);
  frame_.progress->setValue(uint16_t(barValue(outputCount_)));
  output_.append(bytes, length);
}

void InstallPage::installDone(Pkg*, const char* errorText) {
  if (retired()) return;
  if (errorText) errorText_.reset(new std::string(errorText));
  stepTimer_.start(0);
}

bool InstallPage::handleTimeout(plat::Timer*) {
  installNext();
  return false;
}

void InstallPage::notify(mui::MuElement* element, uint32_t code) {
  if (code != mui::NotifyAction || element != cancel_.button()) return;
  errorText_.reset(new std::string(LOC_TR("tqSetup_install_cancelled")));
  stepTimer_.cancel();
  finish();
}

}  // namespace tqSetup
