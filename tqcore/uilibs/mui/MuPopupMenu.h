// mui::MuPopupMenu: a pop-up menu (context or drop-down) shown at a point
// or under an element. Items are added to its ui::Menu; the back-end shows
// it. It is created through muPopupMenuFactory and belongs to its creator,
// not to any container.
//
//   std::unique_ptr<MuPopupMenu> menu(MuPopupMenu::create("actions", receiver));
//   menu->getMenu()->getItems().insertItem("&Copy", nullptr, nullptr, 0, nullptr);
//   menu->popupBelow(button, 0);
#pragma once

#include "tqcore/uilibs/mui/Geometry.h"

namespace ui {
class Menu;
class MenuActionCallback;
}  // namespace ui

namespace mui {

class MuElement;

class MuPopupMenu {
public:
  virtual ~MuPopupMenu() {}

  // The generic create function: the creator in muPopupMenuFactory (fatal
  // assertion "muPopupMenuFactory" when none) makes the menu named name,
  // whose clicks go to receiver (not owned, may be null).
  static MuPopupMenu* create(const char* name, ui::MenuActionCallback* receiver);

  // The menu to which items are added.
  virtual ui::Menu* getMenu() = 0;
  virtual void popupAtMouse() = 0;
  // point: top-left screen coordinates.
  virtual void popupAt(Point point) = 0;
  // Under element; alignment 0 at its left edge, 1 centred, 2 at its right
  // edge (showBelow with the menu's width).
  virtual void popupBelow(MuElement* element, int alignment) = 0;

  // popupAt the point under element: x = its dialog x + (its width -
  // menuWidth) x alignment / 2, y = its dialog y + its height.
  void showBelow(MuElement* element, int alignment, int menuWidth);
};

// The back-end's creator; null until one is installed.
extern MuPopupMenu* (*muPopupMenuFactory)(const char* name, ui::MenuActionCallback* receiver);

}  // namespace mui
