/*
 * Maps the configuration names of the nine authentication methods and five encryption modes to
 * enum values and localised texts. It also derives security types for "<auto>" mode and parses and
 * prints authentication flows against a process-wide registry of method names. kMethods and kModes
 * are indexed by the AuthMethod and EncryptionMode values, so their order must follow the enums,
 * and the custom values equal the table sizes. Flow parsing, simpleAuthMethodNames and
 * autoSecurityTypes all depend on the ids in the registry, which starts empty. Every add or remove
 * in it calls all listeners.
 */
#include "tqcore/libs/svr/AuthMethods.h"

#include <strings.h>

#include <map>
#include <string>

#include "tqcore/base/loc/FormatArgs.h"
#include "tqcore/base/loc/Localize.h"
#include "tqcore/base/plat/ConfigParameter.h"
#include "tqcore/base/plat/Configuration.h"
#include "tqcore/base/plat/Exception.h"
#include "tqcore/base/plat/StrUtil.h"
#include "tqcore/libs/rfb/SecTypes.h"

namespace svr {

namespace {

// One row of kMethods. Rows with an extraKey have a null displayKey, because their display name is
// composed from method 2's text and the extra text.
struct Method {
  const char* name;
  const char* displayKey;
  const char* extraKey;  // methods 6 to 8: shown after method 2's text
  const char* descriptionKey;
};

// Row i is AuthMethod i. Names are matched ignoring case. Row 3's name contains a comma, so it is
// a whole Authentication value rather than a single flow.
const Method kMethods[] = {
    {"None", "svr_sauthentication_none", nullptr, "svr_sauthentication_desc_none"},
    {"PloxaAuth", "svr_sauthentication_ploxa_password", nullptr, "svr_sauthentication_desc_ploxa_password"},
    {"SystemAuth", "svr_sauthentication_system_password", nullptr, "svr_sauthentication_desc_system_password"},
    {"SingleSignOn,SystemAuth", "svr_sauthentication_single_sign_on", nullptr,
     "svr_sauthentication_desc_single_sign_on"},
    {"InteractiveSystemAuth", "svr_sauthentication_interactivesystem", nullptr,
     "svr_sauthentication_desc_interactivesystem"},
    {"Certificate", "svr_sauthentication_public_key", nullptr, "svr_sauthentication_desc_public_key"},
    {"SystemAuth+Radius", nullptr, "svr_sauthentication_radius", "svr_sauthentication_desc_system_radius"},
    {"SystemAuth+Duo", nullptr, "svr_sauthentication_duo", "svr_sauthentication_desc_system_duo"},
    {"SystemAuth+SecurID", nullptr, "svr_sauthentication_securid", "svr_sauthentication_desc_system_securid"},
};
// Must equal the number of rows. It is also authCustom, the first value past the table.
const int kMethodCount = 9;

struct Mode {
  const char* name;
  const char* displayKey;
  const char* shortKey;
};

// Row i is EncryptionMode i. Modes 2 to 4 share one short key, so their short names are the same
// text.
const Mode kModes[] = {
    {"AlwaysMaximum", "svr_sencryption_always_maximum", "svr_sencryption_always_maximum_display"},
    {"AlwaysOn", "svr_sencryption_always_on", "svr_sencryption_always_on_display"},
    {"PreferOn", "svr_sencryption_prefer_on", "svr_sencryption_custom_display"},
    {"PreferOff", "svr_sencryption_prefer_off", "svr_sencryption_custom_display"},
    {"AlwaysOff", "svr_sencryption_always_off", "svr_sencryption_custom_display"},
};
// Must equal the number of rows. It is also encCustom.
const int kModeCount = 5;

// Registered before main, so that the texts exist before any is looked up.
bool registered = (registerMessages(), true);

// The text of an authentication key, its "%1$S" filled with the platform
// word. Every such key is expanded, so each is always looked up the same way.
plat::String methodText(const char* key) {
  // Registration happens only on the first call. Calling here too covers lookups made from other
  // files' static initialisers, whose order relative to the one above is unspecified.
  registerMessages();
  // The key's text with "%1$S" replaced by platformName(). For example, method 2's key becomes
  // "Mac password" in English.
  return loc::formatArgs(LOC_TR_RAW(key), loc::FormatArgs().addText(platformName()));
}

// For texts without a directive, such as the encryption mode names.
plat::String plainText(const char* key) {
  registerMessages();
  return plat::String(LOC_TR(key));
}

// ids is keyed by the exact name, so lookups are case-sensitive. Listeners are kept in the order
// they were added.
struct Registry {
  std::map<std::string, unsigned> ids;
  std::vector<void (*)()> listeners;
};

// Allocated once and never freed, so the registry can be used during static initialisation and
// destruction.
Registry& registry() {
  static Registry* r = new Registry;  // for the run
  return *r;
}

// False when either side is null, so a null text never matches a table name.
bool equalsNoCase(const char* a, const char* b) { return a && b && strcasecmp(a, b) == 0; }

// Keeps empty items: ",a," gives "", "a", "". A null text gives no items, and "" gives one empty
// item.
std::vector<std::string> split(const char* text, char separator) {
  std::vector<std::string> items;
  if (!text) return items;
  std::string all(text);
  for (std::string::size_type start = 0;;) {
    std::string::size_type at = all.find(separator, start);
    items.push_back(all.substr(start, at == std::string::npos ? std::string::npos : at - start));
    if (at == std::string::npos) break;
    start = at + 1;
  }
  return items;
}

plat::String param(const plat::Configuration& configuration, const char* name) {
  return configuration.getStringParam(name)->getValueStr();
}

}  // namespace

const char* platformName() { return "Mac"; }

// Any index outside 0 to 8, negative ones included, returns custom as given.
plat::String authMethodToString(int method, const char* custom) {
  if (method >= 0 && method < kMethodCount) return plat::String(kMethods[method].name);
  return plat::String(custom);
}

// Only exact table names match. "SystemAuth + Radius" with spaces becomes authCustom.
int authMethodFromString(const char* text) {
  for (int i = 0; i < kMethodCount; i++)
    if (equalsNoCase(kMethods[i].name, text)) return i;
  return authCustom;
}

// authCustom is checked first because 9 lies outside the table. For methods 6 to 8 the result is
// "<method 2 text> + <extra text>", for example "Mac password + RADIUS authentication".
plat::String authMethodDisplayName(int method) {
  if (method == authCustom) return methodText("svr_sauthentication_custom");
  if (method < 0 || method >= kMethodCount) return plat::String("");
  const Method& m = kMethods[method];
  if (!m.extraKey) return methodText(m.displayKey);
  plat::String system = methodText(kMethods[authSystem].displayKey);
  plat::String extra = methodText(m.extraKey);
  return plat::String::format("%s + %s", system.str(), extra.str());
}

// authCustom and other out-of-table values get "".
plat::String authMethodDescription(int method) {
  if (method < 0 || method >= kMethodCount) return plat::String("");
  return methodText(kMethods[method].descriptionKey);
}

plat::String encryptionModeToString(int mode, const char* custom) {
  if (mode >= 0 && mode < kModeCount) return plat::String(kModes[mode].name);
  return plat::String(custom);
}

int encryptionModeFromString(const char* text) {
  for (int i = 0; i < kModeCount; i++)
    if (equalsNoCase(kModes[i].name, text)) return i;
  return encCustom;
}

plat::String encryptionModeDisplayName(int mode) {
  if (mode < 0 || mode >= kModeCount) return plat::String("");
  return plainText(kModes[mode].displayKey);
}

plat::String encryptionModeShortDisplayName(int mode) {
  if (mode < 0 || mode >= kModeCount) return plat::String("");
  return plainText(kModes[mode].shortKey);
}

// "<AUTO>" counts as well.
bool securityTypesAuto(const plat::Configuration& configuration) {
  return equalsNoCase(param(configuration, "SecurityTypes").str(), "<auto>");
}

// An explicit list of security types makes the mode custom, whatever "Encryption" says.
int encryptionModeOf(const plat::Configuration& configuration) {
  if (!securityTypesAuto(configuration)) return encCustom;
  return encryptionModeFromString(param(configuration, "Encryption").get());
}

// An explicit list of security types makes the method custom, whatever "Authentication" says.
int authMethodOf(const plat::Configuration& configuration) {
  if (!securityTypesAuto(configuration)) return authCustom;
  return authMethodFromString(param(configuration, "Authentication").get());
}

// An unknown encryption name maps to encCustom, for which autoSecurityTypes appends nothing.
void effectiveSecurityTypes(const char* securityTypes, const char* encryption, const char* authentication,
                            std::vector<int>& types) {
  if (equalsNoCase(securityTypes, "<auto>"))
    autoSecurityTypes(encryptionModeFromString(encryption), authentication, types);
  else
    rfb::parseSecTypes(securityTypes, types);
}

// All three values are read even when only the list is used, so a missing parameter throws in
// either mode.
void effectiveSecurityTypes(const plat::Configuration& configuration, std::vector<int>& types) {
  plat::String securityTypes = param(configuration, "SecurityTypes");
  plat::String encryption = param(configuration, "Encryption");
  plat::String authentication = param(configuration, "Authentication");
  effectiveSecurityTypes(securityTypes.get(), encryption.get(), authentication.get(), types);
}

// kLevels gives, per mode, the strengths to offer in order of preference. A level picks the
// suffix: 0 is "ne", 1 is ":128+", 2 is ":256+". All items are handled at one level before the
// next level starts. For PreferOff with a "PloxaAuth" item registered as 1, the order is the
// "RA2ne" types, then secTypePloxaAuth, then the "RA2:128+" types.
void autoSecurityTypes(int mode, const char* authentication, std::vector<int>& types) {
  static const std::vector<int> kLevels[] = {{2}, {1}, {1, 0}, {0, 1}, {0}};
  static const char* const kSuffixes[] = {"ne", ":128+", ":256+"};
  // encCustom or any out-of-range mode leaves types unchanged.
  if (mode < 0 || mode >= kModeCount) return;
  std::vector<std::string> items = split(authentication, ',');
  for (int level : kLevels[mode]) {
    std::string suffix = kSuffixes[level];
    for (const std::string& item : items) {
      // "None" gives the RA2 types at every level, and at level 0 also secTypeNone.
      if (equalsNoCase(item.c_str(), "None")) {
        rfb::parseSecTypes(("RA2" + suffix).c_str(), types);
        if (level == 0) types.push_back(rfb::secTypeNone);
      } else if (equalsNoCase(item.c_str(), "SingleSignOn")) {
        // Single sign-on adds no plain type at level 0.
        rfb::parseSecTypes(("SSO" + suffix).c_str(), types);
      } else if (!item.empty() && item.find('+') == std::string::npos && lookupAuthMethod(item.c_str()) == 1) {
        // Only single-step names registered with id 1 get here. Combined flows, unregistered names
        // and names with other ids add nothing.
        rfb::parseSecTypes(("RA2" + suffix).c_str(), types);
        // Of the id-1 names, only "PloxaAuth" also adds the plain type at level 0.
        if (level == 0 && equalsNoCase(item.c_str(), "PloxaAuth")) types.push_back(rfb::secTypePloxaAuth);
      }
    }
  }
}

// Parsed leniently, so unregistered names are dropped rather than thrown on.
bool authUsesMethodId(const plat::Configuration& configuration) {
  return parseAuthFlows(param(configuration, "Authentication").get(), false).containsId(1);
}

// Empty items are skipped, and "None" in any case becomes an empty flow. Each other item becomes
// one flow of registered steps, keeping each step's text as written.
tqauth::SAuthFlows parseAuthFlows(const char* text, bool strict) {
  tqauth::SAuthFlows result;
  for (const std::string& item : split(text, ',')) {
    if (item.empty()) continue;
    if (equalsNoCase(item.c_str(), "None")) {
      result.flows.emplace_back();
      continue;
    }
    tqauth::SAuthFlow flow;
    bool bad = false;
    for (const std::string& part : split(item.c_str(), '+')) {
      unsigned id = lookupAuthMethod(part.c_str());
      // A registered id of 0 is also returned by lookupAuthMethod for unknown names, hence the
      // count check. A name registered as 0 still counts as known.
      if (id == 0 && registry().ids.count(part) == 0) {
        if (strict) throw plat::ExceptionFmt("Unknown auth method \"%s\"", part.c_str());
        bad = true;
        continue;
      }
      flow.push_back(tqauth::SAuthStep{id, plat::String(part.c_str())});
    }
    // One unknown step drops the whole item. With "A" registered, "A+X" gives no flow.
    if (!bad && !flow.empty()) result.flows.push_back(std::move(flow));
  }
  return result;
}

// Separators are placed by comparing addresses with the first flow or step. Flows [[A, B], [C],
// []] give "A+B,C,None", and no flows give "".
plat::String authFlowsToText(const tqauth::SAuthFlows& flows) {
  std::string text;
  for (const tqauth::SAuthFlow& flow : flows.flows) {
    if (&flow != &flows.flows.front()) text += ",";
    if (flow.empty()) text += "None";
    for (const tqauth::SAuthStep& step : flow) {
      if (&step != &flow.front()) text += "+";
      text += step.name.str();
    }
  }
  return plat::String(text.c_str());
}

// Keeps the item's own spelling, so "none" stays lower case.
std::vector<plat::String> simpleAuthMethodNames(const char* text) {
  std::vector<plat::String> names;
  for (const std::string& item : split(text, ',')) {
    if (item.empty() || item.find('+') != std::string::npos) continue;
    unsigned id = lookupAuthMethod(item.c_str());
    if (equalsNoCase(item.c_str(), "None") || id == 1 || id == 4) names.emplace_back(item.c_str());
  }
  return names;
}

// True when any item is "None". Unknown names are dropped, not counted.
bool noAuthenticationAllowed(const char* text) {
  for (const tqauth::SAuthFlow& flow : parseAuthFlows(text, false).flows)
    if (flow.empty()) return true;
  return false;
}

// second is parsed only when non-null and text has no step with that name.
bool usesAuthMethod(const char* name, const char* text, const char* second) {
  if (parseAuthFlows(text, false).containsName(name)) return true;
  return second && parseAuthFlows(second, false).containsName(name);
}

// A null name returns without calling listeners. Otherwise listeners run on every call, even when
// nothing changed, such as when removing an absent name.
void registerAuthMethod(const char* name, unsigned id, bool add) {
  if (!name) return;
  if (add)
    registry().ids[name] = id;
  else
    registry().ids.erase(name);
  // A copy: a listener may add another.
  std::vector<void (*)()> listeners = registry().listeners;
  // Listeners run after the map has changed, so they see the new id.
  for (void (*listener)() : listeners) listener();
}

// Listeners are never removed. The same one added twice is called twice.
void addAuthMethodListener(void (*listener)()) { registry().listeners.push_back(listener); }

// Exact, case-sensitive match. A name registered as 0 looks the same as an unregistered one.
unsigned lookupAuthMethod(const char* name) {
  if (!name) return 0;
  std::map<std::string, unsigned>::const_iterator it = registry().ids.find(name);
  return it == registry().ids.end() ? 0 : it->second;
}

}  // namespace svr
