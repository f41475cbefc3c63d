// The process entry of ploxaconnectsetup. One executable, three modes,
// chosen by the first argument: "-helper" runs the privileged helper,
// "-uri" hands a URI over to the running wizard (a failure is shown in an
// error box and ends with 1), anything else is the wizard. A second wizard
// start only raises the running one (through "SetupComms") and ends with 0.
// A plat::Exception that reaches here is logged on "SetupApp" ("[type]
// message"), shown, and the exit code is 1 (0 when a signal closes the box).
#include <signal.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "libs/adminhelper/AdminHelper.h"
#include "libs/tqSetup/ErrorBox.h"
#include "libs/tqSetup/SetupApp.h"
#include "libs/tqSetup/SetupComms.h"
#include "libs/tqSetup/SetupDlg.h"
#include "libs/tqSetup/UiHooks.h"
#include "libs/tqSetup/UriHandler.h"
#include "tqcore/base/io/RedactText.h"
#include "tqcore/base/os/NSUtil.h"
#include "tqcore/base/os/SignalHandler.h"
#include "tqcore/base/plat/Configuration.h"
#include "tqcore/base/plat/Exception.h"
#include "tqcore/base/plat/LogDestFile.h"
#include "tqcore/base/plat/LogSrc.h"
#include "tqcore/base/plat/Resource.h"
#include "tqcore/base/tqutil/Usage.h"
#include "tqcore/libs/product/Init.h"
#include "tqcore/uilibs/mui/MuiComms.h"
#include "tqcore/uilibs/uiapp/UiBackend.h"

