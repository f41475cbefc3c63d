/*
 * Keeps the one menu bar instance, makes each standard menu on first use through the platform's
 * createSubmenu, and places items into numbered sections of a menu. Each of the five slot-group
 * getters rebinds its group to the current menu before insertInSlot uses it. insertInSlot first
 * forgets entries whose items have left the menu, then takes the next occupied slot above the
 * target as its anchor. The About, Preferences and Exit items are cached and made again only once
 * their menu no longer lists them.
 */
#include "tqcore/uilibs/ui/MenuBar.h"

#include "tqcore/base/loc/Localize.h"
#include "tqcore/base/plat/AssertionFail.h"
#include "tqcore/uilibs/ui/UiStrings.h"

namespace ui {

namespace {

// The bar made last and not yet destroyed; the constructor's assertion keeps it to one at a time.
MenuBar* inst_ = nullptr;

// Whether item is still one of menu's: items can be removed through the
// menu's own list, behind the bar's back.
bool stillIn(Menu::ItemManager* menu, Menu::Item* item) {
  return item && menu && menu->findItem(item) != menu->getItems().end();
}

// Forgets the entries whose items have been removed meanwhile, so that no
// removed item is used as an anchor; such a slot counts as empty again.
void forgetRemoved(MenuBar::SlotGroup& group) {
  for (Menu::Item*& entry : group.slots)
    if (entry && !stillIn(group.menu, entry)) entry = nullptr;
}

}  // namespace

MenuBar::MenuBar() {
  PLAT_ASSERT(!inst_);
  inst_ = this;
  // Registers the "ui_" catalogue before any standard menu asks LOC_TR for its title.
  addBuiltInUiStrings();
}

MenuBar::~MenuBar() {
  // Leaves inst_ alone when it names some other bar.
  if (inst_ == this) inst_ = nullptr;
}

MenuBar* MenuBar::instance() { return inst_; }

// Rebound on every call, because a platform bar may fill the menu fields itself after
// construction.
MenuBar::SlotGroup& MenuBar::bound(SlotGroup& group, Menu::ItemManager* menu) {
  group.menu = menu;
  return group;
}

MenuBar::SlotGroup& MenuBar::fileSlots() { return bound(fileGroup, fileMenu()); }
MenuBar::SlotGroup& MenuBar::editSlots() { return bound(editGroup, editMenu()); }
MenuBar::SlotGroup& MenuBar::viewSlots() { return bound(viewGroup, viewMenu()); }
MenuBar::SlotGroup& MenuBar::windowSlots() { return bound(windowGroup, windowMenu()); }
MenuBar::SlotGroup& MenuBar::helpSlots() { return bound(helpGroup, helpMenu()); }

Menu::ItemManager* MenuBar::standardMenu(Menu::ItemManager*& menu, const char* key) {
  // menu is the member itself, taken by reference, so the submenu is made only while it is null
  // and kept afterwards; key is translated at that moment.
  if (!menu) menu = createSubmenu(LOC_TR(key));
  return menu;
}

Menu::ItemManager* MenuBar::fileMenu() { return standardMenu(file, "ui_menu_file"); }
Menu::ItemManager* MenuBar::editMenu() { return standardMenu(edit, "ui_menu_edit"); }
Menu::ItemManager* MenuBar::viewMenu() { return standardMenu(view, "ui_menu_view"); }
Menu::ItemManager* MenuBar::windowMenu() { return standardMenu(window, "ui_menu_window"); }
Menu::ItemManager* MenuBar::helpMenu() { return standardMenu(help, "ui_menu_help"); }

Menu::Item* MenuBar::aboutItem(int slot, Menu::ActionCallback* callback) {
  // A cached item that its menu no longer lists is dropped, so that a new one is made; otherwise
  // slot and callback are ignored on later calls.
  if (about && !stillIn(help, about)) about = nullptr;
  if (!about) about = insertInSlot(helpSlots(), slot, LOC_TR("ui_menu_about"), nullptr, 0, callback);
  return about;
}

Menu::Item* MenuBar::preferencesItem(const char* label, int slot) {
  // Same rule as aboutItem: label and slot count only when the item is made.
  if (preferences && !stillIn(file, preferences)) preferences = nullptr;
  if (!preferences) preferences = insertInSlot(fileSlots(), slot, label, nullptr, 0, nullptr);
  return preferences;
}

Menu::Item* MenuBar::exitItem(const char* label, int slot) {
  if (exit && !stillIn(file, exit)) exit = nullptr;
  if (!exit) exit = insertInSlot(fileSlots(), slot, label, nullptr, 0, nullptr);
  return exit;
}

Menu::Item* MenuBar::addFileItem(const char* label, int slot, uint32_t flags) {
  // Unlike the cached items, this makes a new item on every call.
  return insertInSlot(fileSlots(), slot, label, nullptr, flags, nullptr);
}

Menu::Item* MenuBar::insertInSlot(SlotGroup& group, int n, const char* label, const char* id,
                                  uint32_t flags, Menu::ActionCallback* callback) {
  PLAT_ASSERT(n >= 0);
  PLAT_ASSERT(group.menu);
  // Must come before any slot is read, or a removed item could become the anchor.
  forgetRemoved(group);
  std::vector<Menu::Item*>& slots = group.slots;
  // Grows the vector so that slots[n] exists; with n = 5 and two entries it becomes six long, and
  // the new entries are null.
  if (slots.size() < size_t(n) + 1) slots.resize(size_t(n) + 1, nullptr);
  // The first item of the next section, or the end of the menu.
  size_t above = size_t(n) + 1;
  while (above < slots.size() && !slots[above]) above++;
  // Null when no later slot is occupied. As the header's example shows, insertItem puts the new
  // item in front of its anchor, and a null anchor means the end of the menu.
  Menu::Item* anchor = above < slots.size() ? slots[above] : nullptr;
  Menu::ItemManager& menu = *group.menu;

  // Occupied slot: the item goes in front of the next section's first item, which is the end of
  // section n.
  if (slots[size_t(n)]) return menu.insertItem(label, id, anchor, flags, callback);
  bool below = false;
  // Whether an earlier slot holds a section, which would then need a separator after it.
  for (int i = 0; i < n && !below; i++) below = slots[size_t(i)] != nullptr;
  if (below) {
    // The separator closes the section below and becomes slot n's first item; the label follows
    // it, both in front of anchor.
    slots[size_t(n)] = menu.insertItem(nullptr, nullptr, anchor, 0, nullptr);
    return menu.insertItem(label, id, anchor, flags, callback);
  }
  if (anchor) {
    // The separator opens the section above; the new item opens the menu.
    Menu::Item* separator = menu.insertItem(nullptr, nullptr, anchor, 0, nullptr);
    // Example: Quit at slot 5, then Open at slot 1. The anchor is Quit; a separator goes in front
    // of it and replaces it as slot 5's entry, and Open goes in front of the separator.
    slots[above] = separator;
    slots[size_t(n)] = menu.insertItem(label, id, separator, flags, callback);
    return slots[size_t(n)];
  }
  // First section of a group with no other sections: appended.
  slots[size_t(n)] = menu.insertItem(label, id, nullptr, flags, callback);
  return slots[size_t(n)];
}

}  // namespace ui
