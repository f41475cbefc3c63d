#include "tqcore/uilibs/ui/mac/AppMenuBar.h"

#import <AppKit/NSApplication.h>
#include <objc/runtime.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gnustep/AppKitCompat.h"
#include "testsupport/GuiApp.h"
#include "tqcore/base/loc/LocaleSetter.h"
#include "tqcore/base/loc/Localize.h"
#include "tqcore/base/os/AppInfo.h"
#include "tqcore/base/os/AutoreleasePool.h"

namespace {

const bool appSet = (os::AppInfo::setApp("ploxaconnectsetup"),
                     os::AppInfo::setDisplayName("Ploxa Setup"), true);

struct Recorder : ui::Menu::ActionCallback {
  void menuAction(ui::Menu::Item* item) override { clicked.push_back(item); }
  std::vector<ui::Menu::Item*> clicked;
};

// The titles of menu's items, "-" for a separator.
std::vector<std::string> titles(NSMenu* menu) {
  std::vector<std::string> out;
  for (NSInteger i = 0; i < [menu numberOfItems]; i++) {
    NSMenuItem* item = [menu itemAtIndex:i];
    out.push_back([item isSeparatorItem] ? "-" : [[item title] UTF8String]);
  }
  return out;
}

NSMenu* nsMenuOf(ui::Menu::ItemManager* menu) {
  return static_cast<ui::MenuMac*>(menu->getPlatformMenu())->getNSMenu();
}

std::string named(const char* format) {
  std::string text = format;
  text.replace(text.find("%s"), 2, os::AppInfo::getDisplayNameWithMark());
  return text;
}

TEST(AppMenuBar, BuildsTheStandardMenusAndBecomesTheMainMenu) {
  os::AutoreleasePool pool;
  loc::LocaleSetter english("en");
  NSApplication* app = testsupport::sharedTestApp();
  Recorder recorder;
  ui::AppMenuBar bar(&recorder, true, true, true);
  EXPECT_EQ(ui::MenuBar::instance(), &bar);
  EXPECT_EQ([app mainMenu], bar.getMainMenu().getNSMenu());
  EXPECT_EQ([app windowsMenu], nsMenuOf(bar.windowMenu()));

  const std::string name = os::AppInfo::getDisplayNameWithMark();
  EXPECT_EQ(titles(bar.getMainMenu().getNSMenu()),
            (std::vector<std::string>{name, "Edit", "Window"}));
  EXPECT_EQ(titles(nsMenuOf(bar.getAppMenu())),
            (std::vector<std::string>{named("About %s"), "-", "Preferences...", "-",
                                      named("Hide %s"), "Hide Others", "Show All", "-",
                                      named("Quit %s")}));
  EXPECT_EQ(titles(nsMenuOf(bar.editMenu())),
            (std::vector<std::string>{"Undo", "Redo", "-", "Cut", "Copy", "Paste", "Delete",
                                      "Select All"}));
  EXPECT_EQ(titles(nsMenuOf(bar.windowMenu())),
            (std::vector<std::string>{"Close", "Minimize", "Zoom", "-", "Bring All to Front"}));
  EXPECT_TRUE([nsMenuOf(bar.editMenu()) autoenablesItems]);
  EXPECT_TRUE([nsMenuOf(bar.getAppMenu()) autoenablesItems]);

  // Quit: Command-Q, terminate: down the responder chain.
  NSMenuItem* quit = ui::MenuMac::getNSMenuItem(bar.getQuitItem());
  EXPECT_STREQ([[quit keyEquivalent] UTF8String], "q");
  EXPECT_EQ([quit keyEquivalentModifierMask], NSEventModifierFlagCommand);
  EXPECT_TRUE(sel_isEqual([quit action], @selector(terminate:)));
  EXPECT_EQ([quit target], nil);

  NSMenu* edit = nsMenuOf(bar.editMenu());
  NSMenuItem* redo = [edit itemAtIndex:1];
  EXPECT_STREQ([[redo keyEquivalent] UTF8String], "z");
  EXPECT_EQ([redo keyEquivalentModifierMask],
            NSEventModifierFlagCommand | NSEventModifierFlagShift);
  NSMenuItem* deleteItem = [edit itemAtIndex:6];
  EXPECT_TRUE(sel_isEqual([deleteItem action], @selector(delete:)));
  EXPECT_STREQ([[deleteItem keyEquivalent] UTF8String], "");
  EXPECT_EQ([deleteItem keyEquivalentModifierMask], 0u);
  NSMenuItem* hideOthers = [nsMenuOf(bar.getAppMenu()) itemAtIndex:5];
  EXPECT_EQ([hideOthers keyEquivalentModifierMask],
            NSEventModifierFlagCommand | NSEventModifierFlagOption);

  // Preferences keeps itemClicked: and reaches the bar's callback.
  NSMenuItem* preferences = ui::MenuMac::getNSMenuItem(bar.getPreferencesItem());
  EXPECT_STREQ([[preferences keyEquivalent] UTF8String], ",");
  [[preferences target] performSelector:[preferences action] withObject:preferences];
  ASSERT_EQ(recorder.clicked.size(), 1u);
  EXPECT_EQ(recorder.clicked[0], bar.getPreferencesItem());
}

TEST(AppMenuBar, LazyMenusComeOnceInTheirPlaces) {
  os::AutoreleasePool pool;
  loc::LocaleSetter english("en");
  testsupport::sharedTestApp();
  ui::AppMenuBar bar(nullptr, false, false, false);
  ui::Menu::ItemManager* view = bar.viewMenu();
  EXPECT_EQ(bar.viewMenu(), view);
  ui::Menu::ItemManager* help = bar.helpMenu();
  ui::Menu::ItemManager* file = bar.fileMenu();
  EXPECT_EQ(bar.fileMenu(), file);
  EXPECT_EQ(bar.helpMenu(), help);
  ui::Menu::ItemManager* extra = bar.addMenu("&Tools", nullptr);
  bar.addMenu("Go", view);
  const std::string name = os::AppInfo::getDisplayNameWithMark();
  EXPECT_EQ(titles(bar.getMainMenu().getNSMenu()),
            (std::vector<std::string>{name, "File", "Edit", "Go", "View", "Tools", "Window",
                                      "Help"}));
  EXPECT_TRUE([nsMenuOf(view) autoenablesItems]);
  EXPECT_FALSE([nsMenuOf(file) autoenablesItems]);
  EXPECT_FALSE([nsMenuOf(help) autoenablesItems]);
  EXPECT_STREQ([[nsMenuOf(extra) title] UTF8String], "Tools");

  // Slots of a lazy menu work as in every bar.
  ui::MenuBar::insertInSlot(bar.viewSlots(), 2, "Two", nullptr, 0, nullptr);
  ui::MenuBar::insertInSlot(bar.viewSlots(), 1, "One", nullptr, 0, nullptr);
  EXPECT_EQ(titles(nsMenuOf(view)), (std::vector<std::string>{"One", "-", "Two"}));

  std::vector<ui::Menu::Item*> all;
  bar.collectItems(all);
  for (ui::Menu::Item* item : all) EXPECT_FALSE(item->isSeparator());
}

TEST(AppMenuBar, AboutIsTheApplicationMenusItem) {
  os::AutoreleasePool pool;
  loc::LocaleSetter english("en");
  testsupport::sharedTestApp();
  Recorder barCallback, aboutCallback;
  ui::AppMenuBar bar(&barCallback, false, false, false);
  ui::Menu::Item* about = bar.aboutItem(3, &aboutCallback);
  EXPECT_EQ(bar.aboutItem(0, nullptr), about);
  EXPECT_EQ(about->getManager(), bar.getAppMenu());
  EXPECT_EQ(titles(nsMenuOf(bar.getAppMenu())),
            (std::vector<std::string>{named("About %s"), "-", named("Quit %s")}));
  NSMenuItem* nsAbout = ui::MenuMac::getNSMenuItem(about);
  [[nsAbout target] performSelector:[nsAbout action] withObject:nsAbout];
  EXPECT_EQ(aboutCallback.clicked.size(), 1u);
  EXPECT_TRUE(barCallback.clicked.empty());

  ui::Menu::Item* extra = bar.addAppMenuItem(2, nullptr);
  EXPECT_STREQ(extra->getTitle(), "");
  EXPECT_EQ([nsMenuOf(bar.getAppMenu()) numberOfItems], 5);
}

TEST(AppMenuBar, ASecondBarFollowsTheFirst) {
  os::AutoreleasePool pool;
  NSApplication* app = testsupport::sharedTestApp();
  {
    ui::AppMenuBar first(nullptr, true, false, false);
  }
  EXPECT_EQ(ui::MenuBar::instance(), nullptr);
  ui::AppMenuBar second(nullptr, true, false, false);
  EXPECT_EQ([app mainMenu], second.getMainMenu().getNSMenu());
}

}  // namespace
