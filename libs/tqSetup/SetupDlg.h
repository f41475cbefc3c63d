// tqSetup::SetupDlg: the wizard controller. It owns the wizard's one
// window (the dialog "SetupDlg" with the banner and the pager), the pages,
// the packages being installed, the client of the privileged helper, the
// HTTP and hosted-service clients and the exit timer, and decides which page
// follows which: pages report their outcome through the operations below
// and the controller makes and shows the next page.
//
// Pages and packages call the controller from inside their own callbacks
// (a step timer, a button, a package's report). A page replaced or a
// package dropped there is retired, not deleted: it stops acting at once
// and goes from a 0 ms timer of the loop, so nothing is deleted inside its
// own callback. The user sees the new page at once.
//
// main builds it, calls start and destroys it after the loop. Main thread
// only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "libs/adminhelper/AdminHelperClient.h"
#include "libs/tqSetup/ErrorBox.h"
#include "libs/tqSetup/Wizard.h"
#include "tqcore/base/plat/Exception.h"
#include "tqcore/base/plat/Timer.h"
#include "tqcore/uilibs/mui/MuDialog.h"
#include "tqcore/uilibs/mui/MuObserver.h"
#include "tqcore/uilibs/ui/Menu.h"

namespace hosted {
class HostedClient;
}
namespace hostedremoteaccess {
class CapsClient;
}
namespace http {
class HttpClient;
class NativeHttpClient;
}  // namespace http
namespace os {
class UrlSchemeHandlerGuard;
}
namespace mui {
class MuAboutDialog;
class MuElement;
class MuImage;
class MuPager;
}  // namespace mui

