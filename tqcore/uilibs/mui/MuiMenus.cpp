/*
 * Keeps one name-to-menu map per process, built on its first use inside registry(). Registering a
 * name overwrites its entry, unregistering erases it only while the stored pointer matches, and
 * the names are read back in the map's key order.
 */
#include "tqcore/uilibs/mui/MuiMenus.h"

#include <map>

namespace mui {

namespace {

std::map<std::string, ui::Menu*>& registry() {
  static std::map<std::string, ui::Menu*> menus;
  return menus;
}

}  // namespace

void registerPopupMenu(const char* name, ui::Menu* menu) {
  if (name) registry()[name] = menu;
}

void unregisterPopupMenu(const char* name, const ui::Menu* menu) {
  if (!name) return;
  auto i = registry().find(name);
  if (i != registry().end() && i->second == menu) registry().erase(i);
}

ui::Menu* findPopupMenu(const std::string& name) {
  auto i = registry().find(name);
  return i == registry().end() ? nullptr : i->second;
}

std::vector<std::string> popupMenuNames() {
  std::vector<std::string> names;
  for (const auto& entry : registry()) names.push_back(entry.first);
  return names;
}

}  // namespace mui
