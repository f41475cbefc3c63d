// The application's identity (name, company, path component, group, display
// name) and the directories the product layer sets at start-up. Process-wide
// values, set on the main thread during start-up and read afterwards.
#pragma once

namespace os {

class AppInfo {
public:
  // Sets every identity value; null app is a fatal assertion "a", the other
  // texts may be null (unset). Values equal to the held ones are kept.
  static void set(const char* app, const char* company, const char* pathComp,
                  const char* displayNameKey, const char* displayName);
  // Sets the application name (null: fatal assertion "a").
  static void setApp(const char* a);
  // Sets the application group (null: fatal assertion "g").
  static void setGroup(const char* g);
  // Sets the display name and clears the display-name key.
  static void setDisplayName(const char* name);

  // The value; when unset, "" with emptyIfUnset, else a fatal assertion
  // ("emptyIfUnset || app" and so on).
  static const char* getApp(bool emptyIfUnset = false);
  static const char* getGroup(bool emptyIfUnset = false);
  static const char* getCompany(bool emptyIfUnset = false);
  static const char* getPathComp(bool emptyIfUnset = false);

  // The display-name key's text in the current language when the key is
  // set, else the display name, else the application name as
  // getApp(emptyIfUnset).
  static const char* getDisplayName(bool emptyIfUnset = false);
  // getDisplayName followed by "®". Every text handed out stays valid
  // until exit, so two calls may share one argument list.
  static const char* getDisplayNameWithMark(bool emptyIfUnset = false);

  static bool isAppSet();
  // app, company and pathComp are all set.
  static bool isIdentitySet();

  // The system configuration directory (null: unset).
  static void setSysConfigDir(const char* dir);
  static const char* getSysConfigDir();
  // The user configuration directory; it also sets the store root to
  // "<dir>/config.d" (null unsets both).
  static void setUserConfigDir(const char* dir);
  static const char* getUserConfigDir();
  // The root of the per-application stores, null while unset.
  static const char* getStoreRoot();
};

}  // namespace os
