#import <AppKit/NSEvent.h>
#import <AppKit/NSMenu.h>
#import <AppKit/NSWindow.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "gnustep/AppKitCompat.h"
#include "testsupport/GuiApp.h"
#include "testsupport/gui/GuiTest.h"
#include "tqcore/base/os/AutoreleasePool.h"
#include "tqcore/uilibs/mui/MuiCommands.h"
#include "tqcore/uilibs/mui/MuiMenus.h"
#include "tqcore/uilibs/mui/mac/MuPopupMenuMac.h"
#include "tqcore/uilibs/mui/mac/MuiMac.h"
#include "tqcore/uilibs/mui/mac/testdata/MacElementTest.h"

namespace mui {
namespace {

class MuPopupMenuMacTest : public MacCreatorsTest {};

TEST_F(MuPopupMenuMacTest, TheOlderOfTwoMenusOfOneNameGoingLeavesTheNewerReachable) {
  std::unique_ptr<MuPopupMenu> older(MuPopupMenu::create("m", nullptr));
  older->getMenu()->getItems().insertItem("Old item", nullptr, nullptr, 0, nullptr);
  std::unique_ptr<MuPopupMenu> newer(MuPopupMenu::create("m", nullptr));
  newer->getMenu()->getItems().insertItem("New item", nullptr, nullptr, 0, nullptr);
  EXPECT_EQ(findPopupMenu("m"), newer->getMenu());

  older.reset();
  EXPECT_EQ(findPopupMenu("m"), newer->getMenu());
  EXPECT_EQ(runMuiCommand("popupmenu"), "m\n\n");
  std::string items = runMuiCommand("popupmenu m listitems");
  EXPECT_NE(items.find("New item"), std::string::npos) << items;
  EXPECT_EQ(items.find("Old item"), std::string::npos) << items;

  newer.reset();
  EXPECT_EQ(findPopupMenu("m"), nullptr);
  EXPECT_EQ(runMuiCommand("popupmenu"), "\n");
}

TEST_F(MuPopupMenuMacTest, PopsUpWithItsTopLeftAtATopDownPoint) {
  std::unique_ptr<MuPopupMenu> popup(MuPopupMenu::create("p", nullptr));
  popup->getMenu()->getItems().insertItem("One", nullptr, nullptr, 0, nullptr);
  popup->getMenu()->getItems().insertItem("Two", nullptr, nullptr, 0, nullptr);
  MuPopupMenuMac* mac = static_cast<MuPopupMenuMac*>(popup.get());
  MenuTrackingEnder* watcher = [[[MenuTrackingEnder alloc] init] autorelease];
  watcher->menu = mac->getMenuMac().getNSMenu();
  [watcher arm];
  popup->popupAt({200, 268});
  CGRect screen = CGDisplayBounds(CGMainDisplayID());
  EXPECT_EQ(watcher->frame.origin.x, 200);
  EXPECT_EQ(screen.size.height - NSMaxY(watcher->frame), 268);
  EXPECT_EQ(int(watcher->frame.size.width), mac->getMenuMac().getWidth());
}

}  // namespace
}  // namespace mui
