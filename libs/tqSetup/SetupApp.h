// The wizard's start-up settings (log source "SetupApp"): "_UriBase", the
// base of the component download server, and the default download
// locations of the two packages that follow it, plus the hosted-service
// configuration loaded at start-up.
#pragma once

namespace plat {
class LogSrc;
}

namespace tqSetup {

// The download server's base (ends with "/download/file/").
extern const char* const DefaultUriBase;

// The "SetupApp" log source.
plat::LogSrc& setupAppLog();

// "_VwrUri" and "_SvrUri" from "_UriBase" (".../viewer.files/..." and
// ".../ploxa.files/...") and an empty "_SignInUri", at priority 0 with test
// features on, else at Policy priority (30) so that neither the command
// line nor a preference can move the downloads; then loads
// "CloudConfig.pkg" into tqSetup::hostedConfig (its plat::Exception passes
// on). With test features on, every change of "_UriBase" recomputes the
// locations.
void setDefaultUris();

}  // namespace tqSetup
