// The menus that automation (mui::MuiComms) reaches: the registry of named
// pop-up menus, filled by the pop-up menu back-ends, and the hook through
// which the ui layer, which this library may not include, runs the menu
// commands ("listitems", "state", "invoke") on a menu's items.
#pragma once

#include <string>
#include <vector>

namespace ui {
class Menu;
}

namespace mui {

// Enters menu under name; an entry of the same name is replaced. A null
// name is not entered.
void registerPopupMenu(const char* name, ui::Menu* menu);
// Removes the entry of name, whichever menu it holds: of two menus of one
// name, destroying either removes it.
void unregisterPopupMenu(const char* name);
// The menu entered under name, or null.
ui::Menu* findPopupMenu(const std::string& name);
// The entered names, in byte order.
std::vector<std::string> popupMenuNames();

// Runs a menu command (words: the command and its selector, as sent) on
// menu, or on the application's menu bar when menu is null; answers the
// whole answer, closing empty line included. Installed by the ui layer
// (ui::installMenuCommands); while null every menu command answers "0".
extern std::string (*muiMenuCommand)(ui::Menu* menu, const std::string& words);

}  // namespace mui
