#include "tqcore/uilibs/mui/mac/MuPopupMenuMac.h"

#include "gnustep/AppKitCompat.h"
#include "tqcore/uilibs/mui/MuiMenus.h"

namespace mui {

MuPopupMenuMac::MuPopupMenuMac(const char* name, ui::MenuActionCallback* receiver)
    : menu(receiver, false, nil), name(name ? name : ""), named(name != nullptr) {
  if (named) registerPopupMenu(this->name.c_str(), &menu);
}

MuPopupMenuMac::~MuPopupMenuMac() {
  if (named) unregisterPopupMenu(name.c_str(), &menu);
}

MuPopupMenu* MuPopupMenuMac::create(const char* name, ui::MenuActionCallback* receiver) {
  return new MuPopupMenuMac(name, receiver);
}

void MuPopupMenuMac::popupAtMouse() { menu.popupAtMouse(); }

void MuPopupMenuMac::popupAt(Point point) {
  CGRect main = CGDisplayBounds(CGMainDisplayID());
  menu.popupAt(NSMakePoint(point.x, main.size.height - point.y));
}

void MuPopupMenuMac::popupBelow(MuElement* element, int alignment) {
  showBelow(element, alignment, menu.getWidth());
}

}  // namespace mui
