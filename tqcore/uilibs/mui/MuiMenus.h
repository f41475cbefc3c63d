// The pop-up menus that automation (mui::MuiComms) reaches by name: a
// registry filled by the pop-up menu back-ends.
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
// Removes the entry of name while it holds menu: of two menus of one name,
// the older one going leaves the later one's entry.
void unregisterPopupMenu(const char* name, const ui::Menu* menu);
// The menu entered under name, or null.
ui::Menu* findPopupMenu(const std::string& name);
// The entered names, in byte order.
std::vector<std::string> popupMenuNames();

}  // namespace mui
