// mui::MuDialog: the root of every element tree, a top-level window with a
// vertical stack of panels (main panels in the middle, others docked at the
// top and bottom), a default and a cancel button answering Return and
// Escape, and a close callback that may refuse closing. mui::Mui numbers it
// for automation. It is created through the hook muDialogFactory and never
// added to a container; the back-end's subclass owns the window.
#pragma once

#include <memory>
#include <utility>
#include <vector>

#include "tqcore/uilibs/mui/MuContainer.h"
#include "tqcore/uilibs/mui/MuFactory.h"
#include "tqcore/uilibs/mui/Mui.h"

namespace ui {
class MenuActionCallback;
class MenuBar;
}  // namespace ui

namespace mui {

class MuDialog : public MuContainer {
public:
  // Panel placements.
  enum Placement : uint32_t { PlaceMain = 0, PlaceTop = 1, PlaceBottom = 2 };
  // Dialog flags; other bits are the back-end's.
  enum DialogFlags : uint32_t {
    FixedSize = 0x1,
    NoHide = 0x2,
    DisableClose = 0x4,
    Sheet = 0x8,
    Modal = 0x10,
    FitMainPanel = 0x40,
    AbsFixedSize = 0x1000,
  };
  // Button roles.
  enum Role { RoleDefault = 0, RoleCancel = 1 };
  // Keysyms of the two close keys.
  static const uint32_t KeyReturn = 0xFF0D;
  static const uint32_t KeyEscape = 0xFF1B;

  // A key press as the back-end delivers it.
  struct KeyEvent {
    uint32_t keysym = 0;
    bool shift = false;
  };

  // Asked first for Return (role 0) and Escape (role 1); true ends the matter.
  class KeyCallback {
  public:
    virtual ~KeyCallback() {}
    virtual bool handleRole(int role, MuDialog* dialog) = 0;
  };
  // Asked first on a mouse-down in the window; true consumes it.
  class ClickCallback {
  public:
    virtual ~ClickCallback() {}
    virtual bool handleClick(MuDialog* dialog) = 0;
  };
  // True lets a mouse-down on element (null: the background) at point drag
  // the window.
  class MoveCallback {
  public:
    virtual ~MoveCallback() {}
    virtual bool canMove(MuDialog* dialog, MuElement* element, Point point) = 0;
  };
  // False keeps the dialog open.
  class CloseCallback {
  public:
    virtual ~CloseCallback() {}
    virtual bool canClose(MuDialog* dialog) = 0;
  };

  // A container without parent, registered with mui::Mui (which numbers it
  // and attaches the dialog observers); its own text style starts with the
  // defaults. title is the back-end's; size.height is the panel height used
  // when the dialog sizes itself.
  MuDialog(const char* id, const char* title, Size size, uint32_t flags, MuDialog* owner);
  // Unregisters, then deletes the panels from the last to the first.
  ~MuDialog() override;

  // The generic create function: the creator in muDialogFactory builds it.
  static MuDialog* create(const char* id, const char* title, Size size, uint32_t flags,
                          MuDialog* owner, NativeWindow parentWindow);
  // The root of element's tree as a dialog: null when the root is another
  // kind of element; a null element is the fatal assertion "element".
  static MuDialog* getDialog(MuElement* element);

  // Marks the dialog positioned, then places it.
  void setPosition(Point position) override;
  // "dialog".
  const char* getTypeName() const override;
  // The base lines, then "element Dialog" and the flags: fixedsize,
  // disableclose, nohide, modal (0x8 or 0x10), absfixedsize.
  plat::String getStateText() const override;
  // layoutChildren, then layoutPanels.
  void relayout() override;
  // The panel at index; a negative index counts from the end (-1 the last);
  // null out of range.
  MuElement* getChild(int index) const override;
  int getChildCount() const override;
  // Appends element as a main panel; null is the fatal assertion "element".
  void addChild(MuElement* element) override;
  // Deletes the panel holding element; an element that is none is ignored.
  void removeChild(MuElement* element) override;
  // The panel layout: docked panels take their preferred heights at the top
  // and bottom, main panels the rest less the margin on every side. Nothing
  // at a content size of zero; else notification code 6 afterwards.
  void layoutChildren() override;
  // From the last panel to the first.
  void deleteChildren() override;

