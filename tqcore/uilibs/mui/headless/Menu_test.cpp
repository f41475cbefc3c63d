// The menu model on the headless back-end: item lists kept in step with the
// platform menu, slot sections of the menu bar, callbacks up the menu
// chain, and pop-up menus.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "tqcore/base/loc/LocaleSetter.h"
#include "tqcore/uilibs/mui/MuPopupMenu.h"
#include "tqcore/uilibs/mui/headless/MenuHeadless.h"
#include "tqcore/uilibs/mui/headless/testdata/TestTree.h"

namespace ui {
namespace {

// Records each item passed to menuAction, in order.
class Receiver : public MenuActionCallback {
public:
  void menuAction(Menu::Item* item) override { picked.push_back(item); }
  std::vector<Menu::Item*> picked;
};

// Joins the items' titles, each followed by a comma, so three items read "a,b,c,". Every item must
// have a non-null title.
std::string titles(const std::vector<Menu::Item*>& items) {
  std::string out;
  for (const Menu::Item* item : items) out += std::string(item->getTitle()) + ",";
  return out;
}

// The model's list and the platform's must agree item for item.
void expectInStep(MenuHeadless& menu) {
  // The model list is copied into a vector so it compares with getShown in one EXPECT, which
  // prints both orders on a mismatch.
  const Menu::ItemList& model = menu.getItems().getItems();
  std::vector<Menu::Item*> modelOrder(model.begin(), model.end());
  EXPECT_EQ(modelOrder, menu.getShown());
}

// Slots 1, 3 and 5 are inserted in all six orders, as next_permutation walks from the sorted start
// back round to it. Each order must give the same menu, with sections sorted by slot and split by
// one separator. The trace names the failing order.
TEST(MenuBarSlots, SectionsFollowSlotNumbersWhateverTheOrder) {
  std::vector<int> order{1, 3, 5};
  do {
    SCOPED_TRACE(std::to_string(order[0]) + std::to_string(order[1]) + std::to_string(order[2]));
    // A fresh menu and group for each order, so no slot anchors carry over from the previous
    // permutation.
    MenuHeadless menu(nullptr);
    MenuBar::SlotGroup group;
    group.menu = &menu.getItems();
    for (int slot : order) {
      std::string label = "item" + std::to_string(slot);
      Menu::Item* item = MenuBar::insertInSlot(group, slot, label.c_str(), nullptr, 0, nullptr);
      EXPECT_STREQ(item->getTitle(), label.c_str());
    }
    EXPECT_EQ(menu.describe(), "item1\n-\nitem3\n-\nitem5\n");
    expectInStep(menu);
  } while (std::next_permutation(order.begin(), order.end()));
}

// Items in one slot keep their insertion order (a1 before b1), and slot 0 comes first with no
// separator above it. A negative slot stops the program on the "n >= 0" check.
TEST(MenuBarSlots, ASecondItemEndsItsSection) {
  MenuHeadless menu(nullptr);
  MenuBar::SlotGroup group;
  group.menu = &menu.getItems();
  MenuBar::insertInSlot(group, 3, "a3", nullptr, 0, nullptr);
  MenuBar::insertInSlot(group, 1, "a1", nullptr, 0, nullptr);
  MenuBar::insertInSlot(group, 1, "b1", nullptr, 0, nullptr);
  MenuBar::insertInSlot(group, 3, "b3", nullptr, 0, nullptr);
  MenuBar::insertInSlot(group, 0, "a0", nullptr, 0, nullptr);
  EXPECT_EQ(menu.describe(), "a0\n-\na1\nb1\n-\na3\nb3\n");
  expectInStep(menu);
  EXPECT_DEATH(MenuBar::insertInSlot(group, -1, "x", nullptr, 0, nullptr), "n >= 0");
}

TEST(MenuBarSlots, AnItemRemovedThroughTheListNoLongerAnchorsItsSlot) {
  MenuHeadless menu(nullptr);
  MenuBar::SlotGroup group;
  group.menu = &menu.getItems();
  Menu::Item* a1 = MenuBar::insertInSlot(group, 1, "a1", nullptr, 0, nullptr);
  MenuBar::insertInSlot(group, 3, "a3", nullptr, 0, nullptr);
  // The separator that opens slot 3 goes with its item, behind the bar's back.
  Menu::Item* separator = group.slots[3];
  Menu::Item* a3 = group.slots[3];
  // The slot's entry is the separator, so the item itself is found by its title in the list.
  for (Menu::Item* item : menu.getItems().getItems())
    if (item->getTitle() && std::string(item->getTitle()) == "a3") a3 = item;
  menu.getItems().removeItem(separator);
  menu.getItems().removeItem(a3);
  menu.getItems().removeItem(a1);
  // With both slots' items gone from the list, the new items start fresh sections instead of
  // anchoring on removed ones, leaving a single separator between b1 and b3.
  MenuBar::insertInSlot(group, 3, "b3", nullptr, 0, nullptr);
  MenuBar::insertInSlot(group, 1, "b1", nullptr, 0, nullptr);
  EXPECT_EQ(menu.describe(), "b1\n-\nb3\n");
  expectInStep(menu);
}

TEST(Menu, ItemsGoBeforeTheirAnchorAndAreRemovedInStep) {
  MenuHeadless menu(nullptr);
  MenuHeadless other(nullptr);
  Menu::ItemManager& items = menu.getItems();
  // A null anchor appends and anchor b puts a in front of b. An anchor from another menu also
  // appends, so the order is a, b, c.
  Menu::Item* b = items.insertItem("b", nullptr, nullptr, 0, nullptr);
  Menu::Item* a = items.insertItem("a", "icon", b, 0, nullptr);
  Menu::Item* foreign = other.getItems().insertItem("x", nullptr, nullptr, 0, nullptr);
  items.insertItem("c", nullptr, foreign, 0, nullptr);
  EXPECT_EQ(menu.describe(), "a\nb\nc\n") << "an anchor of another menu means the end";
  EXPECT_STREQ(a->getImageName(), "icon");
  // One platform update per insertion, the foreign-anchored one included.
  EXPECT_EQ(menu.getUpdateCount(), 3);
  expectInStep(menu);

  items.setDefaultItem(a);
  Menu::Item* gone = a;
  // removeItem takes the pointer by reference and sets it to null once the item is removed.
  items.removeItem(gone);
  EXPECT_EQ(gone, nullptr);
  EXPECT_EQ(items.getDefaultItem(), nullptr) << "removing the default item clears it";
  EXPECT_EQ(menu.describe(), "b\nc\n");
  expectInStep(menu);

  // Removing an item of another menu does nothing: the caller's pointer is kept and the other menu
  // still holds it.
  Menu::Item* stranger = foreign;
  items.removeItem(stranger);
  EXPECT_EQ(stranger, foreign) << "an item of another menu stays";
  EXPECT_EQ(other.describe(), "x\n");

  // removeAllItems empties both the model and the platform list, and also drops the default item.
  items.setDefaultItem(b);
  items.removeAllItems();
  EXPECT_TRUE(items.getItems().empty());
  EXPECT_TRUE(menu.getShown().empty());
  EXPECT_EQ(items.getDefaultItem(), nullptr);
}

// collectItems walks depth first, an item with a submenu before the submenu's items, and skips
// separators (items with a null title). describe shows separators as "-", indents submenu items by
// two spaces and marks checked items.
TEST(Menu, CollectItemsFlattensSubmenusWithoutSeparators) {
  MenuHeadless menu(nullptr);
  Menu::ItemManager& items = menu.getItems();
  items.insertItem("one", nullptr, nullptr, 0, nullptr);
  items.insertItem(nullptr, nullptr, nullptr, 0, nullptr);
  Menu::Item* more = items.insertItem("more", nullptr, nullptr, Menu::Submenu, nullptr);
  ASSERT_NE(more->getSubmenu(), nullptr);
  more->getSubmenu()->insertItem("inner", nullptr, nullptr, 0, nullptr);
  more->getSubmenu()->insertItem(nullptr, nullptr, nullptr, 0, nullptr);
  more->getSubmenu()->insertItem("last", nullptr, nullptr, 0, nullptr);
  items.insertItem("two", nullptr, nullptr, 0, nullptr)->setChecked(true);
  std::vector<Menu::Item*> flat;
  Menu::ItemManager::collectItems(flat, items);
  EXPECT_EQ(titles(flat), "one,more,inner,last,two,");
  EXPECT_EQ(menu.describe(), "one\n-\nmore\n  inner\n  -\n  last\ntwo [checked]\n");
}

// The callback is the item's own if set, else the one of the menu holding it. A submenu under an
// item with a callback uses that callback; one without falls back to the enclosing menu. A menu
// made with none gives null.
TEST(Menu, ClicksGoToTheNearestCallback) {
  Receiver outer, own, inner;
  MenuHeadless menu(&outer);
  Menu::ItemManager& items = menu.getItems();
  Menu::Item* plain = items.insertItem("plain", nullptr, nullptr, 0, nullptr);
  Menu::Item* withOwn = items.insertItem("own", nullptr, nullptr, 0, &own);
  Menu::Item* sub = items.insertItem("sub", nullptr, nullptr, Menu::Submenu, nullptr);
  Menu::Item* deep = sub->getSubmenu()->insertItem("deep", nullptr, nullptr, 0, nullptr);
  Menu::Item* subWithOwn = items.insertItem("sub2", nullptr, nullptr, Menu::Submenu, &inner);
  Menu::Item* deep2 = subWithOwn->getSubmenu()->insertItem("deep2", nullptr, nullptr, 0, nullptr);
  EXPECT_EQ(plain->findCallback(), &outer);
  EXPECT_EQ(withOwn->findCallback(), &own);
  EXPECT_EQ(deep->findCallback(), &outer) << "through the enclosing menu";
  EXPECT_EQ(deep2->findCallback(), &inner) << "the submenu takes its item's callback";
  MenuHeadless orphan(nullptr);
  EXPECT_EQ(orphan.getItems().insertItem("x", nullptr, nullptr, 0, nullptr)->findCallback(),
            nullptr);
}

// The dialog owns the menu bar, so the bar lives only as long as the dialog.
class MenuBarTest : public ::testing::Test {
protected:
  mui::test::PpmmSetting ppmm{8};
  mui::test::HeadlessToolkit toolkit;
  loc::LocaleSetter english{"en"};
  std::unique_ptr<mui::MuDialog> dialog = toolkit.dialog();
  Receiver receiver;
};

// getMenuBar returns the same bar on each call, and that bar is also MenuBar::instance. At first
// the main menu holds only File; the other menus and items appear as they are asked for.
TEST_F(MenuBarTest, TheDialogsMenuBarHasEachStandardMenuOnce) {
  MenuBar* bar = dialog->getMenuBar(&receiver);
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(dialog->getMenuBar(&receiver), bar);
  EXPECT_EQ(MenuBar::instance(), bar);
  Menu::ItemManager* file = bar->fileMenu();
  EXPECT_EQ(bar->fileMenu(), file);
  EXPECT_EQ(bar->fileSlots().menu, file);
  MenuHeadless& main = static_cast<MenuBarHeadless*>(bar)->getMainMenu();
  EXPECT_EQ(main.describe(), "&File\n");

  Menu::Item* about = bar->aboutItem(0, nullptr);
  // Once made, the about and exit items are returned unchanged: later arguments are ignored, so
  // the quit item keeps "&Quit".
  EXPECT_EQ(bar->aboutItem(3, nullptr), about);
  EXPECT_STREQ(about->getTitle(), "&About...");
  Menu::Item* quit = bar->exitItem("&Quit", 9);
  EXPECT_EQ(bar->exitItem("&Other", 2), quit);
  bar->preferencesItem("&Settings", 1);
  bar->addFileItem("&Open", 0, 0);
  bar->addFileItem("&Recent", 0, Menu::Submenu);
  // File items come first, then the preferences and exit items, each behind a separator. Help
  // follows File and holds the about item.
  EXPECT_EQ(main.describe(),
            "&File\n  &Open\n  &Recent\n  -\n  &Settings\n  -\n  &Quit\n&Help\n  &About...\n");

  std::vector<Menu::Item*> all;
  bar->collectItems(all);
  // The bar's collectItems lists each top menu before its items.
  EXPECT_EQ(titles(all), "&File,&Open,&Recent,&Settings,&Quit,&Help,&About...,");
  EXPECT_EQ(quit->findCallback(), &receiver);

  // A remembered item removed through its menu's list is made again.
  Menu::Item* gone = about;
  bar->helpMenu()->removeItem(gone);
  // The bar notices that the remembered item left the help menu and makes a new one rather than
  // returning the removed pointer.
  Menu::Item* again = bar->aboutItem(0, nullptr);
  ASSERT_NE(again, nullptr);
  EXPECT_STREQ(again->getTitle(), "&About...");

  // Only one bar may exist at a time; a second one fails the "!inst_" assertion.
  EXPECT_DEATH(MenuBarHeadless second(nullptr), "!inst_");
  std::unique_ptr<mui::MuDialog> otherDialog = toolkit.dialog("other");
  // Destroying the first dialog takes its bar along and clears the instance, so the other dialog
  // can make a new bar.
  dialog.reset();
  EXPECT_EQ(MenuBar::instance(), nullptr);
  EXPECT_NE(otherDialog->getMenuBar(nullptr), nullptr) << "a new bar once the old one is gone";
}

TEST_F(MenuBarTest, PopupMenuShowsBelowAnElement) {
  dialog->setPosition(mui::Point{100, 50});
  dialog->setVisible(true);
  mui::MuElement* leaf = mui::test::addLeaf(mui::test::addBox(dialog.get(), "box"), "leaf");
  leaf->setPosition(mui::Point{10, 20});
  leaf->setSize(mui::Size{200, 30});

  std::unique_ptr<mui::MuPopupMenu> popup(mui::MuPopupMenu::create("actions", &receiver));
  auto* headless = static_cast<mui::MuPopupMenuHeadless*>(popup.get());
  EXPECT_EQ(headless->getName(), "actions");
  Menu::ItemManager& items = popup->getMenu()->getItems();
  Menu::Item* copy = items.insertItem("Copy all", nullptr, nullptr, 0, nullptr);
  EXPECT_EQ(copy->findCallback(), &receiver);

  // The leaf is at (10, 20) in the box, the box at the dialog's margin.
  mui::Point box = dialog->getChild(0)->getPosition();
  // The leaf's screen corner is the dialog's position plus the box's plus the leaf's own. Adding
  // the leaf height of 30 puts y at its bottom edge.
  int x = 100 + box.x + 10;
  int y = 50 + box.y + 20 + 30;
  // The three below-popups and popupAt give four points. popupAtMouse adds no point and is counted
  // on its own.
  for (int alignment : {0, 1, 2}) popup->popupBelow(leaf, alignment);
  popup->popupAt(mui::Point{7, 8});
  popup->popupAtMouse();
  const std::vector<mui::Point>& points = headless->getPopups();
  ASSERT_EQ(points.size(), 4u);
  // The popup is as wide as its title: eight characters at 8 each.
  int width = 8 * 8;  // "Copy all"
  for (int alignment : {0, 1, 2}) {
    // Alignment 0 keeps the left edges together, 1 centres and 2 lines up the right edges. With
    // 200 - 64 = 136 left over, x grows by 0, 68 and 136.
    EXPECT_EQ(points[size_t(alignment)].x, x + (200 - width) * alignment / 2);
    EXPECT_EQ(points[size_t(alignment)].y, y);
  }
  EXPECT_EQ(points[3].x, 7);
  EXPECT_EQ(headless->getMousePopupCount(), 1);
}

}  // namespace
}  // namespace ui
