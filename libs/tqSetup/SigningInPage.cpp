/*
 * Shows the waiting page while sign-in happens in the browser. The constructor builds the texts
 * and the "goback" link, opens the portal address with this run's state token, and then starts the
 * time-out timer. Either the link (signingInEnded(false)) or the timer firing
 * (signingInEnded(true)) hands control back to the Wizard. Leaving, retiring or destroying the
 * page cancels the timer, so it cannot fire for a page that no longer shows.
 */
#include "libs/tqSetup/SigningInPage.h"

#include "libs/hosted/VendorConfig.h"
#include "libs/tqSetup/PageParts.h"
#include "libs/tqSetup/Wizard.h"
#include "libs/tqSetup/Pkg.h"
#include "libs/tqSetup/SignInUri.h"
#include "tqcore/base/loc/Localize.h"
#include "tqcore/base/os/Url.h"
#include "tqcore/base/plat/ConfigParameter.h"
#include "tqcore/base/plat/LogSrc.h"
#include "tqcore/uilibs/mui/MuButton.h"
#include "tqcore/uilibs/mui/MuLayout.h"
#include "tqcore/uilibs/mui/MuText.h"

namespace tqSetup {

namespace {

plat::LogSrc vlog("SigningInPage");

plat::IntParameter& timeoutParam() {
  // Default 600 seconds; the accepted range runs from 0 up to the largest int. Because of that
  // range, the constructor has to clamp the value before turning it into milliseconds.
  static plat::IntParameter param("_SignInTimeoutSecs", "", 600, true, nullptr, 0, 2147483647);
  return param;
}
plat::StringParameter& signInUriParam() {
  static plat::StringParameter param("_SignInUri", "", "", true, nullptr, "address");
  return param;
}
// Registered before main, so that the command line knows them.
plat::IntParameter& registeredTimeout = timeoutParam();
plat::StringParameter& registeredSignInUri = signInUriParam();

}  // namespace

SigningInPage::SigningInPage(Wizard* controller, bool trial)
    : Page(controller, "signingIn"), trial_(trial), timeoutTimer_(this) {
  addSpacer(layout(), 0, 80);
  text1_ = mui::MuText::create(
      layout(), "text1", centredText(LOC_TR("tqSetup_signingin_goto_browser"), 130, 700).c_str(),
      nullptr, 0);
  addSpacer(layout(), 0, 50);
  text2_ = mui::MuText::create(
      layout(), "text2",
      centredText(LOC_TR("tqSetup_signingin_browser_trouble"), 120, 400).c_str(), nullptr, 0);
  goBack_ = mui::MuButton::create(layout(), "goback", LOC_TR("tqSetup_signingin_go_back"),
                                  mui::MuButton::Hyperlink, 0);
  layout()->setChildSpec(goBack_, mui::MuLayout::AlignCentre, 1);

  openPortal();

  int secs = timeoutParam().getValue();
  // secs * 1000 would overflow int from 2147484 seconds upward, so those values become the largest
  // int. For example, the default 600 becomes 600000 ms.
  timeoutTimer_.start(secs >= 2147484 ? 2147483647 : secs * 1000);
}

void SigningInPage::openPortal() {
  // Makes the token on first use, so it exists before any returned URI is checked against it.
  const std::string& state = signingInState();
  plat::String override = signInUriParam().getValue();
  // A non-empty "_SignInUri" replaces the hosted portal.
  const char* portal =
      override.str() && override.str()[0] ? override.str() : hosted::portalUri.str();
  try {
    address_ = io::Address(signInAddress(portal, trial_, state.c_str()));
  } catch (const plat::Exception& e) {
    // The hosted configuration names no portal: nothing to open.
    vlog.error("Internal error: %s", e.displayText().str());
    // address_ stays empty and the page stays up, so the user can still go back.
    return;
  }
  vlog.debug("Opening URL %s", address_.c_str());
  // raw() hands the browser the full address; the log lines go through c_str().
  if (!os::openUrl(address_.raw().c_str())) vlog.error("Could not open URL %s", address_.c_str());
}

SigningInPage::~SigningInPage() { timeoutTimer_.cancel(); }

void SigningInPage::left() { timeoutTimer_.cancel(); }

void SigningInPage::retire() {
  timeoutTimer_.cancel();
  Page::retire();
}

void SigningInPage::notify(mui::MuElement* element, uint32_t code) {
  if (code == mui::NotifyAction && element == goBack_) controller()->signingInEnded(false);
}

bool SigningInPage::handleTimeout(plat::Timer*) {
  controller()->signingInEnded(true);
  return false;
}

}  // namespace tqSetup
