// Product initialisation, shared by every mode of the executable: the
// application's identity, the configuration, translation and log
// directories, the version and banner texts, the logging defaults and the
// configuration store; also the product message catalogue ("product_"
// keys). The wizard calls init; the privileged helper runs the steps
// itself (initIdentity, initSettings, then initLogging once its "ipc" log
// destination exists).
#pragma once

#include <cstdint>

// The maker's web site (also the base of its documentation pages, which
// follow "_ProductUri"): one definition, also used by the catalogue texts.
#define PRODUCT_MAKER_HOST "www.ploxa.example"
#define PRODUCT_MAKER_SITE "https://" PRODUCT_MAKER_HOST

namespace product {

// Stores the display version ("2.2.1 (r51360)") and the dotted version
// ("2.2.1.51360") in tqutil::productVersion and
// tqutil::productVersionNumber; each is replaced only when it is unset or
// differs. main does this first of all.
void setVersion(const char* display, const char* dotted);

// The whole initialisation, in order: initIdentity, initSettings,
// initLogging(logSetting), the configuration store's levels 5, 10 and 30 (when
// readConfigStore; a bad file throws the store's plat::Exception), and
// file logging switched on (when enableFileLog).
//   product::init(argv[0], "ploxaconnectsetup", "tqSetup_setupapp_name_r",
//                 "*:file:100", false, true);
void init(const char* programName, const char* appName, const char* displayNameKey,
          const char* logSetting, bool enableFileLog, bool readConfigStore);

// First of all, installLogRedaction. Then the identity: os::AppInfo
// (appName, else programName; company "Tessaly",
// path component "ploxa", displayNameKey), loc::Localize::init without
// translation directories, the system configuration directory "/etc/ploxa".
// Without appName the application name becomes the executable's base name
// (a trailing ".exe" removed). "HOME" is set to the effective user's home
// directory when unset or when running as root. Throws plat::Exception
// "Error: could not find program executable" when this executable's path
// is unknown, and what the account lookup throws.
void initIdentity(const char* programName, const char* appName, const char* displayNameKey);

// The user configuration directory "$HOME/.ploxa" and its "config.d"
// (made private, mode 0700, when missing; plat::mkDir's exception
// otherwise), the translation directories (the user and system
// configuration directories and "<program dir>/ploxa"), the version
// defaults ("0.1"; the dotted one a copy of the display one) and the
// maker's web site as the default of "_ProductUri". The banner texts are
// built here and rebuilt whenever "Locale" or "_ProductUri" changes.
void initSettings();

// Logging defaults at priority 0: "LogDir" ("$HOME/Library/Logs/ploxa",
// "/Library/Logs" for root), "LogFile" ("<app>.log"), the "stderr" and
// "file" destinations (file logging left off), and "Log" := logSetting.
void initLogging(const char* logSetting);

// Makes the safe form the default of every log, in every mode (initIdentity
// runs it first): the parameters declared "address" are logged through
// io::redactUrl, and every log line's text passes io::redactAddressesIn on
// its way to any destination (the helper's records before they are sent,
// and again in the wizard's log), so that an address no line redacted still
// reaches no log with its password, ticket or sign-in state.
void installLogRedaction();

// The application group (os::AppInfo::setGroup).
void setGroup(const char* name);

// "/<application name>", set by initSettings; "" before.
const char* getAppKey();

// Registers the "product_" catalogue (6 keys in German, Spanish, French,
// English and Portuguese) on the first call only; returns word unchanged,
// for a static initialiser.
intptr_t registerTranslations(intptr_t word = 0);

}  // namespace product
