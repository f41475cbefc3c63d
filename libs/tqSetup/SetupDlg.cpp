/*
 * Drives the setup wizard's window and its sequence of pages: initial, package choice, download,
 * install, then either a simple launch or signing in, applying the token and settings, and finally
 * launching and exiting. Each step puts a new page in its slot with putPage; replaced pages and
 * packages are retired, and retireTimer_ deletes them on the next tick so that callbacks still
 * running on them can finish. Any failure goes through showError, which drops the intermediate
 * pages, the packages and pending helper work. Layout notifications make the window grow to fit
 * the shown page and stretch the banner to the window's width.
 */
#include "libs/tqSetup/SetupDlg.h"

#include <algorithm>
#include <utility>

#include "libs/adminhelper/HelperProtocol.h"
#include "libs/hosted/HostedClient.h"
#include "libs/hosted/HostedRequest.h"
#include "libs/hostedremoteaccess/CapsClient.h"
#include "libs/tqSetup/ApplyTokenPage.h"
#include "libs/tqSetup/ChoosePkgPage.h"
#include "libs/tqSetup/DownloadPage.h"
#include "libs/tqSetup/ErrorPage.h"
#include "libs/tqSetup/InitialPage.h"
#include "libs/tqSetup/InstallPage.h"
#include "libs/tqSetup/Pkg.h"
#include "libs/tqSetup/SettingsPage.h"
#include "libs/tqSetup/SetupShared.h"
#include "libs/tqSetup/SignInUri.h"
#include "libs/tqSetup/TqSetupTranslations.h"
#include "libs/tqSetup/SignInChoosePage.h"
#include "libs/tqSetup/SigningInPage.h"
#include "libs/tqSetup/SimpleLaunchPage.h"
#include "libs/tqSetup/WorkDirs.h"
#include "tqcore/base/http/native/NativeHttpClient.h"
#include "tqcore/base/loc/Localize.h"
#include "tqcore/base/os/AppLoop.h"
#include "tqcore/base/os/Url.h"
#include "tqcore/base/plat/ConfigParameter.h"
#include "tqcore/base/plat/Dir.h"
#include "tqcore/base/plat/DisplayParams.h"
#include "tqcore/base/plat/File.h"
#include "tqcore/base/plat/FilePtr.h"
#include "tqcore/base/plat/LogSrc.h"
#include "tqcore/base/plat/Resource.h"
#include "tqcore/base/rfb/FullFramePixelBuffer.h"
#include "tqcore/base/rfb/PixelOps.h"
#include "tqcore/base/tqutil/NamedImage.h"
#include "tqcore/base/tqutil/ScaledPixelBuffer.h"
#include "tqcore/base/tqutil/TestFeatures.h"
#include "tqcore/libs/ssl/http/SslFactories.h"
#include "tqcore/uilibs/mui/MuAboutDialog.h"
#include "tqcore/uilibs/mui/MuImage.h"
#include "tqcore/uilibs/mui/MuLayout.h"
#include "tqcore/uilibs/mui/MuMessageBox.h"
#include "tqcore/uilibs/mui/MuPager.h"
#include "tqcore/uilibs/ui/MenuBar.h"

