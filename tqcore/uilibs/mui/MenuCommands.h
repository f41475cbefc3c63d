// The menu commands of the automation server: reading and invoking the items
// of a pop-up menu or of the application's menu bar, taken flat (submenus
// included, separators left out), for the server (mui::MuiComms).
#pragma once

#include <string>
#include <vector>

#include "tqcore/uilibs/ui/Menu.h"

namespace ui {

// Runs words on items and answers the whole answer (payload and the
// closing empty line):
// - "listitems": one line per item with its title ("" for none);
// - "state" selector: "%d %d" with the first matching item's enabled and
//   checked flags;
// - "invoke" selector, or any other word as the selector itself: the first
//   matching item's action goes to its receiver (Menu::Item::findCallback)
//   when the item is enabled; "1" when it was delivered, else "0".
// The selector is the rest of the words. An item matches when the selector,
// read as a whole decimal number, is its position (from 0), or when its
// title contains the selector in any case; an empty or missing selector
// matches the first item with a title. No match answers "0".
//   runMenuCommand(items, "state 2") gives "1 0\n\n" for an enabled,
//   unchecked third item.
std::string runMenuCommand(const std::vector<Menu::Item*>& items, const std::string& words);

// Runs words on a pop-up menu's items, or with a null menu on the menu
// bar's (MenuBar::instance; "0" when there is none).
std::string menuCommand(Menu* menu, const std::string& words);

}  // namespace ui
