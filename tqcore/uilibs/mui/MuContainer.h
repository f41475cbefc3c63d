// mui::MuContainer: the element that owns children (layouts, frames, pagers,
// dialogs). It searches dotted paths, finds the focus, applies styles and
// checks layouts through its children; subclasses store the children.
#pragma once

#include "tqcore/uilibs/mui/MuElement.h"

namespace mui {

class MuContainer : public MuElement {
public:
  // A container has no label.
  MuContainer(MuContainer* parent, const char* id) : MuElement(parent, id, nullptr) {}

  // The own locked flag, or any visible child locked.
  bool isLocked() const override;
  // The first child's answer, in child order.
  MuElement* getFocused() override;
  // The element's setSize, then layoutChildren.
  void setSize(Size size) override;
  // Each child's applyStyle, then the container's own.
  void applyStyle() override;
  // Splits path at its first '.': a child without id is asked with the whole
  // path (unnamed children are transparent); a child whose id equals the head
  // is asked with the rest; a head whose child lacks the rest lets the
  // search go on. Of the matches, the first in child order whose head (the
  // child the head names, with the unnamed containers around it) is shown
  // below this container wins, else the first: among same-named siblings
  // (a pager's retired page and its successor) the one on screen, also for
  // an element it hides, and the only match wherever names are unique. A
  // null path answers the container itself. findByPath("buttons.ok").
  MuElement* findByPath(const char* path) override;
  // layoutChildren.
  void relayout() override;
  // checkLayout of each visible child, in child order.
  void checkLayout(MuLayoutCheckObserver& checker) override;
  // "container".
  const char* getTypeName() const override;

  // The child at index, or null.
  virtual MuElement* getChild(int index) const = 0;
  virtual int getChildCount() const = 0;
  // layoutChildren, then the parent's layoutChildren, so that a change of
  // preferred size travels up to the dialog.
  virtual void layoutChanged();
  // Takes ownership of element.
  virtual void addChild(MuElement* element) = 0;
  // Removes and deletes the child element.
  virtual void removeChild(MuElement* element) = 0;
  // The offset of the children's coordinates in the container: (0, 0) here.
  virtual Point getChildOrigin() const;
  // Places the children: nothing here.
  virtual void layoutChildren();
  // Deletes every child: nothing here.
  virtual void deleteChildren();

  // removeChild; a null element is the fatal assertion "element".
  void remove(MuElement* element);
};

}  // namespace mui
