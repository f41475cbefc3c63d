// ui::MenuMac: the Cocoa menu of the ui layer, an NSMenu whose items are
// NSMenuItems. Clicks come back through a MenuItemOC target to the item's
// ui::Menu::ActionCallback (else the nearest menu's up the chain); a
// disabled item does nothing even when Cocoa delivers its click.
// With mnemonic keys on, the character after "&" in a title becomes the
// item's key equivalent ("&Apply" gets "a"). Objective-C++; main thread.
//   ui::MenuMac menu(&receiver, true, nil);
//   ui::Menu::Item* apply = menu.getItems().insertItem("&Apply", nullptr, nullptr, 0, nullptr);
//   [NSApp setMainMenu:menu.getNSMenu()];
#pragma once

#import <AppKit/NSMenu.h>
#import <AppKit/NSMenuItem.h>

#include <memory>

#include "tqcore/uilibs/ui/Menu.h"
#include "tqcore/uilibs/ui/mac/BridgePtr.h"
#include "tqcore/uilibs/ui/mac/RetainPtr.h"

@class MenuItemOC;

namespace ui {

class MenuMac : public Menu {
public:
  class Item : public Menu::Item {
  public:
    // A separator without title and image name; with flag Submenu a
    // submenu whose callback is callback and whose parent is manager.
    Item(MenuMac* menu, ItemManager* manager, const char* title, const char* imageName,
         uint32_t flags, ActionCallback* callback);
    ~Item() override;

    void setText(const char* title) override;
    void setKey(uint32_t keyCode) override;
    void setImageName(const char* name) override;
    void setEnabled(bool enabled) override;
    bool isEnabled() const override;
    void setChecked(bool checked) override;
    bool isChecked() const override;
    ItemManager* getSubmenu() const override;

    NSMenuItem* getNSMenuItem() const { return item.get(); }
    MenuMac* getSubmenuMenu() const { return submenu.get(); }

  private:
    MenuMac* menu;            // the menu that shows it, not owned
    // Declared in the reverse order of their going.
    std::unique_ptr<MenuMac> submenu;
    RetainPtr<NSMenuItem> item;
    BridgePtr<MenuItemOC> target;  // nil for a separator
  };

  // Takes nsMenu (retained) or makes a new one; items are not auto-enabled.
  MenuMac(ActionCallback* callback, bool mnemonicKeys, NSMenu* nsMenu);
  // Deletes the items, then releases the NSMenu.
  ~MenuMac() override;

  // Inserts the NSMenuItem before before, which must be shown in this menu
  // (fatal assertion "index >= 0" otherwise), or at the end.
  Menu::Item* createItem(ItemManager& manager, const char* label, const char* id,
                         Menu::Item* before, uint32_t flags, ActionCallback* callback) override;
  void removeItem(Menu::Item* item) override;
  void update() override {}

  // Shows the menu with its top-left corner at the mouse, or at point in
  // Cocoa screen coordinates (origin at the bottom left), and returns when it
  // closes.
  void popupAtMouse();
  void popupAt(NSPoint point);
  // The menu's width in points, truncated.
  int getWidth() const;

  NSMenu* getNSMenu() const { return menu.get(); }
  bool hasMnemonicKeys() const { return mnemonicKeys; }
  static NSMenuItem* getNSMenuItem(Menu::Item* item) {
    return static_cast<Item*>(item)->getNSMenuItem();
  }

private:
  RetainPtr<NSMenu> menu;
  bool mnemonicKeys;
};

}  // namespace ui

// The target of a MenuMac item's NSMenuItem: "itemClicked:" reaches the
// item's callback while cxx is set.
@interface MenuItemOC : NSObject {
@public
  ui::MenuMac::Item* cxx;  // not owned; cleared when the item goes
}
- (void)itemClicked:(id)sender;
@end
