/*
 * Creates pop-up menus through the back-end's installed factory hook, and places a menu under an
 * element by working out the top-left point from the element's dialog position and size. The
 * actual display is left to the virtual popupAt.
 */
#include "tqcore/uilibs/mui/MuPopupMenu.h"

#include "tqcore/base/plat/AssertionFail.h"
#include "tqcore/uilibs/mui/MuElement.h"
#include "tqcore/uilibs/mui/MuFactory.h"

namespace mui {

MuPopupMenu* (*muPopupMenuFactory)(const char*, ui::MenuActionCallback*) = nullptr;

MuPopupMenu* MuPopupMenu::create(const char* name, ui::MenuActionCallback* receiver) {
  return MUI_FACTORY_CALL(muPopupMenuFactory, name, receiver);
}

void MuPopupMenu::showBelow(MuElement* element, int alignment, int menuWidth) {
  PLAT_ASSERT(element);
  Point position = element->getDialogPosition();
  Size size = element->getSize();
  // With the element at x 100 and width 80 and a menu 40 wide, alignment 1 gives 100 + 40 * 1 / 2
  // = 120, which centres the menu. Alignment 2 gives 140, so the menu's right edge meets the
  // element's at 180.
  popupAt(Point{position.x + (size.width - menuWidth) * alignment / 2,
                position.y + size.height});
}

}  // namespace mui
