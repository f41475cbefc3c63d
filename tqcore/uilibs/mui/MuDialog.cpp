#include "tqcore/uilibs/mui/MuDialog.h"

#include <algorithm>

#include "tqcore/base/plat/AssertionFail.h"
#include "tqcore/base/plat/DString.h"

namespace mui {

// Implements the dialog root: a container whose children are panels, each paired with a placement,
// laid out as top and bottom bars around main panels inset by the margin. relayout places the
// panels and, for fixed-size or fit-to-main dialogs, recomputes the height through layoutPanels,
// whose setSize lays the panels out again. The two role buttons, Return and Escape, are raw
// pointers into the tree that removeChild and deleteChildren clear. handleKey routes those keys to
// activateRole, which lets keyCallback decide first, and close asks closeCallback before hiding
// and notifying.
MuDialog::MuDialog(const char* id, const char*, Size size, uint32_t flags, MuDialog* owner)
    : MuContainer(nullptr, id),
      flags(flags),
      panelHeight(size.height),
      margin(Mui::metrics().dialogMargin),
      owner(owner),
      registration(this) {
  ownStyle();
}

MuDialog::~MuDialog() {
  registration.unregister();
  deleteChildren();
}

MuDialog* MuDialog::create(const char* id, const char* title, Size size, uint32_t flags,
                           MuDialog* owner, NativeWindow parentWindow) {
  return MUI_FACTORY_CALL(muDialogFactory, id, title, size, flags, owner, parentWindow);
}

// A null element is the fatal assertion; a root that is no dialog answers null.
MuDialog* MuDialog::getDialog(MuElement* element) {
  PLAT_ASSERT(element);
  while (element->getParent()) element = element->getParent();
  return dynamic_cast<MuDialog*>(element);
}

void MuDialog::setPosition(Point position) {
  // Marks an explicit placement. resizeAboutCentre moves through MuContainer::setPosition instead,
  // so it leaves this flag as it was.
  positioned = true;
  MuContainer::setPosition(position);
}

const char* MuDialog::getTypeName() const { return "dialog"; }

plat::String MuDialog::getStateText() const {
  plat::DString text;
  text.append(MuContainer::getStateText().str());
  text.append("element Dialog\n");
  text.appendf("fixedsize %d\n", (flags & FixedSize) ? 1 : 0);
  text.appendf("disableclose %d\n", (flags & DisableClose) ? 1 : 0);
  text.appendf("nohide %d\n", (flags & NoHide) ? 1 : 0);
  // Sheet and Modal both report modal 1.
  text.appendf("modal %d\n", (flags & (Sheet | Modal)) ? 1 : 0);
  text.appendf("absfixedsize %d\n", (flags & AbsFixedSize) ? 1 : 0);
  return plat::String(text.str());
}

void MuDialog::relayout() {
  layoutChildren();
  layoutPanels();
}

MuElement* MuDialog::getChild(int index) const {
  int count = int(panels.size());
  // A negative index counts from the end: with 3 panels, -1 is 2 and -4 is null.
  if (index < 0) index += count;
  if (index < 0 || index >= count) return nullptr;
  return panels[size_t(index)].first.get();
}

int MuDialog::getChildCount() const { return int(panels.size()); }

void MuDialog::addChild(MuElement* element) {
  PLAT_ASSERT(element);
  // Every new panel is a main panel until setPanelPlacement changes it.
  panels.emplace_back(std::unique_ptr<MuElement>(element), uint32_t(PlaceMain));
}

void MuDialog::removeChild(MuElement* element) {
  auto i = std::find_if(panels.begin(), panels.end(),
                        [element](const auto& panel) { return panel.first.get() == element; });
  // An element that is not a panel is ignored.
  if (i == panels.end()) return;
  // Only a role button that is the panel itself is cleared; buttons inside the panel are not
  // looked at here.
  for (MuElement*& button : roleButtons) {
    if (button == element) button = nullptr;
  }
  // The panel leaves the vector before its destructor runs at the end of this scope, so the dialog
  // no longer lists it while it is being deleted.
  std::unique_ptr<MuElement> panel = std::move(i->first);
  panels.erase(i);
}

void MuDialog::layoutChildren() {
  Size size = getSize();
  // Before the dialog has a size, nothing is placed.
  if (size.width == 0 || size.height == 0) return;
  int top = 0;
  int bottom = size.height;
  // Bars come first: bottom panels stack upward in panel order, the first one lowest, and top
  // panels stack downward.
  for (const auto& panel : panels) {
    MuElement* element = panel.first.get();
    if (!element->isVisible() || panel.second == PlaceMain) continue;
    int height = element->getPreferredHeight(size.width);
    if (panel.second == PlaceBottom) {
      bottom -= height;
      element->setPosition(Point{0, bottom});
    } else {
      element->setPosition(Point{0, top});
      top += height;
    }
    element->setSize(Size{size.width, height});
  }
  // Every visible main panel gets the same rectangle between the bars, inset by margin. A 400 x
  // 300 dialog with a 30 top bar, a 40 bottom bar and margin 10 places it at (10, 40), sized 380 x
  // 210.
  for (const auto& panel : panels) {
    MuElement* element = panel.first.get();
    if (!element->isVisible() || panel.second != PlaceMain) continue;
    element->setPosition(Point{margin, top + margin});
    element->setSize(Size{size.width - 2 * margin, bottom - top - 2 * margin});
  }
  notifyObservers(this, NotifyDialogLayout);
}

void MuDialog::deleteChildren() {
  // The role buttons are cleared first, as they point into the panels deleted below.
  roleButtons[0] = roleButtons[1] = nullptr;
  while (!panels.empty()) {
    // Panels are deleted from the last one back, each popped before its destructor runs.
    std::unique_ptr<MuElement> panel = std::move(panels.back().first);
    panels.pop_back();
  }
}

void MuDialog::resizeAboutCentre(Size size) {
  // A hidden dialog only changes size.
  if (!isVisible()) {
    setSize(size);
    return;
  }
  Size old = getSize();
  Point at = getPosition();
  setSize(size);
  Size now = getSize();
  Size screen = getScreenSize();
  // The shift uses the size read back after setSize. Example: 400 x 300 at (100, 100) growing to
  // 600 x 400 moves to (0, 50). The clamp keeps the dialog on screen, and one larger than the
  // screen goes to 0.
  Point to{at.x + (old.width - now.width) / 2, at.y + (old.height - now.height) / 2};
  to.x = std::max(0, std::min(to.x, screen.width - now.width));
  to.y = std::max(0, std::min(to.y, screen.height - now.height));
  if (to.x != at.x || to.y != at.y) MuContainer::setPosition(to);
}

// These base versions have no platform window, minimum size, menu bar or clipboard: they do
// nothing or answer null.
void MuDialog::setMinSize(Size) {}

NativeWindow MuDialog::getNativeWindow() { return nullptr; }

void MuDialog::setParentWindow(NativeWindow) {}

void MuDialog::setButton(int role, MuElement* element) {
  // Only roles 0 and 1 exist; any other role here is the fatal assertion, while getButton answers
  // null.
  PLAT_ASSERT(role == 0 || role == 1);
  roleButtons[role] = element;
}

MuElement* MuDialog::getButton(int role) const {
  return role == 0 || role == 1 ? roleButtons[role] : nullptr;
}

ui::MenuBar* MuDialog::getMenuBar(ui::MenuActionCallback*) { return nullptr; }

void MuDialog::copyToClipboard(const char*) {}

void MuDialog::elementFocused(MuElement*) {}

void MuDialog::setPanelPlacement(MuElement* element, uint32_t placement) {
  auto i = std::find_if(panels.begin(), panels.end(),
                        [element](const auto& panel) { return panel.first.get() == element; });
  // element must already be a panel; anything else is the fatal assertion.
  PLAT_ASSERT(i != panels.end());
  i->second = placement;
}

void MuDialog::layoutPanels() {
  // AbsFixedSize wins. Otherwise only FixedSize or FitMainPanel dialogs are resized, and only in
  // height.
  if ((flags & AbsFixedSize) || !(flags & (FixedSize | FitMainPanel))) return;
  int width = getSize().width;
  int height = 0;
  for (const auto& panel : panels) {
    MuElement* element = panel.first.get();
    if (!element->isVisible()) continue;
    if (panel.second != PlaceMain) {
      height += element->getPreferredHeight(width);
    } else if (flags & FitMainPanel) {
      // Example: width 400, margin 10, a bottom bar preferring 40 and a main panel preferring 200
      // at width 380 give height 260.
      height += element->getPreferredHeight(width - 2 * margin) + 2 * margin;
    } else {
      height += panelHeight;
    }
  }
  // setSize lays the panels out again at the new height.
  setSize(Size{width, height});
}

bool MuDialog::handleKey(const KeyEvent& event) {
  bool isCancel = false;
  if (!isCloseKey(event, isCancel)) return false;
  // Return activates the default role and Escape the cancel role; any other key is left unhandled.
  return activateRole(isCancel ? RoleCancel : RoleDefault);
}

bool MuDialog::activateRole(int role) {
  // keyCallback may take the role itself, before any button is considered.
  if (keyCallback && keyCallback->handleRole(role, this)) return true;
  MuElement* button = getButton(role);
  // A missing, disabled or locked button leaves the key unhandled.
  if (!button || button->getFlags() != 0) return false;
  // An observer may delete the dialog: nothing touches it afterwards.
  button->notifyObservers(button, NotifyAction);
  return true;
}

bool MuDialog::isCloseKey(const KeyEvent& event, bool& isCancel) {
  if (event.keysym == KeyReturn) {
    isCancel = false;
    return true;
  }
  if (event.keysym == KeyEscape) {
    isCancel = true;
    return true;
  }
  return false;
}

bool MuDialog::close() {
  // closeCallback can veto; the dialog then stays shown and nothing is notified.
  if (closeCallback && !closeCallback->canClose(this)) return false;
  setVisible(false);
  notifyObservers(this, NotifyDialogClosed);
  return true;
}

Size MuDialog::getScreenRoom() const { return getScreenSize(); }

}  // namespace mui
