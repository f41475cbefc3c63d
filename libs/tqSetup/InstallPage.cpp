/*
 * Runs the install page: PkgRun calls installPkg for each package in turn and finish once the run
 * ends, and each package reports back through installOutput and installDone, which move the bar,
 * fill the output tail and advance the run. The cancel button records a cancellation text and ends
 * the run through run_.finish, so finish reports it like a failure. Once the page is retired,
 * reports from packages are dropped, so nothing reaches the controller after that.
 */
#include "libs/tqSetup/InstallPage.h"

#include "libs/tqSetup/Wizard.h"
#include "tqcore/base/loc/FormatArgs.h"
#include "tqcore/base/loc/Localize.h"
#include "tqcore/uilibs/mui/MuButton.h"
#include "tqcore/uilibs/mui/MuDialog.h"
#include "tqcore/uilibs/mui/MuLayout.h"
#include "tqcore/uilibs/muimisc/ProgressBar.h"

namespace tqSetup {

// Members are built in declaration order and run_ is declared last, so frame_, output_ and
// errorText_ already exist before run_ holds the callbacks that use them.
InstallPage::InstallPage(Wizard* controller)
    : Page(controller, "install"),
      frame_(layout()),
      cancel_(ColouredButton::White, layout(), "cancel", LOC_TR("tqSetup_cancel")),
      run_(controller->packages(), [this](Pkg* pkg) { installPkg(pkg); }, [this] { finish(); }) {
  layout()->setChildSpec(cancel_.button(), mui::MuLayout::AlignCentre, 1);
}

// The run stops first, so no further package is started and finish cannot reach the controller
// once the page has stopped observing.
void InstallPage::retire() {
  run_.stop();
  Page::retire();
}

void InstallPage::showElevating() {
  statusText_ = LOC_TR("tqSetup_install_elevating");
  setStatusText(frame_.text, statusText_.c_str());
  layout()->relayout();
}

void InstallPage::start() {
  started_ = true;
  run_.start();
}

bool InstallPage::isBusy() const { return run_.busy(); }

void InstallPage::installPkg(Pkg* pkg) {
  // Counted per package, so each package's bar restarts at barValue(0), which is 6553.
  outputCount_ = 0;
  frame_.progress->setValue(6553);
  statusText_ = loc::formatArgs(LOC_TR_RAW("tqSetup_install_installing_fmt"),
                                loc::FormatArgs().addText(pkg->name().c_str()))
                    .str();
  setStatusText(frame_.text, statusText_.c_str());
  pkg->install(this);
}

void InstallPage::finish() {
  frame_.progress->setVisible(false);
  layout()->relayout();
  // The controller may retire this page: nothing of it is touched after.
  std::string error = errorText_ ? *errorText_ : std::string();
  bool failed = bool(errorText_);
  std::string output = output_.text();
  // Held no longer: the error page makes its redacted copy next.
  output_.clear();
  controller()->installDone(failed ? error.c_str() : nullptr, output);
}

int InstallPage::barValue(int64_t count) {
  // No size is known in advance: the bar moves quickly over the first
  // lines, then ever more slowly towards full, which it never reaches.
  if (count < 0) count = 0;
  // Traced: a count of 0 gives 6553, and 49 gives 6553 + 2890069 / 100 = 35453. A count of 50
  // gives 65534 - 29490 = 36044, and 1000 gives 64060, so the value keeps rising towards 65534.
  if (count <= 49) return int(6553 + count * 58981 / 100);
  return int(65534 - 1474500 / count);
}

int InstallPage::progress() const { return frame_.progress->getValue(); }

void InstallPage::installOutput(Pkg*, size_t length, const char* bytes) {
  if (retired()) return;
  outputCount_ += int64_t(length);
  frame_.progress->setValue(uint16_t(barValue(outputCount_)));
  output_.add(bytes, length);
}

void InstallPage::installDone(Pkg*, const char* errorText) {
  if (retired()) return;
  // The last error text is kept for finish, and stepDone is told whether this step failed.
  if (errorText) errorText_.reset(new std::string(errorText));
  run_.stepDone(errorText != nullptr);
}

void InstallPage::notify(mui::MuElement* element, uint32_t code) {
  if (code != mui::NotifyAction || element != cancel_.button()) return;
  errorText_.reset(new std::string(LOC_TR("tqSetup_install_cancelled")));
  run_.finish();
}

}  // namespace tqSetup
