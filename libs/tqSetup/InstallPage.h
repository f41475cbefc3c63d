// tqSetup::InstallPage ("install"): installs each package in turn (a
// PkgRun, after the controller has elevated when a package needs the
// helper), collects the installers' output and offers "cancel"; at the end
// SetupDlg::installDone gets the error text (null on success) and what
// the error page's output box shows of the installers' output so far: the
// page keeps its last OutputTail::BoxBound bytes (OutputTail).
#pragma once

#include <memory>
#include <string>

#include "libs/tqSetup/ColouredButton.h"
#include "libs/tqSetup/OutputTail.h"
#include "libs/tqSetup/Page.h"
#include "libs/tqSetup/Pkg.h"
#include "libs/tqSetup/PkgRun.h"
#include "libs/tqSetup/ProgressFrame.h"

namespace tqSetup {

class InstallPage : public Page, public Pkg::InstallCallback {
public:
  explicit InstallPage(Wizard* controller);

  // The status line becomes "Elevating...".
  void showElevating();
  // Starts with the first package; a second start is the fatal assertion
  // "pkgIdx == -1".
  void start();
  // True once start has been called.
  bool started() const { return started_; }
  // True while a package is being installed.
  bool isBusy() const;
  void installDone(Pkg* pkg, const char* errorText) override;
  void installOutput(Pkg* pkg, size_t length, const char* bytes) override;
  // "cancel": ends the run with "Installation cancelled".
  void notify(mui::MuElement* element, uint32_t code) override;
  void retire() override;

  // The bar value after count bytes of output of one package.
  static int barValue(int64_t count);
  int progress() const;
  const std::string& statusText() const { return statusText_; }
  mui::MuText* text() const { return frame_.text; }
  muimisc::ProgressBar* progressBar() const { return frame_.progress; }

private:
  // Starts pkg's installation.
  void installPkg(Pkg* pkg);
  // The run ended: SetupDlg::installDone with the error text and the output.
  void finish();

  bool started_ = false;
  ProgressFrame frame_;
  ColouredButton cancel_;
  int64_t outputCount_ = 0;
  OutputTail output_;
  std::unique_ptr<std::string> errorText_;
  std::string statusText_;
  PkgRun run_;
};

}  // namespace tqSetup
