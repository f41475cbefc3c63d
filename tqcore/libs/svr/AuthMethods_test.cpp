/*
 * Tests for AuthMethods: name conversions in both directions, English and German display texts,
 * "<auto>" security types, configuration queries, text form of flows, registry listeners, and the
 * "svr_" catalogue in five languages. Several expectations rely on the registry being empty
 * outside a Registered object, such as "PloxaAuth" contributing no types and being dropped from
 * flows. Registered puts back the state it found by removing its names on destruction. The
 * listener added in RegistryTellsItsListeners stays for the rest of the process and counts every
 * later add or remove.
 */
#include "tqcore/libs/svr/AuthMethods.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tqcore/base/loc/LocaleSetter.h"
#include "tqcore/base/loc/Localize.h"
#include "tqcore/base/plat/ConfigParameter.h"
#include "tqcore/base/plat/Configuration.h"
#include "tqcore/base/plat/Exception.h"

namespace svr {
namespace {

// A server configuration with the three settings.
class ServerConfig {
public:
  // Adds the three string parameters the configuration queries read, with the given values.
  ServerConfig(const char* securityTypes, const char* encryption, const char* authentication) : config("Server") {
    config.addStringParam("SecurityTypes", "svr_param_ssecurityfactory_sectypes", securityTypes, false);
    config.addStringParam("Encryption", "svr_param_ssecurityfactory_enc", encryption, false);
    config.addStringParam("Authentication", "svr_param_ssecurityfactory_auth", authentication, false);
  }
  plat::Configuration config;
};

// Registers names for one test and removes them again.
class Registered {
public:
  // Registers each pair for the object's lifetime. Every add and remove also calls any listeners
  // added so far.
  explicit Registered(std::vector<std::pair<const char*, unsigned>> names) : names_(names) {
    for (auto& n : names_) registerAuthMethod(n.first, n.second, true);
  }
  // Removes the names again, so tests that follow see the registry without them.
  ~Registered() {
    for (auto& n : names_) registerAuthMethod(n.first, 0, false);
  }

private:
  std::vector<std::pair<const char*, unsigned>> names_;
};

// Collects into a fresh vector the types autoSecurityTypes appends.
std::vector<int> autoTypes(int mode, const char* authentication) {
  std::vector<int> types;
  autoSecurityTypes(mode, authentication, types);
  return types;
}

TEST(AuthMethods, NamesBothWays) {
  // Matching ignores case but not spaces, so the spaced form on the next line is custom.
  EXPECT_EQ(authSystemRadius, authMethodFromString("systemauth+radius"));
  EXPECT_EQ(authCustom, authMethodFromString("SystemAuth + Radius"));
  // A null name never matches, so it falls back to custom.
  EXPECT_EQ(authCustom, authMethodFromString(nullptr));
  EXPECT_STREQ("my text", authMethodToString(authCustom, "my text").str());
  // Method 3's configuration name is itself a comma-separated list.
  EXPECT_STREQ("SingleSignOn,SystemAuth", authMethodToString(authSingleSignOn, "x").str());
  EXPECT_EQ(encPreferOff, encryptionModeFromString("preferoff"));
  EXPECT_EQ(encCustom, encryptionModeFromString("Sometimes"));
  // For an in-range mode the custom argument is ignored, even when null.
  EXPECT_STREQ("AlwaysMaximum", encryptionModeToString(encAlwaysMaximum, nullptr).str());
  EXPECT_STREQ("mine", encryptionModeToString(encCustom, "mine").str());
}

TEST(AuthMethods, EnglishDisplayTexts) {
  // English from here on, until the German setter below.
  loc::LocaleSetter english("en");
  const char* methods[] = {"None",
                           "Ploxa password",
                           "Mac password",
                           "Single sign-on",
                           "Interactive Mac authentication",
                           "Smartcard/certificate store",
                           "Mac password + RADIUS authentication",
                           "Mac password + Duo authentication",
                           "Mac password + RSA SecurID\xC2\xAE authentication",
                           "Custom"};
  // Runs up to 9, so authCustom's text "Custom" is included. Methods 6 to 8 are method 2's text
  // joined with " + " to the extra text.
  for (int i = 0; i <= 9; i++) EXPECT_STREQ(methods[i], authMethodDisplayName(i).str()) << i;
  // 10 is past authCustom, so the result is empty.
  EXPECT_STREQ("", authMethodDisplayName(10).str());
  EXPECT_STREQ("Ploxa Server is not password-protected. This is NOT recommended.", authMethodDescription(0).str());
  // The description key's "%1$S" is filled with the platform word.
  EXPECT_NE(std::string::npos, std::string(authMethodDescription(authSystem).str()).find("Mac"));
  // authCustom has no table row, so it has no description.
  EXPECT_STREQ("", authMethodDescription(authCustom).str());
  // Modes 2 to 4 share the short text "Custom".
  const char* modes[][2] = {{"Always maximum", "Always maximum (256-bit AES)"},
                            {"Always on", "Always on (at least 128-bit AES)"},
                            {"Prefer on", "Custom"},
                            {"Prefer off", "Custom"},
                            {"Always off", "Custom"}};
  for (int i = 0; i < 5; i++) {
    EXPECT_STREQ(modes[i][0], encryptionModeDisplayName(i).str());
    EXPECT_STREQ(modes[i][1], encryptionModeShortDisplayName(i).str());
  }
  EXPECT_STREQ("", encryptionModeDisplayName(encCustom).str());
  loc::LocaleSetter german("de");
  // The same key under the German setter gives the German platform text.
  EXPECT_STREQ("Mac-Passwort", authMethodDisplayName(authSystem).str());
}

TEST(AuthMethods, AutoSecurityTypes) {
  // PreferOn runs level 1 then level 0. The "RA2:128+" types come first, then the "RA2ne" types,
  // then secTypeNone, which is added only at level 0.
  EXPECT_EQ((std::vector<int>{13, 133, 5, 129, 6, 130, 1}), autoTypes(encPreferOn, "None"));
  // AlwaysOff is level 0 only, so single sign-on gives just the "SSOne" types.
  EXPECT_EQ((std::vector<int>{12, 132}), autoTypes(encAlwaysOff, "SingleSignOn"));
  // Level 2 gives the "RA2:256+" then "SSO:256+" types, matched ignoring case. secTypeNone is not
  // added because the level is not 0.
  EXPECT_EQ((std::vector<int>{133, 129, 134, 131}), autoTypes(encAlwaysMaximum, "None,singlesignon"));
  // encCustom is outside kLevels, so nothing is appended.
  EXPECT_EQ((std::vector<int>{}), autoTypes(encCustom, "None"));
  // With the empty registry a method name contributes nothing.
  EXPECT_EQ((std::vector<int>{}), autoTypes(encAlwaysOff, "PloxaAuth"));
  Registered names({{"PloxaAuth", 1}, {"SystemAuth", 4}});
  // PreferOff is level 0 then level 1. At level 0 the id-1 name "PloxaAuth" gives the "RA2ne"
  // types plus secTypePloxaAuth, then the "RA2:128+" types follow.
  EXPECT_EQ((std::vector<int>{6, 130, 2, 13, 133, 5, 129}), autoTypes(encPreferOff, "PloxaAuth"));
  // "SystemAuth" has id 4, not 1, and the combined item contains '+', so neither contributes.
  EXPECT_EQ((std::vector<int>{}), autoTypes(encPreferOff, "SystemAuth,PloxaAuth+SystemAuth"));
}

TEST(AuthMethods, ConfigurationQueries) {
  ServerConfig explicitList("RA2:256+", "AlwaysOff", "None");
  EXPECT_FALSE(securityTypesAuto(explicitList.config));
  EXPECT_EQ(encCustom, encryptionModeOf(explicitList.config));
  EXPECT_EQ(authCustom, authMethodOf(explicitList.config));
  std::vector<int> types;
  effectiveSecurityTypes(explicitList.config, types);
  // An explicit list is parsed as written. Encryption and Authentication are ignored.
  EXPECT_EQ((std::vector<int>{133, 129}), types);

  // Both "<AUTO>" and "preferon" match ignoring case.
  ServerConfig automatic("<AUTO>", "preferon", "None");
  EXPECT_TRUE(securityTypesAuto(automatic.config));
  EXPECT_EQ(encPreferOn, encryptionModeOf(automatic.config));
  EXPECT_EQ(authNone, authMethodOf(automatic.config));
  types.clear();
  effectiveSecurityTypes(automatic.config, types);
  EXPECT_EQ((std::vector<int>{13, 133, 5, 129, 6, 130, 1}), types);
  // "None" is one empty flow, which has no step with id 1.
  EXPECT_FALSE(authUsesMethodId(automatic.config));

  plat::Configuration empty("Empty");
  // A configuration without the parameter makes the query throw.
  EXPECT_THROW(securityTypesAuto(empty), plat::Exception);
}

TEST(AuthMethods, FlowsAsText) {
  // With an empty registry "PloxaAuth" is dropped, leaving the empty flow of "None".
  tqauth::SAuthFlows lenient = parseAuthFlows("PloxaAuth,None", false);
  ASSERT_EQ(1u, lenient.flows.size());
  EXPECT_TRUE(lenient.flows[0].empty());
  try {
    // Strict parsing throws at the first unknown name instead of dropping it.
    parseAuthFlows("PloxaAuth,None", true);
    FAIL();
  } catch (const plat::Exception& e) {
    EXPECT_STREQ("Unknown auth method \"PloxaAuth\"", e.str());
  }
  EXPECT_STREQ("None", authFlowsToText(lenient).str());
  EXPECT_STREQ("", authFlowsToText(tqauth::SAuthFlows()).str());
  EXPECT_FALSE(noAuthenticationAllowed("PloxaAuth"));
  EXPECT_TRUE(noAuthenticationAllowed("PloxaAuth,none"));

  Registered names({{"PloxaAuth", 1}, {"SystemAuth", 4}, {"Duo", 7}});
  // The empty items from the leading, doubled and trailing commas are skipped.
  tqauth::SAuthFlows strict = parseAuthFlows(",SystemAuth+Duo,,PloxaAuth,None,", true);
  EXPECT_STREQ("SystemAuth+Duo,PloxaAuth,None", authFlowsToText(strict).str());
  // The second step of the first flow carries the id registered for its name, 7.
  EXPECT_EQ(7u, strict.flows[0][1].id);
  // text has no such step, so the second list decides.
  EXPECT_TRUE(usesAuthMethod("Duo", "PloxaAuth", "SystemAuth+Duo"));
  EXPECT_FALSE(usesAuthMethod("Duo", "PloxaAuth", nullptr));
  // Kept are "none" as written, the id-1 name and the id-4 name. Combined items, the id-7 name and
  // the unknown name are dropped.
  std::vector<plat::String> simple = simpleAuthMethodNames("SystemAuth+Duo,none,Duo,PloxaAuth,Unknown,SystemAuth");
  std::vector<std::string> got;
  for (const plat::String& s : simple) got.push_back(s.str());
  EXPECT_EQ((std::vector<std::string>{"none", "PloxaAuth", "SystemAuth"}), got);
}

int listenerCalls = 0;
void countCall() { listenerCalls++; }

TEST(AuthMethods, RegistryTellsItsListeners) {
  // No other test registers this name, so it starts absent.
  EXPECT_EQ(0u, lookupAuthMethod("Custom1"));
  // Listeners stay for the process: added once, however often this runs.
  static bool added = (addAuthMethodListener(countCall), true);
  (void)added;
  // Counted from here, because earlier tests may already have called the listener.
  int before = listenerCalls;
  registerAuthMethod("Custom1", 12, true);
  EXPECT_EQ(12u, lookupAuthMethod("Custom1"));
  // The registry matches names case-sensitively.
  EXPECT_EQ(0u, lookupAuthMethod("custom1"));
  registerAuthMethod("Custom1", 0, false);
  EXPECT_EQ(0u, lookupAuthMethod("Custom1"));
  // One call for the add and one for the remove.
  EXPECT_EQ(before + 2, listenerCalls);
}

TEST(SvrMessages, CatalogueHasEveryKeyInEveryLanguage) {
  registerMessages();
  const char* keys[] = {
      "svr_capture_fail_msg", "svr_param_accept_cuttext", "svr_param_accept_keyevents",
      "svr_param_accept_pointerevents", "svr_param_alwaysshowcursor", "svr_param_capturetech",
      "svr_param_comparefb", "svr_param_guestauth_perms", "svr_param_guestauth_pwd",
      "svr_param_ipclientaddresses", "svr_param_monitor_mac", "svr_param_pollcursortime",
      "svr_param_pollinterval", "svr_param_randr", "svr_param_remapkeys", "svr_param_sclipboardx11_polltime",
      "svr_param_sclipboardx11_sendprimary", "svr_param_sconn_alwaysshared", "svr_param_sconn_authtimeout",
      "svr_param_sconn_conntimeout", "svr_param_sconn_disconnectclients", "svr_param_sconn_idletimeout",
      "svr_param_sconn_nevershared", "svr_param_sconn_serverpreferredencoding",
      "svr_param_sdesktopx11_capturemethod", "svr_param_sdisplay_blankscreen", "svr_param_sdisplay_disable_aero",
      "svr_param_sdisplay_disable_effects", "svr_param_sdisplay_disablelocalinputs",
      "svr_param_sdisplay_displaydevice", "svr_param_sdisplay_remove_pattern",
      "svr_param_sdisplay_remove_wallpaper", "svr_param_send_cuttext", "svr_param_simulatesas",
      "svr_param_ssecurityfactory_auth", "svr_param_ssecurityfactory_enc",
      "svr_param_ssecurityfactory_revsectypes", "svr_param_ssecurityfactory_sectypes",
      "svr_param_usecaptureblt", "svr_param_ploxaauth_pwd", "svr_param_ploxaauth_pwd_admin",
      "svr_param_ploxaauth_pwd_inputonly", "svr_param_ploxaauth_pwd_viewonly",
      "svr_param_win_sdisplay_capturemethod", "svr_param_win_skeyboard_deadkeyaware",
      "svr_sauthentication_custom", "svr_sauthentication_desc_interactivesystem",
      "svr_sauthentication_desc_none", "svr_sauthentication_desc_public_key",
      "svr_sauthentication_desc_single_sign_on", "svr_sauthentication_desc_system_duo",
      "svr_sauthentication_desc_system_password", "svr_sauthentication_desc_system_radius",
      "svr_sauthentication_desc_system_securid", "svr_sauthentication_desc_ploxa_password",
      "svr_sauthentication_duo", "svr_sauthentication_interactivesystem", "svr_sauthentication_none",
      "svr_sauthentication_public_key", "svr_sauthentication_radius", "svr_sauthentication_securid",
      "svr_sauthentication_single_sign_on", "svr_sauthentication_system_password",
      "svr_sauthentication_ploxa_password", "svr_sconn_close_auth_timeout", "svr_sconn_close_conn_timeout",
      "svr_sconn_close_idle_timeout", "svr_sconn_non_shared", "svr_sconn_queryconnect_reject",
      "svr_sconn_queryconnect_timeout", "svr_sconn_server_in_use", "svr_sdisplay_wake_display_reason",
      "svr_sencryption_always_maximum", "svr_sencryption_always_maximum_display", "svr_sencryption_always_off",
      "svr_sencryption_always_on", "svr_sencryption_always_on_display", "svr_sencryption_custom_display",
      "svr_sencryption_prefer_off", "svr_sencryption_prefer_on", "svr_server_app_name_r", "svr_server_exit",
      "svr_server_shutdown", "svr_server_stopped", "svr_server_userinitiated_close",
      "svr_winsdisplay_session_switch",
  };
  // The count guards against a key being dropped from the list by accident.
  ASSERT_EQ(86u, sizeof keys / sizeof keys[0]);
  loc::Localize* l = loc::Localize::instance();
  for (const char* key : keys) {
    const char* english = l->findRow("en", key);
    ASSERT_NE(nullptr, english) << key;
    // methodText fills "%1$S" in some texts, so each translation must have the directive exactly
    // when the English text does.
    bool directive = strstr(english, "%1$S") != nullptr;
    for (const char* language : {"de", "es", "fr", "pt"}) {
      const char* text = l->findRow(language, key);
      ASSERT_NE(nullptr, text) << language << " " << key;
      EXPECT_EQ(directive, strstr(text, "%1$S") != nullptr) << language << " " << key;
    }
  }
  // Spot checks that English rows hold the expected texts, not just any text.
  EXPECT_STREQ("The authentication period has timed out.", l->findRow("en", "svr_sconn_close_auth_timeout"));
  EXPECT_STREQ("Binary encoding of password for admin user.", l->findRow("en", "svr_param_ploxaauth_pwd_admin"));
}

}  // namespace
}  // namespace svr
