#include "tqcore/uilibs/ui/mac/MenuMac.h"

#import <AppKit/NSWindow.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gnustep/AppKitCompat.h"
#include "testsupport/GuiApp.h"
#include "testsupport/gui/GuiTest.h"
#include "testsupport/LogCapture.h"
#include "tqcore/base/os/AutoreleasePool.h"
#include "tqcore/base/plat/Exception.h"

namespace {

struct Recorder : ui::Menu::ActionCallback {
  void menuAction(ui::Menu::Item* item) override {
    clicked.push_back(item);
    if (throwPlat) throw plat::Exception("boom");
  }
  std::vector<ui::Menu::Item*> clicked;
  bool throwPlat = false;
};

void click(ui::Menu::Item* item) {
  NSMenuItem* nsItem = ui::MenuMac::getNSMenuItem(item);
  [[nsItem target] performSelector:[nsItem action] withObject:nsItem];
}

TEST(MenuMac, MnemonicMarkersBecomeKeysOnlyWhenAsked) {
  os::AutoreleasePool pool;
  testsupport::sharedTestApp();
  struct Case {
    bool mnemonicKeys;
    const char* title;
    const char* shown;
    const char* key;
  } cases[] = {
      {true, "&Apply", "Apply", "a"},
      {true, "Save &As && Exit", "Save As & Exit", "a"},
      {true, "Plain", "Plain", ""},
      {false, "&Apply", "Apply", ""},
  };
  for (const Case& c : cases) {
    ui::MenuMac menu(nullptr, c.mnemonicKeys, nil);
    ui::Menu::Item* item = menu.getItems().insertItem(c.title, nullptr, nullptr, 0, nullptr);
    NSMenuItem* nsItem = ui::MenuMac::getNSMenuItem(item);
    EXPECT_STREQ([[nsItem title] UTF8String], c.shown) << c.title;
    EXPECT_STREQ([[nsItem keyEquivalent] UTF8String], c.key) << c.title;
    EXPECT_EQ([nsItem keyEquivalentModifierMask], 0u) << c.title;
    EXPECT_STREQ(item->getTitle(), c.title);
    EXPECT_EQ([nsItem target] != nil, true);
    EXPECT_TRUE(sel_isEqual([nsItem action], @selector(itemClicked:)));
  }
  ui::MenuMac menu(nullptr, true, nil);
  EXPECT_FALSE([menu.getNSMenu() autoenablesItems]);
}

TEST(MenuMac, KeysStateAndOrder) {
  os::AutoreleasePool pool;
  testsupport::sharedTestApp();
  ui::MenuMac menu(nullptr, false, nil);
  ui::Menu::ItemManager& items = menu.getItems();
  ui::Menu::Item* quit = items.insertItem("Quit", nullptr, nullptr, 0, nullptr);
  ui::Menu::Item* open = items.insertItem("Open", nullptr, quit, 0, nullptr);
  ui::Menu::Item* sep = items.insertItem(nullptr, nullptr, quit, 0, nullptr);
  NSMenu* nsMenu = menu.getNSMenu();
  ASSERT_EQ([nsMenu numberOfItems], 3);
  EXPECT_EQ([nsMenu itemAtIndex:0], ui::MenuMac::getNSMenuItem(open));
  EXPECT_TRUE([[nsMenu itemAtIndex:1] isSeparatorItem]);
  EXPECT_TRUE(sep->isSeparator());
  EXPECT_EQ([nsMenu itemAtIndex:2], ui::MenuMac::getNSMenuItem(quit));

  quit->setKey('q' | 0x4000000);
  NSMenuItem* nsQuit = ui::MenuMac::getNSMenuItem(quit);
  EXPECT_STREQ([[nsQuit keyEquivalent] UTF8String], "q");
  EXPECT_EQ([nsQuit keyEquivalentModifierMask], NSEventModifierFlagCommand);
  open->setKey('z' | 0x2000000 | 0x4000000 | 0x8000000);
  EXPECT_EQ([ui::MenuMac::getNSMenuItem(open) keyEquivalentModifierMask],
            NSEventModifierFlagShift | NSEventModifierFlagCommand | NSEventModifierFlagOption);
  quit->setKey(0);
  EXPECT_STREQ([[nsQuit keyEquivalent] UTF8String], "");

  quit->setChecked(true);
  EXPECT_TRUE(quit->isChecked());
  EXPECT_EQ([nsQuit state], NSControlStateValueOn);
  quit->setEnabled(false);
  EXPECT_FALSE(quit->isEnabled());
  EXPECT_FALSE([nsQuit isEnabled]);
  quit->setText("Exit");
  EXPECT_STREQ([[nsQuit title] UTF8String], "Exit");

  items.removeItem(sep);
  EXPECT_EQ(sep, nullptr);
  EXPECT_EQ([nsMenu numberOfItems], 2);
}

TEST(MenuMac, ClicksReachTheNearestCallbackButNotFromDisabledItems) {
  os::AutoreleasePool pool;
  testsupport::sharedTestApp();
  Recorder menuCallback, own;
  ui::MenuMac menu(&menuCallback, false, nil);
  ui::Menu::ItemManager& items = menu.getItems();
  ui::Menu::Item* plain = items.insertItem("Plain", nullptr, nullptr, 0, nullptr);
  ui::Menu::Item* mine = items.insertItem("Mine", nullptr, nullptr, 0, &own);
  ui::Menu::Item* sub = items.insertItem("Sub", nullptr, nullptr, ui::Menu::Submenu, nullptr);
  ASSERT_NE(sub->getSubmenu(), nullptr);
  EXPECT_EQ([ui::MenuMac::getNSMenuItem(sub) submenu],
            static_cast<ui::MenuMac*>(sub->getSubmenu()->getPlatformMenu())->getNSMenu());
  ui::Menu::Item* inner = sub->getSubmenu()->insertItem("Inner", nullptr, nullptr, 0, nullptr);

  click(plain);
  click(mine);
  click(inner);
  ASSERT_EQ(menuCallback.clicked.size(), 2u);
  EXPECT_EQ(menuCallback.clicked[0], plain);
  EXPECT_EQ(menuCallback.clicked[1], inner);
  ASSERT_EQ(own.clicked.size(), 1u);
  EXPECT_EQ(own.clicked[0], mine);

  // Cocoa may still deliver the click of a disabled item.
  plain->setEnabled(false);
  click(plain);
  EXPECT_EQ(menuCallback.clicked.size(), 2u);

  std::vector<ui::Menu::Item*> all;
  ui::Menu::ItemManager::collectItems(all, items);
  EXPECT_EQ(all.size(), 4u);
}

TEST(MenuMac, ExceptionsOfTheCallbackAreLogged) {
  os::AutoreleasePool pool;
  testsupport::sharedTestApp();
  testsupport::LogCapture log("menucapture", "MenuMac", 0);
  Recorder callback;
  callback.throwPlat = true;
  ui::MenuMac menu(&callback, false, nil);
  ui::Menu::Item* item = menu.getItems().insertItem("Boom", nullptr, nullptr, 0, nullptr);
  click(item);
  std::vector<testsupport::LogRecord> records = log.records();
  ASSERT_EQ(records.size(), 1u) << log.all();
  EXPECT_EQ(records[0].text, "Unhandled exception: boom");
}

TEST(MenuMac, TargetOfADeletedItemDoesNothing) {
  os::AutoreleasePool pool;
  testsupport::sharedTestApp();
  Recorder callback;
  ui::MenuMac menu(&callback, false, nil);
  ui::Menu::Item* item = menu.getItems().insertItem("Gone", nullptr, nullptr, 0, nullptr);
  id target = [[ui::MenuMac::getNSMenuItem(item) target] retain];
  menu.getItems().removeItem(item);
  [target itemClicked:nil];
  [target release];
  EXPECT_TRUE(callback.clicked.empty());
}

TEST(MenuMac, PopsUpWithItsTopLeftAtThePoint) {
  os::AutoreleasePool pool;
  testsupport::sharedTestApp();
  Recorder callback;
  ui::MenuMac menu(&callback, false, nil);
  menu.getItems().insertItem("First", nullptr, nullptr, 0, nullptr);
  menu.getItems().insertItem("Second", nullptr, nullptr, 0, nullptr);
  int narrow = menu.getWidth();
  EXPECT_GT(narrow, 0);

  MenuTrackingEnder* watcher = [[[MenuTrackingEnder alloc] init] autorelease];
  watcher->menu = menu.getNSMenu();
  [watcher arm];
  menu.popupAt(NSMakePoint(200, 500));
  EXPECT_EQ(watcher->frame.origin.x, 200);
  EXPECT_EQ(NSMaxY(watcher->frame), 500);
  EXPECT_EQ(watcher->frame.size.width, narrow);
  EXPECT_FALSE([[menu.getNSMenu() window] isVisible]) << "closed after tracking";

  NSPoint mouse = [NSEvent mouseLocation];
  [watcher arm];
  menu.popupAtMouse();
  EXPECT_EQ(watcher->frame.origin.x, mouse.x);
  EXPECT_EQ(NSMaxY(watcher->frame), mouse.y);
  EXPECT_TRUE(callback.clicked.empty());

  menu.getItems().insertItem("A much longer third item", nullptr, nullptr, 0, nullptr);
  EXPECT_GT(menu.getWidth(), narrow);
}

// An item its list still holds but whose NSMenuItem someone took off the
// NSMenu.
void insertBeforeAnItemNotShown() {
  os::AutoreleasePool pool;
  testsupport::sharedTestApp();
  ui::MenuMac menu(nullptr, false, nil);
  ui::Menu::Item* gone = menu.getItems().insertItem("Gone", nullptr, nullptr, 0, nullptr);
  [menu.getNSMenu() removeItem:ui::MenuMac::getNSMenuItem(gone)];
  menu.getItems().insertItem("A", nullptr, gone, 0, nullptr);
}

TEST(MenuMacDeathTest, InsertingBeforeAnItemNotShownIsFatal) {
  EXPECT_DEATH(insertBeforeAnItemNotShown(), "index >= 0");
}

}  // namespace