namespace tqSetup {

namespace {

plat::LogSrc vlog("SetupDlg");

plat::StringParameter& certsPemParam() {
  static plat::StringParameter param("_CertsPem", "", "", true);
  return param;
}
plat::BoolParameter& forceSignInParam() {
  static plat::BoolParameter param("_ForceSignInAvailable", "", false, true);
  return param;
}
// Registered before main, so that the command line knows them.
plat::StringParameter& registeredCertsPem = certsPemParam();
plat::BoolParameter& registeredForceSignIn = forceSignInParam();
// Called for its side effect before main; the stored value is unused.
[[maybe_unused]] const intptr_t registered = registerTranslations(intptr_t(0));

// How the hosted request dump ("_HostedRequestDump") writes the bodies of
// the wizard's hosted requests: the caps requests' JSON and the bootstrap's
// BED, secret members redacted. It outlives every hosted client.
hosted::HostedFormatCallback* dumpFormat() {
  static hosted::JsonFormatCallback format;
  return &format;
}

const int MaxPemSize = 16 * 1024 * 1024;
const int DialogWidth = 1020;
const int DialogHeight = 720;
const int BannerHeight = 120;
const char* const BannerImage = "ploxaconnectbanner";
// The banner's plain band between the name and the dots, in percent of its
// width: what stretches when the window is wider than designed.
const int BannerStretchFrom = 56;
const int BannerStretchTo = 62;

// The trusted certificates: the file of "_CertsPem" with test features on,
// else the resource "cacerts.pem".
std::string trustedPem() {
  // An empty path, or test features off, falls through to the bundled resource. A missing resource
  // gives an empty string, so no certificate is added.
  plat::String path = certsPemParam().getValue();
  if (path.str() && path.str()[0] && tqutil::testFeaturesEnabled()) {
    vlog.info("Trusting the certificates of %s", path.str());
    plat::FilePtr file(path.str(), plat::FilePtr::ModeRead);
    // The file is read with MaxPemSize as the limit.
    plat::MBuf<unsigned char> bytes = plat::fileReadAll(file, MaxPemSize);
    return std::string(reinterpret_cast<const char*>(bytes.data()), size_t(bytes.length()));
  }
  plat::ResourceData data = plat::getResource("cacerts.pem");
  return data.data ? std::string(reinterpret_cast<const char*>(data.data), data.size)
                   : std::string();
}

http::NativeHttpClient* makeHttpClient() {
  // The factory stays owned here until trustedPem has returned, so a failed file read frees it;
  // after that, the HTTP client takes it over.
  std::unique_ptr<ssl::CustomSslFactory> factory(new ssl::CustomSslFactory());
  std::string pem = trustedPem();
  factory->addTrustedPem(pem.c_str(), int(pem.size()), true);
  return new http::NativeHttpClient(factory.release());
}

}  // namespace

int SetupDlg::scaledSize(int units) {
  // Scales design units by the text-size percentage and the pixels-per-millimetre value, divides
  // by 8, and rounds half away from zero. With 1020 units, a factor of 100 and ppmm 4: 1020, then
  // 4080, then (4080+4)/8 = 510.
  int64_t v = int64_t(units) * plat::textSizeFactor.getValue() / 100;
  int64_t product = int64_t(plat::ppmm.getValue()) * v;
  return int(product < 0 ? (product - 4) / 8 : (product + 4) / 8);
}

SetupDlg::SetupDlg()
    : httpClient_(makeHttpClient()), helperClient_(this), exitTimer_(this), retireTimer_(this) {
  mui::Size size{scaledSize(DialogWidth), scaledSize(DialogHeight)};
  dialog_.reset(mui::MuDialog::create("SetupDlg", LOC_TR("tqSetup_setupdlg_title"), size,
                                      mui::MuDialog::FixedSize | mui::MuDialog::NoHide, nullptr,
                                      nullptr));
  mui::Size bannerSize{scaledSize(DialogWidth), scaledSize(BannerHeight)};
  banner_ = mui::MuImage::create(dialog_.get(), "banner", BannerImage, &bannerSize);
  bannerWidth_ = bannerSize.width;
  pager_ = mui::MuPager::create(dialog_.get(), nullptr, 1);
  about_.reset(new mui::MuAboutDialog(dialog_.get(), nullptr, "ploxaconnectsetup"));
  dialog_->setObserver(this, true);
  observing_ = true;
  dialog_->setCloseCallback(this);
  plat::Markup::Style style;
  style.size = 120;
  style.weight = 400;
  style.colour = plat::String("contentText");
  style.background = plat::String("contentBg");
  dialog_->setStyle(style);
  dialog_->setPanelPlacement(banner_, mui::MuDialog::PlaceTop);
  // Goes through putPage, so the initial page is also the first one shown and current.
  putPage(initialPage_, new InitialPage(this));
  dialog_->relayout();
  if (ui::MenuBar* bar = dialog_->getMenuBar(this)) bar->aboutItem(0, this);
  // The wizard's error boxes stand over its window; the presenter goes
  // before the dialog does.
  previousErrorBox_ = setErrorBoxPresenter([this](const char* text) {
    mui::MuMessageBox box(nullptr, text, mui::MuMessageBox::IconError, nullptr, nullptr, true,
                          dialog_->getNativeWindow());
    box.run(true);
  });
}

SetupDlg::~SetupDlg() {
  setErrorBoxPresenter(std::move(previousErrorBox_));
  exitTimer_.cancel();
  retireTimer_.cancel();
  // The helper client is a member and goes last: the packages tell it to
  // forget their requests when they go.
  if (observing_) dialog_->setObserver(this, false);
  observing_ = false;
  dialog_->setCloseCallback(nullptr);
  about_.reset();
  packages_.clear();
  retiredPkgs_.clear();
  schemeGuard_.reset();
  retiredPages_.clear();
  initialPage_.reset();
  choosePkgPage_.reset();
  downloadPage_.reset();
  installPage_.reset();
  signInChoosePage_.reset();
  signingInPage_.reset();
  applyTokenPage_.reset();
  settingsPage_.reset();
  simpleLaunchPage_.reset();
  errorPage_.reset();
  dialog_.reset();
  capsClient_.reset();
  hostedClient_.reset();
  httpClient_.reset();
}

http::HttpClient* SetupDlg::httpClient() const { return httpClient_.get(); }

void SetupDlg::removeInstallerDir() {
  plat::String dir = installerDir();
  if (plat::isDir(dir.str())) {
    vlog.info("Removing %s", dir.str());
    if (!plat::tryRmDir(dir.str(), true)) vlog.error("Could not remove %s", dir.str());
  }
}

void SetupDlg::start() {
  removeInstallerDir();
  dialog_->setVisible(true);
  banner_->setFocus();
}

// ---- Pages

Page* SetupDlg::shownPage() const {
  // The first visible page in this fixed order wins; null when none is visible.
  Page* pages[] = {initialPage_.get(),      choosePkgPage_.get(),    downloadPage_.get(),
                   installPage_.get(),      signInChoosePage_.get(), signingInPage_.get(),
                   applyTokenPage_.get(),   settingsPage_.get(),     simpleLaunchPage_.get(),
                   errorPage_.get()};
  for (Page* page : pages)
    if (page && page->layout()->isVisible()) return page;
  return nullptr;
}

void SetupDlg::showPage(Page* page) {
  int count = pager_->getChildCount();
  int index = 0;
  while (index < count && pager_->getChild(index) != page->layout()) index++;
  pager_->setPage(index);
  Page* previous = current_;
  current_ = page;
  fitShownPage();
  // left() is called only when the shown page really changes. A page replaced through putPage is
  // retired instead, because retire has already cleared current_.
  if (previous && previous != page) previous->left();
}

void SetupDlg::fitShownPage() {
  // fitting_ stops re-entry: relayout below raises NotifyDialogLayout, which calls this again. A
  // retired page or one not yet laid out (zero size) is left alone.
  if (fitting_ || !current_ || current_->retired()) return;
  mui::Size room = current_->layout()->getSize();
  if (room.width <= 0 || room.height <= 0) return;
  mui::Size needed = current_->neededSize(room);
  mui::Size size = dialog_->getSize();
  int panel = dialog_->getPanelHeight();
  // Grows by what the page needs beyond its room, never below the design size. For example, with a
  // design height of 600, a panel of 590, a window 700 high and a page needing 60 more, the panel
  // becomes max(600, 650) = 650 and the window 760.
  int width = std::max(scaledSize(DialogWidth), size.width + needed.width - room.width);
  int fitted = std::max(scaledSize(DialogHeight), panel + needed.height - room.height);
  // Already the right size: no resize, so no further layout notification.
  if (width == size.width && fitted == panel) return;
  vlog.info("Window of %dx%d for the page %s", width, size.height + fitted - panel,
            current_->layout()->getId());
  fitting_ = true;
  dialog_->setPanelHeight(fitted);
  // Grown or shrunk alike on every side: a centred window stays centred.
  dialog_->resizeAboutCentre(mui::Size{width, size.height + fitted - panel});
  dialog_->relayout();
  fitting_ = false;
}

void SetupDlg::fitBanner() {
  int width = banner_->getSize().width;
  // Runs only when the banner's width has changed, since each layout notification calls this.
  if (width <= 0 || width == bannerWidth_) return;
  bannerWidth_ = width;
  mui::Size design{scaledSize(DialogWidth), scaledSize(BannerHeight)};
  if (width <= design.width) {
    banner_->setImage(BannerImage, &design);
    return;
  }
  // Wider than designed: the picture keeps its size and the plain band
  // between the name and the dots stretches, so that the banner spans the
  // window with the name at the left and the dots reaching the right edge.
  // In pixels at the named images' backing scale.
  int scale = std::max(1, tqutil::backingScaleFactor());
  plat::LinkedPtr<tqutil::NamedImagePixelBuffer> picture = tqutil::getNamedImage(
      BannerImage, rfb::Point(design.width * scale, design.height * scale), true);
  const rfb::Rect& rect = picture->getRect();
  // A missing picture is logged where it is loaded.
  if (rect.isEmpty()) return;
  int w = rect.width();
  std::unique_ptr<rfb::ManagedPixelBuffer> spanning(new rfb::ManagedPixelBuffer(
      picture->getPf(), rfb::Rect(0, 0, width * scale, rect.height())));
  // With a 1000-pixel picture, the left 560 and the right 1000-620 = 380 pixels keep their size,
  // and the 60 pixels between them stretch to fill the rest.
  tqutil::NinePatchInsets insets{w * BannerStretchFrom / 100, 0, w - w * BannerStretchTo / 100, 0};
  tqutil::drawNinePatch(insets, *picture, spanning.get(), spanning->getRect(), rfb::pixelCopy);
  // The banner takes ownership of the new buffer.
  banner_->setImageBuffer(spanning.release(), true);
}

template <typename P>
P* SetupDlg::putPage(std::unique_ptr<P>& slot, P* page) {
  // The old page is retired only after the slot holds the new one, so the slot never stays empty
  // in between.
  std::unique_ptr<P> old = std::move(slot);
  slot.reset(page);
  if (old) retire(std::move(old));
  showPage(page);
  return page;
}

template <typename P>
void SetupDlg::dropPage(std::unique_ptr<P>& slot) {
  if (slot) retire(std::move(slot));
}

void SetupDlg::retire(std::unique_ptr<Page> page) {
  // Clearing current_ keeps showPage from calling left() on a page that is going away.
  if (page.get() == current_) current_ = nullptr;
  page->retire();
  retiredPages_.push_back(std::move(page));
  // Deletion waits for the timer, because the page may be the caller further up the stack.
  retireTimer_.start(0);
}

void SetupDlg::dropPackages() {
  for (auto& pkg : packages_) retiredPkgs_.push_back(std::move(pkg));
  packages_.clear();
  if (!retiredPkgs_.empty()) retireTimer_.start(0);
}

// ---- Operations

void SetupDlg::showInitial() {
  removeInstallerDir();
  showPage(initialPage_.get());
}

void SetupDlg::installAll() { install(true, true); }

void SetupDlg::install(bool viewer, bool server) {
  if (!viewer && !server) {
    vlog.error("No package chosen");
    return;
  }
  // A run starts with only its own packages.
  dropPackages();
  chosenViewer_ = viewer;
  chosenServer_ = server;
  for (bool isViewer : {true, false}) {
    if (!(isViewer ? viewer : server)) continue;
    Pkg* pkg = nullptr;
    // pkgMaker_, when set, makes every package in place of PkgVwr and PkgSvr. The viewer always
    // comes before the server.
    if (pkgMaker_)
      pkg = pkgMaker_(isViewer, &helperClient_, httpClient_.get());
    else if (isViewer)
      pkg = new PkgVwr(&helperClient_, httpClient_.get());
    else
      pkg = new PkgSvr(&helperClient_, httpClient_.get());
    packages_.emplace_back(pkg);
  }
  putPage(downloadPage_, new DownloadPage(this));
}

void SetupDlg::showChoosePkg() { putPage(choosePkgPage_, new ChoosePkgPage(this)); }

void SetupDlg::downloadsDone(const plat::Exception& error) {
  if (!HelperError::isSuccess(error)) {
    showError(error.str());
    return;
  }
  InstallPage* page = putPage(installPage_, new InstallPage(this));
  // With the helper needed, the install page waits; helperReady starts it once the helper
  // connects.
  if (needsHelper()) {
    page->showElevating();
    helperClient_.launchHelper();
  } else {
    page->start();
  }
}

void SetupDlg::downloadCancelled() { showError(LOC_TR("tqSetup_download_cancelled")); }

bool SetupDlg::signInOffered() const {
  // The parameter forces the offer. Otherwise both packages must be chosen and present, with no
  // cloud credentials known to the server's helper or to the viewer.
  if (forceSignInParam().getValue()) return true;
  if (!chosenViewer_ || !chosenServer_ || packages_.size() != 2) return false;
  if (helperClient_.haveCloudCredsSvr()) return false;
  return !cloudCredentialsExist("ploxaviewer");
}

void SetupDlg::installDone(const char* text, const std::string& output) {
  if (text) {
    showError(text, output);
    return;
  }
  if (signInOffered())
    putPage(signInChoosePage_, new SignInChoosePage(this, false));
  else
    putPage(simpleLaunchPage_, new SimpleLaunchPage(this));
}

void SetupDlg::signInChosen(bool trial) {
  vlog.info("Sign in chosen, trial %d", int(trial));
  // The guard is made once and kept for the rest of the run. A failed registration is retried on
  // the next choice.
  if (!schemeGuard_) {
    try {
      schemeGuard_.reset(new os::UrlSchemeHandlerGuard(UrlScheme, true));
    } catch (const plat::Exception& e) {
      // Signing in cannot come back to this program then; the page still
      // offers going back, and the next choice tries again.
      vlog.error("Error registering the URL scheme: %s", e.displayText().str());
    }
  }
  putPage(signingInPage_, new SigningInPage(this, trial));
}

void SetupDlg::uriReceived(const char* uri) {
  if (!signingInPage_ || !signingInPage_->layout()->isVisible())
    throw plat::Exception("URI received when not showing SigningInPage");
  // The browser has the focus now: the wizard comes back to the front.
  dialog_->setVisible(true);
  std::map<std::string, std::string> params =
      checkSignInUri(uri, haveSigningInState() ? signingInState().c_str() : nullptr);
  ApplyTokenPage* page;
  try {
    page = new ApplyTokenPage(this, params);
  } catch (...) {
    // The rejected page's layout stays in the pager: the signing-in page
    // is the one shown still.
    showPage(signingInPage_.get());
    // The exception reaches the caller (SetupComms logs it), and the wizard stays on the
    // signing-in page.
    throw;
  }
  putPage(applyTokenPage_, page);
}

void SetupDlg::signingInEnded(bool timedOut) {
  vlog.info("Signing in/up %s", timedOut ? "timed out" : "abandoned");
  putPage(signInChoosePage_, new SignInChoosePage(this, timedOut));
}

void SetupDlg::applyTokenDone(const plat::Exception& error) {
  if (!HelperError::isSuccess(error)) {
    showError(error.str());
    return;
  }
  putPage(settingsPage_, new SettingsPage(this));
}

void SetupDlg::launchAndExit() {
  // exiting_ makes a second press or callback a no-op once the launch has succeeded.
  if (exiting_) {
    vlog.info("Already launched, exiting");
    return;
  }
  vlog.info("Launching");
  try {
    // Launches the packages in their order; the first failure stops the rest and shows the error
    // page instead of exiting.
    for (auto& pkg : packages_) pkg->launch();
  } catch (const plat::Exception& e) {
    vlog.error("Error launching: %s", e.displayText().str());
    showError(e.str());
    return;
  }
  vlog.info("Exiting");
  exiting_ = true;
  // The exit timer later quits the application loop.
  exitTimer_.start(500);
}

void SetupDlg::showError(const char* text, const std::string& output) {
  // The error page is shown before the other pages are dropped, so there is always a shown page.
  // The initial and simple-launch pages are kept.
  ErrorPage* page = putPage(errorPage_, new ErrorPage(this));
  if (text) page->setError(text, output);
  dropPage(choosePkgPage_);
  dropPage(downloadPage_);
  dropPage(installPage_);
  dropPage(signInChoosePage_);
  dropPage(signingInPage_);
  dropPage(applyTokenPage_);
  dropPage(settingsPage_);
  dropPackages();
  // Pending helper work is cancelled after the packages are dropped.
  helperClient_.cancel();
}

hostedremoteaccess::CapsClient* SetupDlg::getCapsClient() {
  // Made once, on first use. The hosted client comes first because the caps client is given it.
  if (!capsClient_) {
    if (!hostedConfig) throw plat::Exception("No hosted service configuration");
    hostedClient_.reset(new hosted::HostedClient(hostedConfig, dumpFormat()));
    capsClient_.reset(new hostedremoteaccess::CapsClient(hostedConfig, hostedClient_.get()));
  }
  return capsClient_.get();
}

void SetupDlg::sendSvrSettings(const std::map<std::string, std::string>& settings,
                               AdminHelperClient::SvrSettingsCallback* cb) {
  // Without the helper no answer would ever come.
  if (!helperClient_.connected()) throw plat::Exception("The privileged helper is not running");
  helperClient_.svrSettings(settings, cb);
}

bool SetupDlg::needsHelper() const {
  for (const auto& pkg : packages_)
    if (pkg->needsHelper()) return true;
  return false;
}

// ---- Events

void SetupDlg::notify(mui::MuElement*, uint32_t code) {
  if (code == mui::NotifyDialogLayout) {
    fitShownPage();
    fitBanner();
  }
  // A closed dialog exits after 100 ms through the same timer path as launchAndExit.
  if (code != mui::NotifyDialogClosed) return;
  vlog.info("Dialog closed");
  exitTimer_.start(100);
}

void SetupDlg::menuAction(ui::Menu::Item*) { about_->getDialog()->setVisible(true); }

// Closing is refused only while an install page exists and is busy.
bool SetupDlg::canClose(mui::MuDialog*) { return !installPage_ || !installPage_->isBusy(); }

void SetupDlg::helperReady() {
  // Only an install page still waiting for the helper starts.
  if (installPage_ && !installPage_->started()) installPage_->start();
}

void SetupDlg::elevationFailed(const plat::Exception& error) {
  if (!HelperError::isSuccess(error)) vlog.error("Elevation failed: %s", error.displayText().str());
  showError(LOC_TR("tqSetup_install_elevation_failed"));
}

bool SetupDlg::handleTimeout(plat::Timer* timer) {
  if (timer == &retireTimer_) {
    // Packages first: they may still name a retired page as their callback.
    std::vector<std::unique_ptr<Pkg>> pkgs = std::move(retiredPkgs_);
    std::vector<std::unique_ptr<Page>> pages = std::move(retiredPages_);
    retiredPkgs_.clear();
    retiredPages_.clear();
    pkgs.clear();
    pages.clear();
    return false;
  }
  // Any other timer is the exit timer: it quits the application loop with status 0.
  os::AppLoop::quit(0);
  return false;
}

}  // namespace tqSetup