  // The content size as setSize sets it, but a shown dialog keeps its
  // centre where it was, growing or shrinking alike on opposite sides, as
  // far as the screen lets it: it stays on the screen (its top-left corner
  // first when it is larger). A hidden dialog only takes the size; showing
  // places it. Here through getPosition and the element's setPosition,
  // which leaves the dialog unpositioned.
  virtual void resizeAboutCentre(Size size);
  // The back-end's least content size; nothing here.
  virtual void setMinSize(Size size);
  // The platform window; null here.
  virtual NativeWindow getNativeWindow();
  virtual void setParentWindow(NativeWindow window);
  // role 0 the default button, 1 the cancel button (element may be null);
  // another role is the fatal assertion "role == 0 || role == 1".
  virtual void setButton(int role, MuElement* element);
  virtual void setTitle(const char* title) = 0;
  virtual Size getScreenSize() const = 0;
  // The largest content size whose window fits the screen's visible area
  // (its frame and the system's bars left out); here getScreenSize.
  virtual Size getScreenRoom() const;
  // The window's menu bar, whose items without a receiver of their own go
  // to callback; the back-end makes it on first use. Null here.
  virtual ui::MenuBar* getMenuBar(ui::MenuActionCallback* callback);
  // Puts text on the clipboard; nothing here.
  virtual void copyToClipboard(const char* text);
  // Told by mui::MuElement::setFocus; nothing here.
  virtual void elementFocused(MuElement* element);

  // Sets the placement of the panel holding element; an element that is no
  // panel is the fatal assertion "i != panels.end()".
  void setPanelPlacement(MuElement* element, uint32_t placement);
  // Sizes the dialog to its panels when 0x1 or 0x40 is set and 0x1000 is
  // clear: the width stays, the height is the sum of the panels' heights.
  void layoutPanels();
  // Return and Escape: the key callback, else the role's button when it is
  // enabled and unlocked (notified with code 1). False for other keys.
  bool handleKey(const KeyEvent& event);
  // The key callback, else the role's button; true when handled.
  bool activateRole(int role);
  // True for Return (isCancel false) and Escape (isCancel true).
  static bool isCloseKey(const KeyEvent& event, bool& isCancel);
  // Asks the close callback; when it agrees, hides the dialog, notifies code
  // 3 and answers true. The dialog is not deleted.
  bool close();

  void setKeyCallback(KeyCallback* callback) { keyCallback = callback; }
  void setClickCallback(ClickCallback* callback) { clickCallback = callback; }
  void setMoveCallback(MoveCallback* callback) { moveCallback = callback; }
  void setCloseCallback(CloseCallback* callback) { closeCallback = callback; }
  ClickCallback* getClickCallback() const { return clickCallback; }
  MoveCallback* getMoveCallback() const { return moveCallback; }

  uint32_t getDialogFlags() const { return flags; }
  int getPanelHeight() const { return panelHeight; }
  // The main panels' height when the dialog sizes itself (layoutPanels),
  // from the next layout on; at first the height it was made with.
  void setPanelHeight(int height) { panelHeight = height; }
  int getMargin() const { return margin; }
  // The margin around the main panels from the next layout on.
  void setMargin(int margin) { this->margin = margin; }
  MuDialog* getOwner() const { return owner; }
  bool isPositioned() const { return positioned; }
  MuElement* getButton(int role) const;

private:
  std::vector<std::pair<std::unique_ptr<MuElement>, uint32_t>> panels;
  uint32_t flags;
  int panelHeight;
  int margin;
  MuDialog* owner;
  bool positioned = false;
  MuElement* roleButtons[2] = {nullptr, nullptr};
  KeyCallback* keyCallback = nullptr;
  ClickCallback* clickCallback = nullptr;
  MoveCallback* moveCallback = nullptr;
  CloseCallback* closeCallback = nullptr;
  DialogRegistration registration;
};

}  // namespace mui
