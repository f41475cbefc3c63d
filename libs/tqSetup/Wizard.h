// tqSetup::Wizard: what the wizard's pages see of its controller
// (SetupDlg): the window they live in, the packages of the run, and the
// intents by which each page reports its outcome; the controller then
// makes and shows the next page. Main thread only.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "libs/adminhelper/AdminHelperClient.h"

namespace hostedremoteaccess {
class CapsClient;
}
namespace mui {
class MuDialog;
class MuPager;
}  // namespace mui
namespace plat {
class Exception;
}

namespace tqSetup {

class Pkg;

class Wizard {
public:
  // The wizard's one dialog, and the pager in it that holds every page's
  // layout.
  virtual mui::MuDialog* dialog() const = 0;
  virtual mui::MuPager* pager() const = 0;
  // The packages of this run, the viewer first.
  virtual const std::vector<std::unique_ptr<Pkg>>& packages() const = 0;
  // The hosted caps client, made on first use; throws without a hosted
  // configuration.
  virtual hostedremoteaccess::CapsClient* getCapsClient() = 0;
  // Sends the server settings through the privileged helper; cb hears the
  // answer. Throws "The privileged helper is not running" when it is not
  // connected (no answer would ever come), and whatever the helper client
  // throws for settings that cannot travel.
  virtual void sendSvrSettings(const std::map<std::string, std::string>& settings,
                               AdminHelperClient::SvrSettingsCallback* cb) = 0;

  // ---- What the pages report
  // The initial page again (choose-package "back", error "retry").
  virtual void showInitial() = 0;
  // Both packages (initial "install").
  virtual void installAll() = 0;
  // The chosen packages (choose-package "install").
  virtual void install(bool viewer, bool server) = 0;
  virtual void showChoosePkg() = 0;
  // Every download ended; error empty (no message, no type name) when all
  // succeeded, else the first failure.
  virtual void downloadsDone(const plat::Exception& error) = 0;
  virtual void downloadCancelled() = 0;
  // Every installation ended: text null on success, else the error and
  // the installers' output so far as the install page keeps it for the
  // output box (OutputTail::text: its last part after a line counting what
  // is left out), every byte of that (a NUL too).
  virtual void installDone(const char* text, const std::string& output) = 0;
  virtual void signInChosen(bool trial) = 0;
  // Signing in ended without an answer: abandoned, or timed out.
  virtual void signingInEnded(bool timedOut) = 0;
  // Every token applied; error as for downloadsDone.
  virtual void applyTokenDone(const plat::Exception& error) = 0;
  // Launches the components and ends the wizard.
  virtual void launchAndExit() = 0;

protected:
  ~Wizard() = default;
};

}  // namespace tqSetup
