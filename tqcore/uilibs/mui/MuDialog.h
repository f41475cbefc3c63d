// mui::MuDialog: the root of every element tree, a top-level window holding
// panels. This is its core: the panels as children, the number under which
// mui::Mui registers it, the root lookup and the focus hook. It is created
// through the hook muDialogFactory and never added to a container.
#pragma once

#include <memory>
#include <utility>
#include <vector>

#include "tqcore/uilibs/mui/MuContainer.h"
#include "tqcore/uilibs/mui/MuFactory.h"
#include "tqcore/uilibs/mui/Mui.h"

namespace mui {

class MuDialog : public MuContainer {
public:
  // Panel placements.
  enum Placement : uint32_t { PlaceMain = 0, PlaceTop = 1, PlaceBottom = 2 };

  // A container without parent, registered with mui::Mui (which numbers it
  // and attaches the dialog observers); its own text style starts with the
  // defaults. title is the back-end's; size.height is the panel height.
  MuDialog(const char* id, const char* title, Size size, uint32_t flags, MuDialog* owner);
  // Unregisters, then deletes the panels from the last to the first.
  ~MuDialog() override;

  // The generic create function: the creator in muDialogFactory builds it.
  static MuDialog* create(const char* id, const char* title, Size size, uint32_t flags,
                          MuDialog* owner, NativeWindow parentWindow);
  // The root of element's tree as a dialog: null when the root is another
  // kind of element; a null element is the fatal assertion "element".
  static MuDialog* getDialog(MuElement* element);

  // "dialog".
  const char* getTypeName() const override;
  // The panel at index; a negative index counts from the end (-1 the last);
  // null out of range.
  MuElement* getChild(int index) const override;
  int getChildCount() const override;
  // Appends element as a main panel; null is the fatal assertion "element".
  void addChild(MuElement* element) override;
  // Deletes the panel holding element; an element that is none is ignored.
  void removeChild(MuElement* element) override;
  // From the last panel to the first.
  void deleteChildren() override;

  // Told by mui::MuElement::setFocus; nothing here.
  virtual void elementFocused(MuElement* element);

  uint32_t getDialogFlags() const { return flags; }
  int getPanelHeight() const { return panelHeight; }
  MuDialog* getOwner() const { return owner; }

private:
  std::vector<std::pair<std::unique_ptr<MuElement>, uint32_t>> panels;
  uint32_t flags;
  int panelHeight;
  MuDialog* owner;
  DialogRegistration registration;
};

}  // namespace mui
