#include "tqcore/uilibs/ui/mac/MenuMac.h"

#import <AppKit/NSApplication.h>
#import <AppKit/NSEvent.h>

#include <string>

#include "gnustep/AppKitCompat.h"
#include "tqcore/base/plat/AssertionFail.h"
#include "tqcore/base/plat/Exception.h"
#include "tqcore/base/plat/LogSrc.h"
#include "tqcore/base/plat/Utf8.h"
#include "tqcore/base/tqutil/Keyboard.h"
#include "tqcore/uilibs/ui/mac/CocoaOps.h"
#include "tqcore/uilibs/ui/mac/NamedNSImage.h"

namespace {

plat::LogSrc& menuLog() {
  static plat::LogSrc* log = new plat::LogSrc("MenuMac");  // used until exit
  return *log;
}
// Built before main at the latest, so that a later "Log" setting reaches it.
plat::LogSrc& forceMenuLog = menuLog();

NSString* charString(uint32_t c) {
  if (!c) return @"";
  if (c < 0x10000) {
    unichar unit = static_cast<unichar>(c);
    return [NSString stringWithCharacters:&unit length:1];
  }
  c -= 0x10000;
  unichar units[2] = {static_cast<unichar>(0xD800 + (c >> 10)),
                      static_cast<unichar>(0xDC00 + (c & 0x3FF))};
  return [NSString stringWithCharacters:units length:2];
}

}  // namespace

@implementation MenuItemOC

- (void)itemClicked:(id)sender {
  (void)sender;
  if (!cxx)
    return;
  [NSApp activateIgnoringOtherApps:YES];
  ui::Menu::ActionCallback* callback = cxx->findCallback();
  if (!callback || !cxx->isEnabled())
    return;
  try {
    callback->menuAction(cxx);
  } catch (const plat::Exception& e) {
    menuLog().error("Unhandled exception: %s", e.str());
  }
}

@end

namespace ui {

MenuMac::Item::Item(MenuMac* menu, ItemManager* manager, const char* title, const char* imageName,
                    uint32_t flags, ActionCallback* callback)
    : Menu::Item(manager, title, imageName, callback), menu(menu) {
  if (!title) {
    // GNUstep declares separatorItem as id<NSMenuItem>; it is an NSMenuItem.
    item.reset((NSMenuItem*)[NSMenuItem separatorItem]);
    return;
  }
  target = BridgePtr<MenuItemOC>([[MenuItemOC alloc] init], this);
  item.resetAdopting(
      [[NSMenuItem alloc] initWithTitle:@"" action:@selector(itemClicked:) keyEquivalent:@""]);
  if (imageName) {
    NamedNSImagePtr image = getNamedImage(imageName, packImageSize(16, 16));
    [item.get() setImage:image->image.get()];
  }
  if (flags & Submenu) {
    submenu.reset(new MenuMac(callback, menu->hasMnemonicKeys(), nil));
    submenu->getItems().setParent(manager);
    [item.get() setSubmenu:submenu->getNSMenu()];
  }
  [item.get() setTarget:target.get()];
  [item.get() setKeyEquivalentModifierMask:0];
  // The base has the title already: show it.
  std::string cleaned(title);
  setMnemonicKey(item.get(), &cleaned[0], menu->hasMnemonicKeys());
  cleaned.resize(strlen(cleaned.c_str()));
  ui::setText(item.get(), cleaned.c_str());
}

// Then the members go: the target's way back is cut and the target
// released, the item released, the submenu deleted.
MenuMac::Item::~Item() { [item.get() setTarget:nil]; }

void MenuMac::Item::setText(const char* newTitle) {
  Menu::Item::setText(newTitle);
  if (!target) return;  // a separator has no title to show
  std::string cleaned(newTitle ? newTitle : "");
  if (!cleaned.empty()) {
    setMnemonicKey(item.get(), &cleaned[0], menu->hasMnemonicKeys());
    cleaned.resize(strlen(cleaned.c_str()));
  }
  ui::setText(item.get(), cleaned.c_str());
}

void MenuMac::Item::setKey(uint32_t keyCode) {
  [item.get() setKeyEquivalent:charString(tqutil::keysymToKeyEquivalent(keyCode & 0x1FFFFFF))];
  NSUInteger mask = 0;
  if (keyCode & 0x2000000) mask |= NSEventModifierFlagShift;
  if (keyCode & 0x4000000) mask |= NSEventModifierFlagCommand;
  if (keyCode & 0x8000000) mask |= NSEventModifierFlagOption;
  [item.get() setKeyEquivalentModifierMask:mask];
}

void MenuMac::Item::setImageName(const char* name) {
  Menu::Item::setImageName(name);
  if (!target) return;
  [item.get() setImage:name ? getNamedImage(name, packImageSize(16, 16))->image.get() : nil];
}

void MenuMac::Item::setEnabled(bool enabled) { [item.get() setEnabled:enabled ? YES : NO]; }

bool MenuMac::Item::isEnabled() const { return [item.get() isEnabled]; }

void MenuMac::Item::setChecked(bool checked) {
  [item.get() setState:checked ? NSControlStateValueOn : NSControlStateValueOff];
}

bool MenuMac::Item::isChecked() const { return [item.get() state] != 0; }

Menu::ItemManager* MenuMac::Item::getSubmenu() const {
  return submenu ? &submenu->getItems() : nullptr;
}

MenuMac::MenuMac(ActionCallback* callback, bool mnemonicKeys, NSMenu* nsMenu)
    : Menu(callback),
      menu(nsMenu ? RetainPtr<NSMenu>(nsMenu)
                  : RetainPtr<NSMenu>::adopt([[NSMenu alloc] initWithTitle:@""])),
      mnemonicKeys(mnemonicKeys) {
  [menu.get() setAutoenablesItems:NO];
}

MenuMac::~MenuMac() {
  getItems().removeAllItems();
  // Then the member releases the NSMenu.
}

Menu::Item* MenuMac::createItem(ItemManager& manager, const char* label, const char* id,
                                Menu::Item* before, uint32_t flags, ActionCallback* callback) {
  NSInteger index = [menu.get() numberOfItems];
  if (before) {
    index = [menu.get() indexOfItem:getNSMenuItem(before)];
    PLAT_ASSERT(index >= 0);
  }
  Item* item = new Item(this, &manager, label, id, flags, callback);
  [menu.get() insertItem:item->getNSMenuItem() atIndex:index];
  return item;
}

void MenuMac::popupAtMouse() { popupAt([NSEvent mouseLocation]); }

void MenuMac::popupAt(NSPoint point) {
  [menu.get() popUpMenuPositioningItem:nil atLocation:point inView:nil];
}

int MenuMac::getWidth() const { return int([menu.get() size].width); }

void MenuMac::removeItem(Menu::Item* item) {
  NSMenuItem* nsItem = getNSMenuItem(item);
  if ([menu.get() indexOfItem:nsItem] >= 0) [menu.get() removeItem:nsItem];
}

}  // namespace ui
