/*
 * Registers the "_UriBase" parameter and the "SetupApp" log source before main, and derives the
 * two package download locations from that base. setDefaultUris writes "_VwrUri", "_SvrUri" and an
 * empty "_SignInUri" at default priority when test features are on, or at Policy priority
 * otherwise, then replaces the shared hosted configuration. A listener attached once to "_UriBase"
 * reruns setDefaultUris on each change, but only while test features are on.
 */
#include "libs/tqSetup/SetupApp.h"

#include "libs/hostedremoteaccess/LoadCloudConfig.h"
#include "libs/tqSetup/SetupShared.h"
#include "tqcore/base/plat/ConfigParameter.h"
#include "tqcore/base/plat/Configuration.h"
#include "tqcore/base/plat/LogSrc.h"
#include "tqcore/base/tqutil/TestFeatures.h"

namespace tqSetup {

const char* const DefaultUriBase = "https://download.ploxa.example/download/file/";

namespace {

// Recomputes the download locations when "_UriBase" changes, with test
// features on only (without them the locations sit at Policy priority).
class UriParamDefaultSetter : public plat::ParameterChangedCallback {
public:
  // The parameter and priority arguments are ignored. Without test features, the Policy-priority
  // values set at start-up stay as they are.
  void parameterChanged(plat::ConfigParameter*, int) override {
    if (tqutil::testFeaturesEnabled()) setDefaultUris();
  }
};

// Function-local statics create the parameter on first use, whichever static initialiser asks
// first. The flag attaches the listener once, however often this is called.
plat::StringParameter& uriBaseParam() {
  static plat::StringParameter param("_UriBase", "URI base", DefaultUriBase, true, nullptr,
                                     "address");
  static UriParamDefaultSetter setter;
  static bool listening = false;
  if (!listening) {
    param.addListener(&setter);
    listening = true;
  }
  return param;
}
// Binding a namespace-scope reference runs uriBaseParam before main, so the command line can
// already set "_UriBase".
plat::StringParameter& registeredUriBase = uriBaseParam();

}  // namespace

plat::LogSrc& setupAppLog() {
  static plat::LogSrc src("SetupApp");
  return src;
}
plat::LogSrc& registeredSetupAppLog = setupAppLog();

void setDefaultUris() {
  int priority = tqutil::testFeaturesEnabled() ? plat::ConfigParameter::PriorityDefault
                                               : plat::ConfigParameter::PriorityPolicy;
  plat::StringParameter& base = uriBaseParam();
  // Reads the value at the parameter's own current priority, which is the value that wins now,
  // such as a command-line base over the default.
  plat::String value = base.getValueStrAt(base.getPriority());
  plat::Configuration& global = plat::Configuration::global();
  plat::String vwr =
      plat::String::format("%sviewer.files/Ploxa-Viewer-Latest-MacOSX-universal.dmg", value.str());
  plat::String svr =
      plat::String::format("%sploxa.files/Ploxa-Server-Latest-MacOSX-universal.pkg", value.str());
  global.set("_VwrUri", vwr.str(), priority);
  global.set("_SvrUri", svr.str(), priority);
  global.set("_SignInUri", "", priority);
  std::unique_ptr<hosted::HostedConfig> config =
      hostedremoteaccess::loadCloudConfig(setupAppLog(), nullptr);
  // loadCloudConfig throws before this line on failure, so the previous hostedConfig is kept and
  // the new locations stay set.
  hostedConfig.reset(config.release());
}

}  // namespace tqSetup
