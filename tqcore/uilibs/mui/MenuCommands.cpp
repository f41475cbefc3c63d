/*
 * Implements the menu automation commands by splitting the words at the first space into a command
 * and a selector, matching one item in a flat item list, and answering with its state or invoking
 * it. menuCommand picks the list, a pop-up menu's items or the menu bar's, and hands it to
 * runMenuCommand.
 */
#include "tqcore/uilibs/mui/MenuCommands.h"

#include <cctype>
#include <cstdint>

#include "tqcore/uilibs/mui/MuiCommands.h"
#include "tqcore/uilibs/ui/MenuBar.h"

namespace ui {

namespace {

std::string lower(const std::string& text) {
  std::string out = text;
  for (char& c : out) c = char(tolower(static_cast<unsigned char>(c)));
  return out;
}

Menu::Item* findItem(const std::vector<Menu::Item*>& items, const std::string& selector) {
  int position = -1;
  bool numbered = mui::parseMuiNumber(selector, position);
  std::string wanted = lower(selector);
  for (size_t i = 0; i < items.size(); i++) {
    Menu::Item* item = items[i];
    // Position and title tests run item by item, so with selector "2" an earlier item whose title
    // contains "2" wins over the third item.
    if (numbered && position == int(i)) return item;
    const char* title = item->getTitle();
    if (!title) continue;
    if (selector.empty() || lower(title).find(wanted) != std::string::npos) return item;
  }
  return nullptr;
}

// The item's action, when it is enabled and somebody receives it.
bool invoke(Menu::Item* item) {
  if (!item->isEnabled()) return false;
  Menu::ActionCallback* receiver = item->findCallback();
  if (!receiver) return false;
  receiver->menuAction(item);
  return true;
}

}  // namespace

std::string runMenuCommand(const std::vector<Menu::Item*>& items, const std::string& words) {
  size_t space = words.find(' ');
  std::string command = words.substr(0, space);
  // Without a space the selector is empty, which matches the first item with a title.
  std::string selector = space == std::string::npos ? std::string() : words.substr(space + 1);
  if (command == "listitems") {
    std::string out;
    for (Menu::Item* item : items) {
      out += item->getTitle() ? item->getTitle() : "";
      out += "\n";
    }
    return out + "\n";
  }
  // Any other command word is itself the selector, so "Save" searches for "Save" and the first
  // title containing "save" is invoked.
  if (command != "state" && command != "invoke") selector = words;
  Menu::Item* item = findItem(items, selector);
  if (!item) return "0\n\n";
  if (command == "state") {
    return std::string(item->isEnabled() ? "1" : "0") + " " + (item->isChecked() ? "1" : "0") +
           "\n\n";
  }
  return invoke(item) ? "1\n\n" : "0\n\n";
}

std::string menuCommand(Menu* menu, const std::string& words) {
  std::vector<Menu::Item*> items;
  if (menu) {
    Menu::ItemManager::collectItems(items, menu->getItems());
  } else if (MenuBar* bar = MenuBar::instance()) {
    bar->collectItems(items);
  } else {
    return "0\n\n";
  }
  return runMenuCommand(items, words);
}

}  // namespace ui
