/*
 * Items are kept in a vector in display order, and each headless item can own a submenu whose
 * items hang under the manager that created the item. describe walks that tree depth first,
 * reaching each submenu through its platform menu. getWidth measures titles with the headless text
 * metrics, and that width is what the popup hands on when it is shown below an element. The popup
 * menu registers itself under its name when constructed and unregisters when destroyed.
 */
#include "tqcore/uilibs/mui/headless/MenuHeadless.h"

#include <algorithm>

#include "tqcore/base/plat/AssertionFail.h"
#include "tqcore/uilibs/mui/MuiMenus.h"
#include "tqcore/uilibs/mui/headless/HeadlessText.h"

namespace ui {

MenuHeadless::Item::Item(ItemManager* manager, const char* title, const char* imageName,
                         uint32_t flags, ActionCallback* callback)
    : Menu::Item(manager, title, imageName, callback) {
  // An item with neither a title nor an image name returns before the Submenu flag is checked, so
  // it never owns a submenu.
  if (!title && !imageName) return;
  if (flags & Submenu) {
    submenu.reset(new MenuHeadless(callback));
    submenu->getItems().setParent(manager);
  }
}

Menu::ItemManager* MenuHeadless::Item::getSubmenu() const {
  return submenu ? &submenu->getItems() : nullptr;
}

Menu::Item* MenuHeadless::createItem(ItemManager& manager, const char* label, const char* id,
                                     Menu::Item* before, uint32_t flags,
                                     ActionCallback* callback) {
  auto at = shown.end();
  // Without before, at stays at the end and the item is appended. A before that is not shown here
  // is a fatal assertion. id is passed on as the item's image name.
  if (before) {
    at = std::find(shown.begin(), shown.end(), before);
    int index = at == shown.end() ? -1 : int(at - shown.begin());
    PLAT_ASSERT(index >= 0);
  }
  Item* item = new Item(&manager, label, id, flags, callback);
  shown.insert(at, item);
  return item;
}

void MenuHeadless::removeItem(Menu::Item* item) {
  // This erases every occurrence of the item from the display order but does not delete the item.
  shown.erase(std::remove(shown.begin(), shown.end(), item), shown.end());
}

int MenuHeadless::getWidth() const {
  int width = 0;
  for (const Menu::Item* item : shown) {
    if (!item->getTitle()) continue;
    // Untitled items are skipped. Each title is measured unwrapped at size 120, so its mnemonic
    // markers do not count. A menu with no titles has width 0.
    width = std::max(width, mui::headless::measureText(item->getTitle(), -1, 120).width);
  }
  return width;
}

namespace {

void describeInto(const MenuHeadless& menu, int depth, std::string& out) {
  for (const Menu::Item* item : menu.getShown()) {
    // Each level of nesting indents by two spaces, and a separator line is indented too.
    out.append(size_t(depth) * 2, ' ');
    if (item->isSeparator()) {
      out += "-\n";
      continue;
    }
    out += item->getTitle() ? item->getTitle() : "";
    if (!item->isEnabled()) out += " [disabled]";
    if (item->isChecked()) out += " [checked]";
    out += "\n";
    if (Menu::ItemManager* submenu = item->getSubmenu()) {
      // This relies on each submenu's platform menu being a MenuHeadless, as the item constructor
      // creates them.
      describeInto(static_cast<const MenuHeadless&>(*submenu->getPlatformMenu()), depth + 1, out);
    }
  }
}

}  // namespace

std::string MenuHeadless::describe() const {
  std::string out;
  describeInto(*this, 0, out);
  return out;
}

MenuBarHeadless::~MenuBarHeadless() {}

Menu::ItemManager* MenuBarHeadless::createSubmenu(const char* label) {
  // The Submenu flag makes the new item build its own submenu, and that submenu's manager is what
  // this returns.
  Menu::Item* item = mainMenu.getItems().insertItem(label, nullptr, nullptr, Menu::Submenu, nullptr);
  return item->getSubmenu();
}

void MenuBarHeadless::collectItems(std::vector<Menu::Item*>& result) {
  Menu::ItemManager::collectItems(result, mainMenu.getItems());
}

}  // namespace ui

namespace mui {

MuPopupMenuHeadless::MuPopupMenuHeadless(const char* name, ui::Menu::ActionCallback* receiver)
    : name(name ? name : ""), menu(receiver) {
  registerPopupMenu(name, &menu);
}

MuPopupMenuHeadless::~MuPopupMenuHeadless() { unregisterPopupMenu(name.c_str(), &menu); }

void MuPopupMenuHeadless::popupBelow(MuElement* element, int alignment) {
  // The menu's widest title is passed to showBelow as the popup's width.
  showBelow(element, alignment, menu.getWidth());
}

}  // namespace mui
