// mui::MuPopupMenuMac: the Cocoa pop-up menu, an NSMenu (ui::MenuMac) that
// pops up at the mouse, at a point of the screen or under an element, and
// that automation reaches by its name while it lives. Objective-C++; main
// thread.
#pragma once

#include <string>

#include "tqcore/uilibs/mui/MuPopupMenu.h"
#include "tqcore/uilibs/ui/mac/MenuMac.h"

namespace mui {

class MuPopupMenuMac : public MuPopupMenu {
public:
  // Enters the menu in the automation registry under name, replacing an
  // entry of that name; receiver (not owned, may be null) hears the clicks.
  MuPopupMenuMac(const char* name, ui::MenuActionCallback* receiver);
  // Removes the registry entry while it is this menu's: a later menu of the
  // same name stays reachable.
  ~MuPopupMenuMac() override;

  // The muPopupMenuFactory creator.
  static MuPopupMenu* create(const char* name, ui::MenuActionCallback* receiver);

  ui::Menu* getMenu() override { return &menu; }
  void popupAtMouse() override;
  // point: top-left screen coordinates (y down from the main display's top).
  void popupAt(Point point) override;
  void popupBelow(MuElement* element, int alignment) override;

  ui::MenuMac& getMenuMac() { return menu; }
  const std::string& getName() const { return name; }

private:
  ui::MenuMac menu;
  std::string name;
  bool named;
};

}  // namespace mui