namespace {

// main holds the user-interface back-end, null until a mode needs one;
// everything the program and the wizard's library show goes through it.
// The library's use of it ends with it.
struct BackendHolder {
  ~BackendHolder() { tqSetup::setUiBackend(nullptr); }
  mui::Backend* get() const { return backend.get(); }
  std::unique_ptr<mui::Backend> backend;
};

// Makes holder's back-end the one of which (the library's too) and answers it.
mui::Backend& useBackend(BackendHolder& holder, uiapp::Backend which) {
  holder.backend = uiapp::makeBackend(which);
  tqSetup::setUiBackend(holder.get());
  return *holder.backend;
}

// A second start: once launching has finished the running wizard has been
// raised, and this process ends.
int runUntilFinishLaunching(mui::Backend* backend) {
  std::unique_ptr<os::AppLoop> loop = backend->makeAppLoop();
  std::unique_ptr<mui::Backend::Scope> handler = backend->handleUrls([] { exit(0); });
  return loop->run();
}

// SIGINT and SIGTERM end the loop with 0 while it lives.
class SignalGuard {
public:
  SignalGuard() : app_(&tqSetup::setupAppLog()) {
    os::SignalHandler::instance().setCallback(SIGINT, &app_, true);
    os::SignalHandler::instance().setCallback(SIGTERM, &app_, true);
  }
  ~SignalGuard() {
    os::SignalHandler::instance().setCallback(SIGINT, &app_, false);
    os::SignalHandler::instance().setCallback(SIGTERM, &app_, false);
  }

private:
  os::SignalHandlerApp app_;
};

class MuiCommsGuard {
public:
  MuiCommsGuard() { mui::MuiComms::init(nullptr, -1, -1); }
  ~MuiCommsGuard() { mui::MuiComms::destroy(); }
};

// A build made without a "CloudConfig.pkg" (no test key, no maker's file)
// has none beside it: its failure names the build setting that lays one out.
void setDefaultUris() {
  try {
    tqSetup::setDefaultUris();
  } catch (const plat::Exception& e) {
    if (!TQ_BUILT_WITHOUT_CLOUD_CONFIG) throw;
    throw plat::ExceptionFmt("%s: this build has none; configure it with TQ_CLOUD_CONFIG_PKG=<file>",
                             e.str());
  }
}

// A headless wizard that TQ_UI did not ask for and that no automation
// client can drive would run unseen for ever: instead it says on standard
// error, in the user's language, why no window can show and that it needs
// a display a person sees, and the start ends (true).
bool unseenAndUndriven() {
  const char* asked = getenv("TQ_UI");
  if (uiapp::chooseBackend(false) != uiapp::BackendHeadless || (asked && *asked) ||
      mui::MuiComms::instance()->isListening())
    return false;
  std::string choice = uiapp::backendChoiceText();
  tqSetup::setupAppLog().error("No window and no automation (%s): ending", choice.c_str());
  fprintf(stderr, "%s\n", uiapp::noWindowText().c_str());
  return true;
}

int runWizard(char** argv, BackendHolder& holder) {
  // Certificates and the hosted configuration come from the bundle.
  plat::setResourceDir(os::getResourceDir().str());
  product::init(argv[0], "ploxaconnectsetup", "tqSetup_setupapp_name_r", "*:file:100", false,
                true);
  setDefaultUris();
  plat::Configuration::global().parseCommandLine(argv[0] ? argv + 1 : argv,
                                                 &tqutil::printUsageAndExit);

  // The back-end is chosen once, before the first application loop; the
  // choice is logged once the log file is on.
  mui::Backend* backend = &useBackend(holder, uiapp::chooseBackend(false));

  // A wizard that answers is raised, and this start ends; any failure to
  // reach one means this process is the first.
  try {
    {
      tqSetup::SetupCommsClient client;
      client.ipc().writeMsg("fg").endMsg(true);
    }
    return runUntilFinishLaunching(backend);
  } catch (const plat::Exception&) {
  }

  // Only the first instance writes the log file.
  plat::setLogFileEnabled(true);
  uiapp::logBackendChoice();
  std::unique_ptr<os::AppLoop> loop = backend->makeAppLoop();
  SignalGuard signals;
  backend->installToolkit();
  MuiCommsGuard automation;
  if (unseenAndUndriven()) return 1;
  std::unique_ptr<mui::Backend::Scope> urls = backend->handleUrls(nullptr);
  std::unique_ptr<tqSetup::SetupDlg> dlg(new tqSetup::SetupDlg);
  std::unique_ptr<tqSetup::SetupComms> comms(new tqSetup::SetupComms(dlg.get()));
  dlg->start();
  int code = loop->run();
  comms.reset();
  dlg.reset();
  return code;
}

// Shows the text of an exception that ended the program, with every
// address in it redacted, in the error box of backend (the headless one
// while it is null); a signal while the box waits closes it. True when a
// signal closed it.
bool lastResortBox(mui::Backend* backend, const char* raw) {
  // An exception's text may quote an address with its ticket or password.
  const std::string shown = io::redactAddressesIn(raw);
  std::unique_ptr<mui::Backend> headless;
  if (!backend) backend = (headless = uiapp::makeBackend(uiapp::BackendHeadless)).get();
  return tqSetup::showBackendErrorBox(*backend, shown.c_str());
}

// The back-end of the "-uri" hand-off's error box. The browser starts that
// mode, so its user has no terminal: the box shows on the back-end the
// wizard would choose (GNUstep when a display opens, headless otherwise;
// GNUstep's box writes the text to standard error as well, for whatever
// started it). The display is touched only here, when there is something
// to show.
mui::Backend& handoffBackend(BackendHolder& backend) {
  try {
    // The shared application on the display, made as the wizard makes it.
    useBackend(backend, uiapp::chooseBackend(false)).makeAppLoop();
  } catch (const plat::Exception& e) {
    // No usable display after all ("TQ_UI" says what cannot be): the
    // headless box still tells.
    tqSetup::setupAppLog().error("%s", e.displayText().str());
    useBackend(backend, uiapp::BackendHeadless);
  }
  return *backend.backend;
}

int run(int argc, char** argv, BackendHolder& backend) {
  product::setVersion("2.2.1 (r51360)", "2.2.1.51360");
  if (argc > 1 && argv[0]) {
    if (strcmp(argv[1], "-helper") == 0) return tqSetup::adminHelperMain(argv);
    if (strcmp(argv[1], "-uri") == 0) {
      // showErrorBox has redacted the text it hands the presenter.
      tqSetup::setErrorBoxPresenter(tqSetup::backendErrorBoxPresenter(
          [&backend]() -> mui::Backend& { return handoffBackend(backend); }));
      return tqSetup::uriHandlerMain(argv);
    }
  }
  return runWizard(argv, backend);
}

}  // namespace

int main(int argc, char** argv) {
  BackendHolder backend;
  try {
    return run(argc, argv, backend);
  } catch (const plat::Exception& e) {
    tqSetup::setupAppLog().error("%s", e.displayText().str());
    return lastResortBox(backend.get(), e.str()) ? 0 : 1;
  }
}
