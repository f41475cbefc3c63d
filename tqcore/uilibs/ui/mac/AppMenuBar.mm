#include "tqcore/uilibs/ui/mac/AppMenuBar.h"

#import <AppKit/NSApplication.h>
#import <AppKit/NSEvent.h>

#include "gnustep/AppKitCompat.h"
#include "tqcore/base/loc/FormatArgs.h"
#include "tqcore/base/loc/Localize.h"
#include "tqcore/base/os/AppInfo.h"
#include "tqcore/base/plat/Utf8.h"
#include "tqcore/base/tqutil/TqutilTranslations.h"
#include "tqcore/uilibs/ui/UiStrings.h"
#include "tqcore/uilibs/ui/mac/CocoaOps.h"

// Cocoa's, absent in GNUstep: sent only to menus that answer it.
@interface NSMenu (ShowsStateColumn)
- (void)setShowsStateColumn:(BOOL)shows;
@end

namespace ui {

namespace {

// The menu texts come from the "ui_" and "tqutil_" catalogues: keep both
// linked in and registered wherever the bar is.
[[maybe_unused]] const intptr_t catalogues = addBuiltInUiStrings(tqutil::registerTranslations(0));

const uint32_t kShift = 0x2000000;
const uint32_t kCommand = 0x4000000;
const uint32_t kOption = 0x8000000;

// The catalogue text of key formatted with name.
std::string withName(const char* key, const std::string& name) {
  return loc::formatArgs(LOC_TR_RAW(key), loc::FormatArgs().addText(name.c_str())).get();
}

// The item of menu whose submenu is submenu, or null.
Menu::Item* holderOf(MenuMac& menu, Menu::ItemManager* submenu) {
  if (!submenu) return nullptr;
  for (Menu::Item* item : menu.getItems().getItems()) {
    if (item->getSubmenu() == submenu) return item;
  }
  return nullptr;
}

}  // namespace

AppMenuBar::AppMenuBar(Menu::ActionCallback* callback, bool withAbout, bool withPreferences,
                       bool withHide)
    : mainMenu(callback, false, nil),
      displayName(os::AppInfo::getDisplayNameWithMark()) {
  addBuiltInUiStrings();
  tqutil::registerTranslations();
  NSApplication* app = [NSApplication sharedApplication];
  // 1: the application menu, appended, its items auto-enabled.
  Menu::ItemManager* appMenu = nullptr;
  {
    Menu::Item* holder = mainMenu.getItems().insertItem(displayName.c_str(), nullptr, nullptr,
                                                        Menu::Submenu, nullptr);
    [MenuMac::getNSMenuItem(holder) setTarget:nil];
    appMenu = holder->getSubmenu();
    NSMenu* nsAppMenu = static_cast<MenuMac*>(appMenu->getPlatformMenu())->getNSMenu();
    std::string title = displayName;
    plat::stripMnemonic(&title[0]);
    title.resize(strlen(title.c_str()));
    setText(nsAppMenu, title.c_str());
    [nsAppMenu setAutoenablesItems:YES];
    if ([nsAppMenu respondsToSelector:@selector(setShowsStateColumn:)])
      [nsAppMenu setShowsStateColumn:YES];
  }
  appSlots.menu = appMenu;
  // 2: Quit.
  quit = addAction(appSlots, 4, withName("ui_appmenubar_appmenu_quit", displayName).c_str(),
                   @selector(terminate:), 'q' | kCommand);
  // 3: the Window menu, then the Edit menu before it.
  window = insertMenu(LOC_TR("ui_menu_window"), nullptr, true);
  edit = insertMenu(LOC_TR("ui_menu_edit"), window, true);
  // 4: NSApp's menus.
  NSMenu* nsAppMenu = static_cast<MenuMac*>(appMenu->getPlatformMenu())->getNSMenu();
  NSMenu* nsWindowMenu = static_cast<MenuMac*>(window->getPlatformMenu())->getNSMenu();
  [app setMainMenu:mainMenu.getNSMenu()];
  if ([app respondsToSelector:@selector(setAppleMenu:)])
    [app performSelector:@selector(setAppleMenu:) withObject:nsAppMenu];
  [app setWindowsMenu:nsWindowMenu];
  // 5: the items asked for.
  if (withAbout) makeAbout(nullptr);
  if (withPreferences) {
    preferences = insertInSlot(appSlots, 2, LOC_TR("ui_appmenubar_appmenu_preferences"), nullptr,
                               0, nullptr);
    preferences->setKey(',' | kCommand);
  }
  if (withHide) {
    addAction(appSlots, 3, withName("ui_appmenubar_appmenu_hide", displayName).c_str(),
              @selector(hide:), 'h' | kCommand);
    addAction(appSlots, 3, LOC_TR("ui_appmenubar_appmenu_hideothers"),
              @selector(hideOtherApplications:), 'h' | kCommand | kOption);
    addAction(appSlots, 3, LOC_TR("ui_appmenubar_appmenu_showall"),
              @selector(unhideAllApplications:), 0);
  }
  // 6: the Edit and Window items.
  SlotGroup& editGroup = editSlots();
  addAction(editGroup, 1, LOC_TR("ui_appmenubar_editmenu_undo"), @selector(undo:), 'z' | kCommand);
  addAction(editGroup, 1, LOC_TR("ui_appmenubar_editmenu_redo"), @selector(redo:),
            'z' | kCommand | kShift);
  addAction(editGroup, 2, LOC_TR("tqutil_editmenu_cut"), @selector(cut:), 'x' | kCommand);
  addAction(editGroup, 2, LOC_TR("tqutil_editmenu_copy"), @selector(copy:), 'c' | kCommand);
  addAction(editGroup, 2, LOC_TR("tqutil_editmenu_paste"), @selector(paste:), 'v' | kCommand);
  addAction(editGroup, 2, LOC_TR("ui_appmenubar_editmenu_delete"), @selector(delete:), 0);
  addAction(editGroup, 2, LOC_TR("tqutil_editmenu_select_all"), @selector(selectAll:),
            'a' | kCommand);
  SlotGroup& windowGroup = windowSlots();
  addAction(windowGroup, 1, LOC_TR("ui_appmenubar_windowmenu_close"), @selector(performClose:),
            'w' | kCommand);
  addAction(windowGroup, 1, LOC_TR("ui_appmenubar_windowmenu_minimize"),
            @selector(performMiniaturize:), 'm' | kCommand);
  addAction(windowGroup, 1, LOC_TR("ui_appmenubar_windowmenu_zoom"), @selector(performZoom:), 0);
  addAction(windowGroup, 2, LOC_TR("ui_appmenubar_windowmenu_bringalltofront"),
            @selector(arrangeInFront:), 0);
}

AppMenuBar::~AppMenuBar() {
  NSApplication* app = [NSApplication sharedApplication];
  if ([app mainMenu] == mainMenu.getNSMenu()) [app setMainMenu:nil];
}

Menu::Item* AppMenuBar::addAction(SlotGroup& group, int slot, const char* text, SEL action,
                                  uint32_t key) {
  Menu::Item* item = insertInSlot(group, slot, text, nullptr, 0, nullptr);
  NSMenuItem* nsItem = MenuMac::getNSMenuItem(item);
  [nsItem setAction:action];
  [nsItem setTarget:nil];
  if (key) item->setKey(key);
  return item;
}

Menu::Item* AppMenuBar::makeAbout(Menu::ActionCallback* itemCallback) {
  if (!about) {
    about = insertInSlot(appSlots, 1,
                         withName("ui_appmenubar_appmenu_about", displayName).c_str(), nullptr, 0,
                         itemCallback);
  }
  return about;
}

Menu::Item* AppMenuBar::aboutItem(int, Menu::ActionCallback* itemCallback) {
  return makeAbout(itemCallback);
}

Menu::ItemManager* AppMenuBar::insertMenu(const char* title, Menu::ItemManager* before,
                                          bool autoenable) {
  Menu::Item* holder = mainMenu.getItems().insertItem(title, nullptr, holderOf(mainMenu, before),
                                                      Menu::Submenu, nullptr);
  [MenuMac::getNSMenuItem(holder) setTarget:nil];
  Menu::ItemManager* submenu = holder->getSubmenu();
  NSMenu* nsMenu = static_cast<MenuMac*>(submenu->getPlatformMenu())->getNSMenu();
  std::string cleaned = title ? title : "";
  if (!cleaned.empty()) {
    plat::stripMnemonic(&cleaned[0]);
    cleaned.resize(strlen(cleaned.c_str()));
  }
  setText(nsMenu, cleaned.c_str());
  [nsMenu setAutoenablesItems:autoenable ? YES : NO];
  if ([nsMenu respondsToSelector:@selector(setShowsStateColumn:)])
    [nsMenu setShowsStateColumn:YES];
  return submenu;
}

Menu::ItemManager* AppMenuBar::fileMenu() {
  if (!file) file = insertMenu(LOC_TR("ui_menu_file"), editMenu(), false);
  return file;
}

Menu::ItemManager* AppMenuBar::viewMenu() {
  if (!view) view = insertMenu(LOC_TR("ui_menu_view"), windowMenu(), true);
  return view;
}

Menu::ItemManager* AppMenuBar::helpMenu() {
  if (!help) help = insertMenu(LOC_TR("ui_menu_help"), nullptr, false);
  return help;
}

Menu::ItemManager* AppMenuBar::createSubmenu(const char* label) { return addMenu(label, nullptr); }

Menu::ItemManager* AppMenuBar::addMenu(const char* title, Menu::ItemManager* before) {
  return insertMenu(title, before ? before : windowMenu(), false);
}

void AppMenuBar::collectItems(std::vector<Menu::Item*>& result) {
  Menu::ItemManager::collectItems(result, mainMenu.getItems());
}

Menu::Item* AppMenuBar::addAppMenuItem(int group, Menu::ActionCallback* itemCallback) {
  return insertInSlot(appSlots, group, "", nullptr, 0, itemCallback);
}

}  // namespace ui
