#include "tqcore/uilibs/mui/MuContainer.h"

#include <cstring>

#include "tqcore/base/plat/AssertionFail.h"

namespace mui {

namespace {

// True when element and every ancestor up to, not including, top is visible.
bool shownBelow(const MuElement* element, const MuContainer* top) {
  for (const MuElement* e = element; e && e != top; e = e->getParent()) {
    if (!e->isVisible()) return false;
  }
  return true;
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
  const char* dot = strchr(path, '.');
  size_t headLength = dot ? size_t(dot - path) : strlen(path);
  const char* rest = dot ? dot + 1 : nullptr;
  MuElement* firstHidden = nullptr;
  int count = getChildCount();
  for (int i = 0; i < count; i++) {
    MuElement* child = getChild(i);
    if (!child) continue;
    const char* id = child->getId();
    MuElement* found = nullptr;
    if (!id) {
      found = child->findByPath(path);
    } else if (strlen(id) == headLength && strncmp(id, path, headLength) == 0) {
      found = child->findByPath(rest);
    }
    if (!found) continue;
    if (shownBelow(found, this)) return found;
    if (!firstHidden) firstHidden = found;
  }
  return firstHidden;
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
