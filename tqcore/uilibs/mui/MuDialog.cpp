#include "tqcore/uilibs/mui/MuDialog.h"

#include <algorithm>

#include "tqcore/base/plat/AssertionFail.h"

namespace mui {

MuDialog::MuDialog(const char* id, const char*, Size size, uint32_t flags, MuDialog* owner)
    : MuContainer(nullptr, id),
      flags(flags),
      panelHeight(size.height),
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

MuDialog* MuDialog::getDialog(MuElement* element) {
  PLAT_ASSERT(element);
  while (element->getParent()) element = element->getParent();
  return dynamic_cast<MuDialog*>(element);
}

const char* MuDialog::getTypeName() const { return "dialog"; }

MuElement* MuDialog::getChild(int index) const {
  int count = int(panels.size());
  if (index < 0) index += count;
  if (index < 0 || index >= count) return nullptr;
  return panels[size_t(index)].first.get();
}

int MuDialog::getChildCount() const { return int(panels.size()); }

void MuDialog::addChild(MuElement* element) {
  PLAT_ASSERT(element);
  panels.emplace_back(std::unique_ptr<MuElement>(element), uint32_t(PlaceMain));
}

void MuDialog::removeChild(MuElement* element) {
  auto i = std::find_if(panels.begin(), panels.end(),
                        [element](const auto& panel) { return panel.first.get() == element; });
  if (i == panels.end()) return;
  std::unique_ptr<MuElement> panel = std::move(i->first);
  panels.erase(i);
}

void MuDialog::deleteChildren() {
  while (!panels.empty()) {
    std::unique_ptr<MuElement> panel = std::move(panels.back().first);
    panels.pop_back();
  }
}

void MuDialog::elementFocused(MuElement*) {}

}  // namespace mui
