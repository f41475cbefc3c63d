// tqSetup::DownloadPage ("download"): downloads the installer of each
// chosen package in turn, shows the progress and offers "cancel". Each
// next step runs from the page's 0 ms step timer, never inside a
// download's own callback; at the end SetupDlg::downloadsDone gets the
// first error (empty when every download succeeded).
#pragma once

#include <string>

#include "libs/tqSetup/ColouredButton.h"
#include "libs/tqSetup/Page.h"
#include "libs/tqSetup/Pkg.h"
#include "libs/tqSetup/ProgressFrame.h"
#include "tqcore/base/plat/Exception.h"
#include "tqcore/base/plat/Timer.h"

namespace tqSetup {

class DownloadPage : public Page, public Pkg::DownloadCallback, public plat::Timer::Callback {
public:
  // Builds the page and starts the first download.
  explicit DownloadPage(SetupDlg* controller);
  ~DownloadPage() override;

  // The next package's download, or SetupDlg::downloadsDone after the last
  // one or an error.
  void downloadNext();
  void downloadProgress(Pkg* pkg, int64_t received, int64_t total) override;
  void downloadDone(Pkg* pkg, const plat::Exception& error) override;
  bool handleTimeout(plat::Timer* timer) override;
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
  int32_t pkgIdx_ = -1;
  ProgressFrame frame_;
  ColouredButton cancel_;
  plat::Timer stepTimer_;
  plat::Exception error_;
  std::string statusText_;
};

}  // namespace tqSetup
