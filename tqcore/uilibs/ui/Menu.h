// ui::Menu: the menus of the ui layer. A ui::Menu is a platform menu (an
// NSMenu on the Mac, a plain list in the headless back-end) that makes,
// removes and shows items; its ui::Menu::ItemManager is the platform-
// independent list of the items in display order, through which callers
// add and remove them, and which automation reads (collectItems). Clicks
// reach a ui::Menu::ActionCallback: the item's own, else its menu's, else
// the nearest enclosing menu's.
//
//   ui::Menu::ItemManager& items = popup->getMenu()->getItems();
//   ui::Menu::Item* copy = items.insertItem("&Copy", nullptr, nullptr, 0, nullptr);
//   items.removeItem(copy);  // copy is null afterwards
#pragma once

#include <cstdint>
#include <list>
#include <vector>

#include "tqcore/base/plat/String.h"

namespace ui {

class MenuActionCallback;

class Menu {
public:
  typedef MenuActionCallback ActionCallback;
  class ItemManager;

  // Item flags; the others are the platform's.
  enum ItemFlags : uint32_t { Submenu = 0x4 };

  // One menu item; the platform menu makes it, its item manager owns it.
  class Item {
  public:
    // title and imageName are copied (either may be null: an item with
    // neither is a separator). callback is not owned, may be null.
    Item(ItemManager* manager, const char* title, const char* imageName, ActionCallback* callback);
    virtual ~Item();
    Item(const Item&) = delete;
    Item& operator=(const Item&) = delete;

    // Replaces the title (null allowed) when it differs; the platform shows it.
    virtual void setText(const char* title);
    // bits 0-24 the keysym, 0x2000000 Shift, 0x4000000 Command, 0x8000000
    // Option. Nothing here.
    virtual void setKey(uint32_t keyCode);
    virtual void setImageName(const char* name);
    virtual void setEnabled(bool enabled) = 0;
    virtual bool isEnabled() const = 0;
    // True when the item has neither a title nor an image name.
    virtual bool isSeparator() const;
    virtual void setChecked(bool checked) = 0;
    virtual bool isChecked() const = 0;
    // The submenu's items, or null.
    virtual ItemManager* getSubmenu() const = 0;

    // The menu that holds the item.
    ItemManager* getManager() const { return manager; }
    ActionCallback* getCallback() const { return callback; }
    // Null for none.
    const char* getTitle() const { return title.get(); }
    const char* getImageName() const { return imageName.get(); }
    // Where a click goes: the item's own callback, else the nearest menu's
    // up the chain of enclosing menus; null when none has one.
    ActionCallback* findCallback() const;

  private:
    ItemManager* manager;
    ActionCallback* callback;
    plat::String title;
    plat::String imageName;
  };

  typedef std::list<Item*> ItemList;

  // The items of one menu in display order, kept in step with the platform
  // menu. It owns the items.
  class ItemManager {
  public:
    // platform: the menu that makes the items (not owned); callback: the
    // menu's action callback (not owned, may be null).
    ItemManager(Menu* platform, ActionCallback* callback);
    // Deletes every item; the platform menu is not told.
    ~ItemManager();
    ItemManager(const ItemManager&) = delete;
    ItemManager& operator=(const ItemManager&) = delete;

    // The platform menu makes the item (label and id may be null; id names
    // the item's image; flag Submenu gives it a submenu); it goes before
    // before, or at the end when before is null or none of this menu's; the
    // platform menu updates. Answers the item.
    Item* insertItem(const char* label, const char* id, Item* before, uint32_t flags,
                     ActionCallback* callback);
    // The item's position, or the end.
    ItemList::iterator findItem(const Item* item);
    // Clears the default item when it is item. An item of this menu is taken
    // off the platform menu and deleted, item becomes null, and the platform
    // menu updates; another one is left alone.
    void removeItem(Item*& item);
    // removeItem of every item, then no default item.
    void removeAllItems();
    // Appends the items of menu to result in display order, each submenu's
    // items after the item that holds it; separators are left out.
    static void collectItems(std::vector<Item*>& result, const ItemManager& menu);

    const ItemList& getItems() const { return items; }
    Menu* getPlatformMenu() const { return platform; }
    ActionCallback* getCallback() const { return callback; }
    Item* getDefaultItem() const { return defaultItem; }
    // item should be one of this menu's, or null.
    void setDefaultItem(Item* item) { defaultItem = item; }
    // The menu whose item holds this one as its submenu, or null.
    ItemManager* getParent() const { return parent; }
    void setParent(ItemManager* menu) { parent = menu; }

  private:
    Menu* platform;
    ActionCallback* callback;
    Item* defaultItem = nullptr;
    ItemList items;
    ItemManager* parent = nullptr;
  };

  virtual ~Menu();
  Menu(const Menu&) = delete;
  Menu& operator=(const Menu&) = delete;

  // The item list of this menu, to which items are added.
  ItemManager& getItems() { return itemManager; }
  const ItemManager& getItems() const { return itemManager; }

  // The platform operations the item list uses. createItem makes an item of
  // manager and shows it before before (null: at the end); removeItem takes
  // it off the menu without deleting it; update follows every change.
  virtual Item* createItem(ItemManager& manager, const char* label, const char* id, Item* before,
                           uint32_t flags, ActionCallback* callback) = 0;
  virtual void removeItem(Item* item) = 0;
  virtual void update() = 0;

protected:
  explicit Menu(ActionCallback* callback);

private:
  ItemManager itemManager;
};

// Told when the user picks a menu item.
class MenuActionCallback {
public:
  virtual ~MenuActionCallback() {}
  virtual void menuAction(Menu::Item* item) = 0;
};

}  // namespace ui
