// The vocabulary of the server's authentication settings: the nine
// authentication methods and five encryption modes with their
// configuration names and display texts, the security types that
// "SecurityTypes" = "<auto>" derives from "Encryption" and
// "Authentication", the registry of authentication method names, and the
// text form of authentication flows ("PloxaAuth+Duo,None"). The settings
// page of the setup application offers the methods through these names.
#pragma once

#include <vector>

#include "tqcore/base/plat/String.h"
#include "tqcore/libs/tqauth/SAuthFlows.h"

namespace plat {
class Configuration;
}

namespace svr {

enum AuthMethod {
  authNone = 0,
  authPloxa = 1,
  authSystem = 2,
  authSingleSignOn = 3,
  authInteractiveSystem = 4,
  authCertificate = 5,
  authSystemRadius = 6,
  authSystemDuo = 7,
  authSystemSecurId = 8,
  authCustom = 9,
};

enum EncryptionMode {
  encAlwaysMaximum = 0,
  encAlwaysOn = 1,
  encPreferOn = 2,
  encPreferOff = 3,
  encAlwaysOff = 4,
  encCustom = 5,
};

// The configuration name of methods 0 to 8 ("SystemAuth+Radius"), else a copy of custom.
plat::String authMethodToString(int method, const char* custom);
// The method named text, ignoring case; 9 for null or an unknown name.
int authMethodFromString(const char* text);
// The localised display text of methods 0 to 9 ("Mac password"), else "".
plat::String authMethodDisplayName(int method);
// The localised description of methods 0 to 8, else "".
plat::String authMethodDescription(int method);
// The platform word of the display texts: "Mac".
const char* platformName();

// The configuration name of modes 0 to 4 ("PreferOn"), else a copy of custom.
plat::String encryptionModeToString(int mode, const char* custom);
// The mode named text, ignoring case; 5 for null or an unknown name.
int encryptionModeFromString(const char* text);
// The localised texts of modes 0 to 4, else "".
plat::String encryptionModeDisplayName(int mode);
plat::String encryptionModeShortDisplayName(int mode);

// Queries on a configuration's "SecurityTypes", "Encryption" and
// "Authentication" (a configuration without one of them throws).
// Whether "SecurityTypes" is "<auto>" (ignoring case).
bool securityTypesAuto(const plat::Configuration& configuration);
// The mode named by "Encryption" in "<auto>" mode, else 5.
int encryptionModeOf(const plat::Configuration& configuration);
// The method named by "Authentication" in "<auto>" mode, else 9.
int authMethodOf(const plat::Configuration& configuration);
// Appends the security types in force: in "<auto>" mode those derived
// from the encryption mode and the authentication text, else the list.
void effectiveSecurityTypes(const plat::Configuration& configuration, std::vector<int>& types);
void effectiveSecurityTypes(const char* securityTypes, const char* encryption, const char* authentication,
                            std::vector<int>& types);
// Appends the types "<auto>" derives: for each level of the mode (PreferOn
// is 128-bit then none), the types each item of authentication asks for.
// PreferOn with "None" gives 13, 133, 5, 129, 6, 130, 1.
void autoSecurityTypes(int mode, const char* authentication, std::vector<int>& types);
// Whether a flow of "Authentication" has a step of method id 1.
bool authUsesMethodId(const plat::Configuration& configuration);

// The flows of text: items separated by "," ("None" is an empty flow),
// steps by "+", each step a registered method name. An unknown name throws
// plat::Exception "Unknown auth method \"<name>\"" when strict, else drops
// its item.
tqauth::SAuthFlows parseAuthFlows(const char* text, bool strict);
// "A+B,None": flows joined by ",", steps by "+", an empty flow as "None".
plat::String authFlowsToText(const tqauth::SAuthFlows& flows);
// The items of text that name one method only: "None", or a registered
// name with id 1 or 4.
std::vector<plat::String> simpleAuthMethodNames(const char* text);
// Whether text (parsed leniently) allows a connection without authentication.
bool noAuthenticationAllowed(const char* text);
// Whether a step of text's flows, else of second's (when given), is name.
bool usesAuthMethod(const char* name, const char* text, const char* second);

// The process-wide registry of authentication method names (none is
// registered by this program): add enters or replaces name's id, else
// removes name; then every listener is called in registration order.
void registerAuthMethod(const char* name, unsigned id, bool add);
void addAuthMethodListener(void (*listener)());
// The registered id of name, or 0.
unsigned lookupAuthMethod(const char* name);

// Registers the "svr_" message catalogue (first call only).
void registerMessages();

}  // namespace svr
