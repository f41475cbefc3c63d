// ui::AppMenuBar: the application's main menu on Cocoa. It builds the
// application menu (About, Preferences, Hide, Hide Others, Show All, Quit
// with Command-Q), the Edit menu (Undo, Redo, Cut, Copy, Paste, Delete,
// Select All) and the Window menu (Close, Minimize, Zoom, Bring All to
// Front), whose items send their standard Cocoa actions down the
// responder chain; the File, View and Help menus come on first request,
// each once. About and Preferences reach the bar's action callback.
// Objective-C++; main thread.
//   ui::AppMenuBar bar(&controller, true, false, true);
//   ui::Menu::Item* about = bar.aboutItem(0, nullptr);  // "About <name>"
#pragma once

#import <AppKit/NSMenu.h>

#include <string>

#include "tqcore/uilibs/ui/MenuBar.h"
#include "tqcore/uilibs/ui/mac/MenuMac.h"

namespace ui {

class AppMenuBar : public MenuBar {
public:
  // callback (not owned) hears of the About and Preferences items; the
  // flags ask for those items and for the Hide items. Becomes NSApp's main
  // menu.
  AppMenuBar(Menu::ActionCallback* callback, bool withAbout, bool withPreferences, bool withHide);
  ~AppMenuBar() override;

  // File before Edit, View before Window, Help at the end.
  Menu::ItemManager* fileMenu() override;
  Menu::ItemManager* viewMenu() override;
  Menu::ItemManager* helpMenu() override;
  // The application menu's About item (made at group 1 when the
  // constructor was not asked for it; callback, when given, hears of it).
  // slot is not used: the item's place is fixed.
  Menu::Item* aboutItem(int slot, Menu::ActionCallback* callback) override;

  // A menu titled label before the Window menu.
  Menu::ItemManager* createSubmenu(const char* label) override;
  void collectItems(std::vector<Menu::Item*>& result) override;

  // A menu titled title before the menu before (null: before the Window
  // menu), items not auto-enabled.
  Menu::ItemManager* addMenu(const char* title, Menu::ItemManager* before);
  // An item with an empty title at the end of group of the application
  // menu, for the caller to fill.
  Menu::Item* addAppMenuItem(int group, Menu::ActionCallback* callback);

  MenuMac& getMainMenu() { return mainMenu; }
  Menu::ItemManager* getAppMenu() const { return appSlots.menu; }
  Menu::Item* getQuitItem() const { return quit; }
  Menu::Item* getPreferencesItem() const { return preferences; }

private:
  Menu::ItemManager* insertMenu(const char* title, Menu::ItemManager* before, bool autoenable);
  Menu::Item* addAction(SlotGroup& group, int slot, const char* text, SEL action,
                        uint32_t key);
  Menu::Item* makeAbout(Menu::ActionCallback* callback);

  MenuMac mainMenu;
  std::string displayName;
  SlotGroup appSlots;
  Menu::Item* quit = nullptr;
  Menu::Item* about = nullptr;
  Menu::Item* preferences = nullptr;
};

}  // namespace ui
