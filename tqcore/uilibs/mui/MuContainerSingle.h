// mui::MuContainerSingle: a container of exactly one child, the base of
// frames and scroll views.
#pragma once

#include <memory>

#include "tqcore/uilibs/mui/MuContainer.h"

namespace mui {

class MuContainerSingle : public MuContainer {
public:
  MuContainerSingle(MuContainer* parent, const char* id) : MuContainer(parent, id) {}
  // Deletes the child first.
  ~MuContainerSingle() override;

  // The child for index 0 or -1 (the last), else null.
  MuElement* getChild(int index) const override;
  // 1 with a child, else 0.
  int getChildCount() const override;
  // Takes element as the child; a previous child is deleted.
  void addChild(MuElement* element) override;
  // element must be the child (fatal assertion "element == child.get()");
  // it is deleted.
  void removeChild(MuElement* element) override;
  void deleteChildren() override;

  MuElement* getChild() const { return child.get(); }

private:
  std::unique_ptr<MuElement> child;
};

}  // namespace mui
