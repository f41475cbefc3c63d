// The headless creators. Each element type adds its creator to
// installHeadlessCreators, and its dump value with setHeadlessDumpValue.
#include <memory>
#include <string>

#include "tqcore/base/plat/String.h"
#include "tqcore/uilibs/mui/MuLayout.h"
#include "tqcore/uilibs/mui/headless/HeadlessDump.h"
#include "tqcore/uilibs/mui/headless/MuCommonHeadless.h"
#include "tqcore/uilibs/mui/headless/MuDialogHeadless.h"
#include "tqcore/uilibs/mui/headless/MuScrollHeadless.h"
#include "tqcore/uilibs/mui/headless/MuSliderHeadless.h"
#include "tqcore/uilibs/mui/headless/MuiHeadless.h"

namespace mui {

namespace {

MuDialog* createDialog(const char* id, const char* title, Size size, uint32_t flags,
                       MuDialog* owner, NativeWindow) {
  return new MuDialogHeadless(id, title, size, flags, owner);
}

MuLayout* createLayout(MuContainer* parent, const char* id, int orientation) {
  std::unique_ptr<MuLayout> layout(new MuLayout(parent, id, uint32_t(orientation)));
  layout->setCommon(std::unique_ptr<MuCommon>(new MuCommonHeadless(layout.get())));
  return layout.release();
}

MuScroll* createScroll(MuContainer* parent, const char* id, int style) {
  return new MuScrollHeadless(parent, id, style);
}

MuSlider* createSlider(MuContainer* parent, const char* id, int style) {
  return new MuSliderHeadless(parent, id, style);
}

// "title" or "title modal" while its modal run lasts.
std::string dialogValue(const MuElement& element) {
  const MuDialogHeadless* dialog = dynamic_cast<const MuDialogHeadless*>(&element);
  if (!dialog) return std::string();
  std::string value = dialog->getTitle();
  if (dialog->isRunningModal()) value += value.empty() ? "modal" : " modal";
  return value;
}

// "bars h v": which scroll bars are shown, 1 or 0 each.
std::string scrollValue(const MuElement& element) {
  const MuScrollHeadless* scroll = dynamic_cast<const MuScrollHeadless*>(&element);
  if (!scroll) return std::string();
  return plat::String::format("bars %d %d", scroll->hasHorizontalBar() ? 1 : 0,
                              scroll->hasVerticalBar() ? 1 : 0)
      .str();
}

std::string sliderValue(const MuElement& element) {
  const MuSlider* slider = dynamic_cast<const MuSlider*>(&element);
  return slider ? plat::String::format("%d", slider->getValue()).str() : std::string();
}

}  // namespace

void installHeadlessCreators() {
  muDialogFactory = &createDialog;
  muLayoutFactory = &createLayout;
  muScrollFactory = &createScroll;
  muSliderFactory = &createSlider;
  setHeadlessDumpValue("dialog", &dialogValue);
  setHeadlessDumpValue("scroll", &scrollValue);
  setHeadlessDumpValue("slider", &sliderValue);
}

}  // namespace mui