namespace tqSetup {

class Page;
class Pkg;
class InitialPage;
class ChoosePkgPage;
class DownloadPage;
class InstallPage;
class SignInChoosePage;
class SigningInPage;
class ApplyTokenPage;
class SettingsPage;
class SimpleLaunchPage;
class ErrorPage;

class SetupDlg : public Wizard,
                 public mui::MuObserver,
                 public mui::MuDialog::CloseCallback,
                 public ui::MenuActionCallback,
                 public AdminHelperClient::Callback,
                 public plat::Timer::Callback {
public:
  // Makes a package: the viewer when viewer is set, else the server.
  typedef std::function<Pkg*(bool viewer, AdminHelperClient* helper, http::HttpClient* http)>
      PkgMaker;

  // Builds the HTTP client on the trusted certificates ("cacerts.pem", or
  // the file of "_CertsPem" with test features on), the dialog with its
  // banner and pager, and the initial page. A PEM without certificates
  // throws "No certificates found in PEM file".
  SetupDlg();
  ~SetupDlg() override;

  // Removes the installer directory of an earlier run, shows the dialog and
  // gives the banner the keyboard focus.
  void start();

  // ---- Called by the pages (and by the "SetupComms" listener)
  // Removes the installer directory, shows the same initial page again.
  void showInitial() override;
  // install(true, true).
  void installAll() override;
  // Makes the chosen packages (viewer first) and a new download page. With
  // neither chosen nothing happens.
  void install(bool viewer, bool server) override;
  void showChoosePkg() override;
  // error empty (no message, no type name): a new install page, which
  // elevates first when a package needs the helper; else the error page.
  void downloadsDone(const plat::Exception& error) override;
  void downloadCancelled() override;
  // text null: the sign-in choice when it is offered, else the simple
  // launch page; otherwise the error page with text and detail.
  void installDone(const char* text, const std::string& output) override;
  // Registers the URL scheme on the first call, then a new signing-in page.
  void signInChosen(bool trial) override;
  // When the signing-in page is showing: brings the window to the front,
  // checks uri (checkSignInUri against the run's state token) and makes a
  // new apply-token page with its query. Otherwise throws "URI received
  // when not showing SigningInPage"; a rejected URI throws the check's
  // error, and no page is made.
  void uriReceived(const char* uri);
  // A new sign-in choice page, with the time-out text when timedOut.
  void signingInEnded(bool timedOut) override;
  void applyTokenDone(const plat::Exception& error) override;
  // Launches every package (viewer first) and ends the loop 500 ms later; a
  // launch failure stops there and shows the error page. While the exit
  // timer runs a second call only logs.
  void launchAndExit() override;
  // A new error page with text (null: none) and a command's output (empty:
  // none; ErrorPage::setError); drops every page but the initial, simple
  // launch and error pages, drops the packages and cancels the helper
  // client.
  void showError(const char* text, const std::string& output = std::string());
  // The caps client, made on first use from tqSetup::hostedConfig.
  hostedremoteaccess::CapsClient* getCapsClient() override;
  void sendSvrSettings(const std::map<std::string, std::string>& settings,
                       AdminHelperClient::SvrSettingsCallback* cb) override;
  // True when any package needs the privileged helper.
  bool needsHelper() const;

  // ---- Events
  // Code 3 (the dialog closed) starts the exit timer with 100 ms.
  void notify(mui::MuElement* element, uint32_t code) override;
  // False while an installation runs.
  bool canClose(mui::MuDialog* dialog) override;
  // The About item of the menu bar: shows the about box.
  void menuAction(ui::Menu::Item* item) override;
  void helperReady() override;
  void elevationFailed(const plat::Exception& error) override;
  // The exit timer ends the loop with 0; the retire timer deletes what was
  // retired.
  bool handleTimeout(plat::Timer* timer) override;

  // ---- For the pages
  mui::MuDialog* dialog() const override { return dialog_.get(); }
  // The pager that holds every page's layout.
  mui::MuPager* pager() const override { return pager_; }
  mui::MuImage* banner() const { return banner_; }
  mui::MuAboutDialog* aboutBox() const { return about_.get(); }
  http::HttpClient* httpClient() const;
  AdminHelperClient& helperClient() { return helperClient_; }
  const std::vector<std::unique_ptr<Pkg>>& packages() const override { return packages_; }

  // ---- For tests and automation
  InitialPage* initialPage() const { return initialPage_.get(); }
  ChoosePkgPage* choosePkgPage() const { return choosePkgPage_.get(); }
  DownloadPage* downloadPage() const { return downloadPage_.get(); }
  InstallPage* installPage() const { return installPage_.get(); }
  SignInChoosePage* signInChoosePage() const { return signInChoosePage_.get(); }
  SigningInPage* signingInPage() const { return signingInPage_.get(); }
  ApplyTokenPage* applyTokenPage() const { return applyTokenPage_.get(); }
  SettingsPage* settingsPage() const { return settingsPage_.get(); }
  SimpleLaunchPage* simpleLaunchPage() const { return simpleLaunchPage_.get(); }
  ErrorPage* errorPage() const { return errorPage_.get(); }
  // The page whose layout the pager shows, or null.
  Page* shownPage() const;
  // Replaces how packages are made (tests use fakes); null restores PkgVwr
  // and PkgSvr.
  void setPkgMaker(PkgMaker maker) { pkgMaker_ = std::move(maker); }
  // The dialog's size in pixels: design units scaled by "TextSizeFactor"
  // and then by "ppmm".
  static int scaledSize(int units);

private:
  // Shows page's layout in the pager.
  void showPage(Page* page);
  // Sizes the window to the shown page's needs (Page::neededSize), never
  // below its design size: wrapped labels of the longer languages and a
  // message under the controls stay inside it.
  void fitShownPage();
  // Makes the banner's picture again for the banner's width when that
  // changed: at its design size, or stretched in its plain middle band.
  void fitBanner();
  // Puts page into slot (retiring the page there) and shows it.
  template <typename P>
  P* putPage(std::unique_ptr<P>& slot, P* page);
  template <typename P>
  void dropPage(std::unique_ptr<P>& slot);
  void retire(std::unique_ptr<Page> page);
  void dropPackages();
  void removeInstallerDir();
  bool signInOffered() const;

  std::unique_ptr<http::NativeHttpClient> httpClient_;
  std::shared_ptr<hosted::HostedClient> hostedClient_;
  std::unique_ptr<hostedremoteaccess::CapsClient> capsClient_;
  std::unique_ptr<mui::MuDialog> dialog_;
  // The packages' error box, restored when the wizard goes.
  ErrorBoxPresenter previousErrorBox_;
  mui::MuImage* banner_ = nullptr;
  // The width the banner's picture was loaded at.
  int bannerWidth_ = 0;
  mui::MuPager* pager_ = nullptr;
  std::unique_ptr<InitialPage> initialPage_;
  std::unique_ptr<ChoosePkgPage> choosePkgPage_;
  std::unique_ptr<DownloadPage> downloadPage_;
  std::unique_ptr<InstallPage> installPage_;
  std::unique_ptr<SignInChoosePage> signInChoosePage_;
  std::unique_ptr<SigningInPage> signingInPage_;
  std::unique_ptr<ApplyTokenPage> applyTokenPage_;
  std::unique_ptr<SettingsPage> settingsPage_;
  std::unique_ptr<SimpleLaunchPage> simpleLaunchPage_;
  std::unique_ptr<ErrorPage> errorPage_;
  // The page showPage showed last (null once it is retired): it hears when
  // another takes its place.
  Page* current_ = nullptr;
  std::unique_ptr<os::UrlSchemeHandlerGuard> schemeGuard_;
  std::vector<std::unique_ptr<Pkg>> packages_;
  std::unique_ptr<mui::MuAboutDialog> about_;
  AdminHelperClient helperClient_;
  plat::Timer exitTimer_;
  // Retired pages and packages, deleted by retireTimer_ from the loop.
  std::vector<std::unique_ptr<Page>> retiredPages_;
  std::vector<std::unique_ptr<Pkg>> retiredPkgs_;
  plat::Timer retireTimer_;
  PkgMaker pkgMaker_;
  // The packages chosen for this run.
  bool chosenViewer_ = false;
  bool chosenServer_ = false;
  bool exiting_ = false;
  bool observing_ = false;
  bool fitting_ = false;
};

}  // namespace tqSetup
