/*
 * Keeps each menu's item list in step with its platform menu. Every insert and remove goes through
 * the platform's createItem or removeItem and is followed by update, while the list owns and
 * deletes the items. An item finds its action callback by walking up the parent chain of item
 * managers.
 */
#include "tqcore/uilibs/ui/Menu.h"

#include <algorithm>
#include <cstring>

namespace ui {

Menu::Item::Item(ItemManager* manager, const char* title, const char* imageName,
                 ActionCallback* callback)
    : manager(manager), callback(callback), title(title), imageName(imageName) {}

Menu::Item::~Item() {}

void Menu::Item::setText(const char* newTitle) {
  // Two null titles or two equal strings leave the title untouched; any change between null and
  // text, or between different texts, assigns.
  if (title.isNull() && !newTitle) return;
  if (!title.isNull() && newTitle && strcmp(title.get(), newTitle) == 0) return;
  title.assign(newTitle);
}

void Menu::Item::setKey(uint32_t) {}

void Menu::Item::setImageName(const char* name) { imageName.assign(name); }

bool Menu::Item::isSeparator() const { return title.isNull() && imageName.isNull(); }

Menu::ActionCallback* Menu::Item::findCallback() const {
  if (callback) return callback;
  // The walk stops at the nearest menu with a callback, and it starts only when the item has none
  // of its own.
  for (const ItemManager* menu = manager; menu; menu = menu->getParent()) {
    if (menu->getCallback()) return menu->getCallback();
  }
  return nullptr;
}

Menu::ItemManager::ItemManager(Menu* platform, ActionCallback* callback)
    : platform(platform), callback(callback) {}

Menu::ItemManager::~ItemManager() {
  for (Item* item : items) delete item;
  items.clear();
}

Menu::Item* Menu::ItemManager::insertItem(const char* label, const char* id, Item* before,
                                          uint32_t flags, ActionCallback* itemCallback) {
  ItemList::iterator at = before ? findItem(before) : items.end();
  // A before that is not in this menu reaches the platform as null, so the platform appends,
  // matching the insertion at the end of the list.
  Item* item = platform->createItem(*this, label, id, at == items.end() ? nullptr : before, flags,
                                    itemCallback);
  items.insert(at, item);
  platform->update();
  return item;
}

Menu::ItemList::iterator Menu::ItemManager::findItem(const Item* item) {
  return std::find(items.begin(), items.end(), item);
}

void Menu::ItemManager::removeItem(Item*& item) {
  if (defaultItem == item) defaultItem = nullptr;
  ItemList::iterator at = findItem(item);
  if (at == items.end()) return;
  items.erase(at);
  // The item comes off the platform menu before it is deleted, while the pointer is still valid.
  platform->removeItem(item);
  delete item;
  item = nullptr;
  platform->update();
}

void Menu::ItemManager::removeAllItems() {
  while (!items.empty()) {
    // A copy is needed because removeItem nulls its argument; each pass erases the front item, so
    // the loop ends.
    Item* item = items.front();
    removeItem(item);
  }
  defaultItem = nullptr;
}

void Menu::ItemManager::collectItems(std::vector<Item*>& result, const ItemManager& menu) {
  for (Item* item : menu.items) {
    if (item->isSeparator()) continue;
    result.push_back(item);
    // Depth-first: a submenu's items follow the item that holds them, and a separator's submenu is
    // never visited.
    if (ItemManager* submenu = item->getSubmenu()) collectItems(result, *submenu);
  }
}

Menu::Menu(ActionCallback* callback) : itemManager(this, callback) {}

Menu::~Menu() {}

}  // namespace ui
