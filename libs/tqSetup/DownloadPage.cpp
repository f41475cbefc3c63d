/*
 * Downloads the installer of each package in the wizard's list, one at a time, through a PkgRun.
 * For each step the run calls download(), which shows the status line and starts the package's
 * download with this page as callback. Progress moves the bar. Each finished download stores its
 * error and tells the run whether it failed. When the run ends, the wizard's downloadsDone gets
 * the last stored error. Once the page is retired, callbacks are ignored.
 */
#include "libs/tqSetup/DownloadPage.h"

#include "libs/adminhelper/HelperProtocol.h"
#include "libs/tqSetup/Wizard.h"
#include "tqcore/base/loc/FormatArgs.h"
#include "tqcore/base/loc/Localize.h"
#include "tqcore/uilibs/mui/MuButton.h"
#include "tqcore/uilibs/mui/MuLayout.h"
#include "tqcore/uilibs/muimisc/ProgressBar.h"

namespace tqSetup {

DownloadPage::DownloadPage(Wizard* controller)
    : Page(controller, "download"),
      frame_(layout()),
      cancel_(ColouredButton::White, layout(), "cancel", LOC_TR("tqSetup_cancel")),
      error_(nullptr),
      run_(controller->packages(), [this](Pkg* pkg) { download(pkg); },
           [this] { this->controller()->downloadsDone(error_); }) {
  layout()->setChildSpec(cancel_.button(), mui::MuLayout::AlignCentre, 1);
  // Started last so that frame_ exists before download() writes its status line.
  run_.start();
}

void DownloadPage::retire() {
  // The run is stopped before the base class retires the page.
  run_.stop();
  Page::retire();
}

void DownloadPage::download(Pkg* pkg) {
  statusText_ = loc::formatArgs(LOC_TR_RAW("tqSetup_download_downloading_fmt"),
                                loc::FormatArgs().addText(pkg->name().c_str()))
                    .str();
  setStatusText(frame_.text, statusText_.c_str());
  pkg->startDownload(this);
}

int DownloadPage::barValue(int64_t received, int64_t total) {
  // An unknown or zero total, or nothing received yet, leaves the bar empty.
  if (total <= 0 || received <= 0) return 0;
  // In 64 bits: done x 65535 passes 32 bits from 32 KiB on. A count so
  // large that even that overflows is a full bar.
  if (received > (INT64_MAX - total / 2) / 65535) return 65535;
  // Rounds to nearest: 1 MiB of 4 MiB gives (1048576 * 65535 + 2097152) / 4194304 = 16384.
  int64_t value = (received * 65535 + total / 2) / total;
  // Clamps a count above the total to a full bar.
  return int(value < 0 ? 0 : value > 65535 ? 65535 : value);
}

int DownloadPage::progress() const { return frame_.progress->getValue(); }

void DownloadPage::downloadProgress(Pkg*, int64_t received, int64_t total) {
  // After retire the bar may no longer be shown.
  if (retired()) return;
  frame_.progress->setValue(uint16_t(barValue(received, total)));
}

void DownloadPage::downloadDone(Pkg*, const plat::Exception& error) {
  if (retired()) return;
  error_ = error;
  // The error is kept before stepDone, which may finish the run and hand error_ to the wizard.
  run_.stepDone(!HelperError::isSuccess(error));
}

void DownloadPage::notify(mui::MuElement* element, uint32_t code) {
  if (code == mui::NotifyAction && element == cancel_.button()) controller()->downloadCancelled();
}

}  // namespace tqSetup
