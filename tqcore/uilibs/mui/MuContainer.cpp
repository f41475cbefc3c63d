#include "tqcore/uilibs/mui/MuContainer.h"

#include <cstring>

#include "tqcore/base/plat/AssertionFail.h"

namespace mui {

namespace {

// What a path names below a container, and whether the sibling its head
// names is shown there (with the unnamed containers around that sibling).
struct Match {
  MuElement* element = nullptr;
  bool headShown = false;
};

// Of the matches, the first whose head is shown, else the first: among
// same-named siblings the one on screen decides, whatever the rest of the
// path names inside it, shown or not.
Match findBelow(const MuContainer* container, const char* path) {
  const char* dot = strchr(path, '.');
  size_t headLength = dot ? size_t(dot - path) : strlen(path);
  const char* rest = dot ? dot + 1 : nullptr;
  Match first;
  int count = container->getChildCount();
  for (int i = 0; i < count; i++) {
    MuElement* child = container->getChild(i);
    if (!child) continue;
    const char* id = child->getId();
    Match match;
    if (!id) {
      if (auto* box = dynamic_cast<MuContainer*>(child))
        match = findBelow(box, path);
      else
        match.element = child->findByPath(path);
    } else if (strlen(id) == headLength && strncmp(id, path, headLength) == 0) {
      match.element = child->findByPath(rest);
      match.headShown = true;
    }
    if (!match.element) continue;
    match.headShown = match.headShown && child->isVisible();
    if (match.headShown) return match;
    if (!first.element) first = match;
  }
  return first;
}

}  // namespace

bool MuContainer::isLocked() const {
  if (MuElement::isLocked()) return true;
  int count = getChildCount();
  for (int i = 0; i < count; i++) {
    MuElement* child = getChild(i);
    if (child && child->isVisible() && child->isLocked()) return true;
  }
  return false;
}

MuElement* MuContainer::getFocused() {
  int count = getChildCount();
  for (int i = 0; i < count; i++) {
    MuElement* child = getChild(i);
    if (!child) continue;
    if (MuElement* focused = child->getFocused()) return focused;
  }
  return nullptr;
}

void MuContainer::setSize(Size size) {
  MuElement::setSize(size);
  layoutChildren();
}

void MuContainer::applyStyle() {
  int count = getChildCount();
  for (int i = 0; i < count; i++) {
    if (MuElement* child = getChild(i)) child->applyStyle();
  }
  MuElement::applyStyle();
}

MuElement* MuContainer::findByPath(const char* path) {
  if (!path) return this;
  return findBelow(this, path).element;
}

void MuContainer::relayout() { layoutChildren(); }

void MuContainer::checkLayout(MuLayoutCheckObserver& checker) {
  int count = getChildCount();
  for (int i = 0; i < count; i++) {
    MuElement* child = getChild(i);
    if (child && child->isVisible()) child->checkLayout(checker);
  }
}

const char* MuContainer::getTypeName() const { return "container"; }

void MuContainer::layoutChanged() {
  layoutChildren();
  if (MuContainer* parent = getParent()) parent->layoutChanged();
}

Point MuContainer::getChildOrigin() const { return Point(); }

void MuContainer::layoutChildren() {}

void MuContainer::deleteChildren() {}

void MuContainer::remove(MuElement* element) {
  PLAT_ASSERT(element);
  removeChild(element);
}

}  // namespace mui
