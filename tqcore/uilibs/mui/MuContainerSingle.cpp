/*
 * Keeps its only child in a unique pointer, so replacing, removing or clearing the child deletes
 * it.
 */
#include "tqcore/uilibs/mui/MuContainerSingle.h"

#include "tqcore/base/plat/AssertionFail.h"

namespace mui {

MuContainerSingle::~MuContainerSingle() { child.reset(); }

MuElement* MuContainerSingle::getChild(int index) const {
  return index == 0 || index == -1 ? child.get() : nullptr;
}

int MuContainerSingle::getChildCount() const { return child ? 1 : 0; }

void MuContainerSingle::addChild(MuElement* element) {
  // Re-adding the current child would otherwise delete it through reset.
  if (element == child.get()) return;
  // The new child is in place before the old one's destructor runs.
  std::unique_ptr<MuElement> previous = std::move(child);
  child.reset(element);
  previous.reset();
}

void MuContainerSingle::removeChild(MuElement* element) {
  PLAT_ASSERT(element == child.get());
  child.reset();
}

void MuContainerSingle::deleteChildren() { child.reset(); }

}  // namespace mui
