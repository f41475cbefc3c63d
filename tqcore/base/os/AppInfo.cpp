/*
 * Holds the process's application identity and its configuration directories in one Identity,
 * reached through identity() and never freed. Setters go through update, which replaces a text
 * only when it differs in value or nullness. The name getters return the held pointer, or "" or a
 * fatal assertion when unset. The display name is resolved in order: translated key, plain display
 * name, then application name. Marked names are kept in a set so that handed-out pointers stay
 * valid, and setting the user configuration directory also derives the store root.
 */
#include "tqcore/base/os/AppInfo.h"

#include <mutex>
#include <set>
#include <string>

#include "tqcore/base/loc/Localize.h"
#include "tqcore/base/plat/AssertionFail.h"
#include "tqcore/base/plat/String.h"
#include "tqcore/base/plat/StrUtil.h"

namespace os {

namespace {

// Every field uses a null plat::String to mean unset.
struct Identity {
  plat::String app;
  plat::String company;
  plat::String pathComp;
  plat::String group;
  plat::String displayNameKey;
  plat::String displayName;
  // Every text getDisplayNameWithMark has handed out, kept until exit so
  // that each pointer stays valid; a set keeps only the few distinct ones.
  std::set<std::string> displayNamesWithMark;
  plat::String sysConfigDir;
  plat::String userConfigDir;
  plat::String storeRoot;
};

Identity& identity() {
  // The Identity is allocated on the heap and never deleted, so pointers handed out by the getters
  // stay readable through static destruction at exit.
  static Identity* id = new Identity;  // never destroyed: read until exit
  return *id;
}

// Replaces the held text unless it already equals text.
void update(plat::String& field, const char* text) {
  // A switch between set and unset is caught by the nullness test before strCmp runs. Equal texts
  // leave the held copy in place, so pointers already returned stay valid.
  if (field.isNull() != (text == nullptr) || plat::strCmp(field.get(), text) != 0)
    field.assign(text);
}


}  // namespace

void AppInfo::set(const char* app, const char* company, const char* pathComp,
                  const char* displayNameKey, const char* displayName) {
  const char* a = app;
  // The assertion names the copy "a", so its message reads "Assertion 'a' failed", the same as
  // setApp's.
  PLAT_ASSERT(a);
  Identity& id = identity();
  update(id.app, app);
  update(id.company, company);
  update(id.pathComp, pathComp);
  update(id.displayNameKey, displayNameKey);
  update(id.displayName, displayName);
}

void AppInfo::setApp(const char* a) {
  PLAT_ASSERT(a);
  update(identity().app, a);
}

void AppInfo::setGroup(const char* g) {
  PLAT_ASSERT(g);
  update(identity().group, g);
}

void AppInfo::setDisplayName(const char* name) {
  update(identity().displayName, name);
  // The key is cleared because getDisplayName prefers it over the plain name.
  identity().displayNameKey.reset();
}

const char* AppInfo::getApp(bool emptyIfUnset) {
  const char* app = identity().app.get();
  PLAT_ASSERT(emptyIfUnset || app);
  return app ? app : "";
}

const char* AppInfo::getGroup(bool emptyIfUnset) {
  const char* group = identity().group.get();
  PLAT_ASSERT(emptyIfUnset || group);
  return group ? group : "";
}

const char* AppInfo::getCompany(bool emptyIfUnset) {
  const char* company = identity().company.get();
  PLAT_ASSERT(emptyIfUnset || company);
  return company ? company : "";
}

const char* AppInfo::getPathComp(bool emptyIfUnset) {
  const char* pathComp = identity().pathComp.get();
  PLAT_ASSERT(emptyIfUnset || pathComp);
  return pathComp ? pathComp : "";
}

const char* AppInfo::getDisplayName(bool emptyIfUnset) {
  Identity& id = identity();
  if (!id.displayNameKey.isNull()) {
    // The key is translated on every call, so the result follows the calling thread's current
    // language.
    return LOC_TR(id.displayNameKey.get());
  }
  if (!id.displayName.isNull())
    return id.displayName.get();
  // With no app and emptyIfUnset false, this falls through to getApp's fatal assertion.
  return getApp(emptyIfUnset);
}

const char* AppInfo::getDisplayNameWithMark(bool emptyIfUnset) {
  std::string text = getDisplayName(emptyIfUnset);
  // These are the UTF-8 bytes of the registered sign.
  text += "\xC2\xAE";  // "®"
  static std::mutex lock;
  std::lock_guard<std::mutex> hold(lock);
  // Set nodes never move, so the text stays where the caller was told.
  return identity().displayNamesWithMark.insert(text).first->c_str();
}

bool AppInfo::isAppSet() {
  return !identity().app.isNull();
}

bool AppInfo::isIdentitySet() {
  Identity& id = identity();
  return !id.app.isNull() && !id.company.isNull() && !id.pathComp.isNull();
}

void AppInfo::setSysConfigDir(const char* dir) {
  update(identity().sysConfigDir, dir);
}

const char* AppInfo::getSysConfigDir() {
  return identity().sysConfigDir.get();
}

void AppInfo::setUserConfigDir(const char* dir) {
  Identity& id = identity();
  update(id.userConfigDir, dir);
  // The store root is assigned directly rather than through update, so "/home/u/.ploxa" gives
  // "/home/u/.ploxa/config.d", and a null dir resets it.
  if (dir)
    id.storeRoot = plat::String::format("%s/config.d", dir);
  else
    id.storeRoot.reset();
}

const char* AppInfo::getUserConfigDir() {
  return identity().userConfigDir.get();
}

const char* AppInfo::getStoreRoot() {
  return identity().storeRoot.get();
}

}  // namespace os
