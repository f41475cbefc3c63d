// ui::MenuBar: the application's single menu bar with its standard File,
// Edit, View, Window and Help menus (each made on first use), the About
// item and numbered item slots. Slots keep the items of several owners in
// a stable order whatever the order of adding: each slot is a section of
// its menu, sections follow their slot numbers and are kept apart by
// separators. The platform menu bar (ui::AppMenuBar on the Mac, the
// headless one in tests) makes the submenus and lists every item.
//
//   ui::MenuBar* bar = dialog->getMenuBar(receiver);
//   ui::MenuBar::insertInSlot(bar->fileSlots(), 5, "&Quit", nullptr, 0, nullptr);
//   ui::MenuBar::insertInSlot(bar->fileSlots(), 1, "&Open", nullptr, 0, nullptr);
//   // File: Open, separator, Quit
#pragma once

#include <cstdint>
#include <vector>

#include "tqcore/uilibs/ui/Menu.h"

namespace ui {

class MenuBar {
public:
  // A menu and the first item of each slot's section by slot number (a
  // separator when one opens the section; null for an empty slot).
  struct SlotGroup {
    Menu::ItemManager* menu = nullptr;
    std::vector<Menu::Item*> slots;
  };

  // No menus, items or slots yet; becomes the single instance (a second
  // one is the fatal assertion "!inst_").
  MenuBar();
  // Stops being the instance.
  virtual ~MenuBar();
  MenuBar(const MenuBar&) = delete;
  MenuBar& operator=(const MenuBar&) = delete;

  // The single instance, or null.
  static MenuBar* instance();

  // The slot group of each standard menu, bound to the menu (made first
  // when it is missing).
  virtual SlotGroup& fileSlots();
  virtual SlotGroup& editSlots();
  virtual SlotGroup& viewSlots();
  virtual SlotGroup& windowSlots();
  virtual SlotGroup& helpSlots();
  // The standard menus, each made once with the translated title
  // ("ui_menu_file" gives "&File" in English) by createSubmenu.
  virtual Menu::ItemManager* fileMenu();
  virtual Menu::ItemManager* editMenu();
  virtual Menu::ItemManager* viewMenu();
  virtual Menu::ItemManager* windowMenu();
  virtual Menu::ItemManager* helpMenu();
  // Made once, with the text of "ui_menu_about", in the Help slots at slot;
  // callback (may be null) hears of clicks.
  virtual Menu::Item* aboutItem(int slot, Menu::ActionCallback* callback);
  // Made once each with label in the File slots at slot, then kept.
  virtual Menu::Item* preferencesItem(const char* label, int slot);
  virtual Menu::Item* exitItem(const char* label, int slot);
  // A new item with label in the File slots at slot.
  virtual Menu::Item* addFileItem(const char* label, int slot, uint32_t flags);

  // The platform's: a submenu titled label in the bar, and every item of
  // the bar flattened (Menu::ItemManager::collectItems of its main menu).
  virtual Menu::ItemManager* createSubmenu(const char* label) = 0;
  virtual void collectItems(std::vector<Menu::Item*>& result) = 0;

  // Inserts an item into slot n (0 or more; a negative slot is the fatal
  // assertion "n >= 0") of group and answers it. Into an occupied slot it
  // goes at the end of the section; an empty slot opens a new section, with
  // a separator between it and its neighbours.
  static Menu::Item* insertInSlot(SlotGroup& group, int n, const char* label, const char* id,
                                  uint32_t flags, Menu::ActionCallback* callback);

protected:
  // The standard menus; a platform bar may fill them when it builds them
  // itself.
  Menu::ItemManager* file = nullptr;
  Menu::ItemManager* edit = nullptr;
  Menu::ItemManager* view = nullptr;
  Menu::ItemManager* window = nullptr;
  Menu::ItemManager* help = nullptr;

private:
  SlotGroup& bound(SlotGroup& group, Menu::ItemManager* menu);
  Menu::ItemManager* standardMenu(Menu::ItemManager*& menu, const char* key);

  Menu::Item* about = nullptr;
  Menu::Item* preferences = nullptr;
  Menu::Item* exit = nullptr;
  SlotGroup fileGroup, editGroup, viewGroup, windowGroup, helpGroup;
};

}  // namespace ui
