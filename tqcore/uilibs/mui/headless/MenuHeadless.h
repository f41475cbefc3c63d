// The headless back-ends of the ui layer's menus. ui::MenuHeadless keeps
// its items in display order as a platform menu would (title, image name,
// enabled, checked, separator, submenu) and counts its updates;
// ui::MenuBarHeadless is the menu bar of the headless dialog, whose
// standard menus are submenus of one main menu in the order they were first
// asked for; mui::MuPopupMenuHeadless records where it was popped up.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "tqcore/uilibs/mui/MuPopupMenu.h"
#include "tqcore/uilibs/ui/Menu.h"
#include "tqcore/uilibs/ui/MenuBar.h"

namespace ui {

class MenuHeadless : public Menu {
public:
  class Item : public Menu::Item {
  public:
    // With flag Submenu the item owns a submenu whose callback is the
    // item's and whose parent is manager.
    Item(ItemManager* manager, const char* title, const char* imageName, uint32_t flags,
         ActionCallback* callback);

    void setKey(uint32_t keyCode) override { key = keyCode; }
    void setEnabled(bool enabled) override { this->enabled = enabled; }
    bool isEnabled() const override { return enabled; }
    void setChecked(bool checked) override { this->checked = checked; }
    bool isChecked() const override { return checked; }
    ItemManager* getSubmenu() const override;

    uint32_t getKey() const { return key; }

  private:
    bool enabled = true;
    bool checked = false;
    uint32_t key = 0;
    std::unique_ptr<MenuHeadless> submenu;
  };

  explicit MenuHeadless(ActionCallback* callback) : Menu(callback) {}

  // Inserts before before, which must be shown in this menu (fatal
  // assertion "index >= 0" otherwise), or at the end.
  Menu::Item* createItem(ItemManager& manager, const char* label, const char* id,
                         Menu::Item* before, uint32_t flags, ActionCallback* callback) override;
  void removeItem(Menu::Item* item) override;
  void update() override { updates++; }

  // The items as shown, in order.
  const std::vector<Menu::Item*>& getShown() const { return shown; }
  int getUpdateCount() const { return updates; }
  // The widest title in headless text metrics at the normal size.
  int getWidth() const;
  // One line per shown item: "-" for a separator, else the title, with
  // " [disabled]", " [checked]" and, for a submenu, its lines indented.
  std::string describe() const;

private:
  std::vector<Menu::Item*> shown;
  int updates = 0;
};

class MenuBarHeadless : public MenuBar {
public:
  // callback (not owned) hears of the clicks of items without their own.
  explicit MenuBarHeadless(Menu::ActionCallback* callback) : mainMenu(callback) {}
  ~MenuBarHeadless() override;

  // A submenu item appended to the main menu.
  Menu::ItemManager* createSubmenu(const char* label) override;
  void collectItems(std::vector<Menu::Item*>& result) override;

  MenuHeadless& getMainMenu() { return mainMenu; }

private:
  MenuHeadless mainMenu;
};

}  // namespace ui

namespace mui {

class MuPopupMenuHeadless : public MuPopupMenu {
public:
  // Enters the menu in the automation registry under name
  // (mui::registerPopupMenu); the destructor removes the entry while it is
  // still this menu's.
  MuPopupMenuHeadless(const char* name, ui::Menu::ActionCallback* receiver);
  ~MuPopupMenuHeadless() override;

  ui::Menu* getMenu() override { return &menu; }
  void popupAtMouse() override { mousePopups++; }
  void popupAt(Point point) override { popups.push_back(point); }
  void popupBelow(MuElement* element, int alignment) override;

  const std::string& getName() const { return name; }
  // The points of popupAt in order.
  const std::vector<Point>& getPopups() const { return popups; }
  int getMousePopupCount() const { return mousePopups; }

private:
  std::string name;
  ui::MenuHeadless menu;
  std::vector<Point> popups;
  int mousePopups = 0;
};

}  // namespace mui
