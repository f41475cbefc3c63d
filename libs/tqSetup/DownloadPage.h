// tqSetup::DownloadPage ("download"): downloads the installer of each
// chosen package in turn (a PkgRun), shows the progress and offers
// "cancel"; at the end SetupDlg::downloadsDone gets the first error (empty
// when every download succeeded).
#pragma once

#include <string>

#include "libs/tqSetup/ColouredButton.h"
#include "libs/tqSetup/Page.h"
#include "libs/tqSetup/Pkg.h"
#include "libs/tqSetup/PkgRun.h"
#include "libs/tqSetup/ProgressFrame.h"
#include "tqcore/base/plat/Exception.h"

namespace tqSetup {

class DownloadPage : public Page, public Pkg::DownloadCallback {
public:
  // Builds the page and starts the first download.
  explicit DownloadPage(Wizard* controller);

  void downloadProgress(Pkg* pkg, int64_t received, int64_t total) override;
  void downloadDone(Pkg* pkg, const plat::Exception& error) override;
  // "cancel": SetupDlg::downloadCancelled.
  void notify(mui::MuElement* element, uint32_t code) override;
  void retire() override;

  // The bar value for received of total: 0..65535, 0 without a total.
  static int barValue(int64_t received, int64_t total);
  int progress() const;
  // The status line ("Downloading %S...").
  const std::string& statusText() const { return statusText_; }
  mui::MuText* text() const { return frame_.text; }
  muimisc::ProgressBar* progressBar() const { return frame_.progress; }

private:
  // Starts pkg's download.
  void download(Pkg* pkg);

  ProgressFrame frame_;
  ColouredButton cancel_;
  plat::Exception error_;
  PkgRun run_;
  std::string statusText_;
};

}  // namespace tqSetup
