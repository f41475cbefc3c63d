// The headless creators. Each element type adds its creator to
// installHeadlessCreators, and its dump value with setHeadlessDumpValue.
#include <memory>
#include <string>

#include "tqcore/base/plat/String.h"
#include "tqcore/uilibs/mui/MuLayout.h"
#include "tqcore/uilibs/mui/headless/HeadlessControls.h"
#include "tqcore/uilibs/mui/headless/HeadlessDisplay.h"
#include "tqcore/uilibs/mui/headless/HeadlessDump.h"
#include "tqcore/uilibs/mui/headless/MenuHeadless.h"
#include "tqcore/uilibs/mui/headless/MuCommonHeadless.h"
#include "tqcore/uilibs/mui/headless/MuDialogHeadless.h"
#include "tqcore/uilibs/mui/headless/MuPagerHeadless.h"
#include "tqcore/uilibs/mui/headless/MuScrollHeadless.h"
#include "tqcore/uilibs/mui/headless/MuSliderHeadless.h"
#include "tqcore/uilibs/mui/headless/MuiHeadless.h"
#include "tqcore/uilibs/muimisc/ProgressBar.h"
#include "tqcore/uilibs/ui/UiStrings.h"

namespace mui {

namespace {

MuButton* createButton(MuContainer* parent, const char* id, const char* label, int style,
                       uint32_t flags) {
  return new MuButtonHeadless(parent, id, label, style, flags);
}

MuCheck* createCheck(MuContainer* parent, const char* id, const char* label, int style,
                     MuCheck* radioSibling, const char*) {
  return new MuCheckHeadless(parent, id, label, style, radioSibling);
}

MuChoice* createChoice(MuContainer* parent, const char* id, const char* label, uint32_t flags) {
  return new MuChoiceHeadless(parent, id, label, flags);
}

MuEdit* createEdit(MuContainer* parent, const char* id, const char* label, int style,
                   uint32_t flags) {
  return new MuEditHeadless(parent, id, label, style, flags);
}

MuFrame* createFrame(MuContainer* parent, const char* id, const char* label, int style) {
  return new MuFrameHeadless(parent, id, label, style);
}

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

MuOutputView* createOutputView(MuContainer* parent, const char* id) {
  return new MuOutputViewHeadless(parent, id);
}

MuSlider* createSlider(MuContainer* parent, const char* id, int style) {
  return new MuSliderHeadless(parent, id, style);
}

// "title" or "title modal" while its modal run lasts, then "raised N"
// once it was brought to the front.
std::string dialogValue(const MuElement& element) {
  const MuDialogHeadless* dialog = dynamic_cast<const MuDialogHeadless*>(&element);
  if (!dialog) return std::string();
  std::string value = dialog->getTitle();
  if (dialog->isRunningModal()) value += value.empty() ? "modal" : " modal";
  if (dialog->getRaiseCount() > 0) {
    if (!value.empty()) value += " ";
    value += plat::String::format("raised %d", dialog->getRaiseCount()).str();
  }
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

std::string buttonValue(const MuElement& element) {
  const char* label = element.getLabel();
  return label ? label : "";
}

std::string checkValue(const MuElement& element) {
  const MuCheck* check = dynamic_cast<const MuCheck*>(&element);
  return check ? (check->getState() ? "1" : "0") : std::string();
}

// "<hidden>" for a secret edit (a password edit's platform object is
// secret too).
std::string editValue(const MuElement& element) {
  const MuEdit* edit = dynamic_cast<const MuEdit*>(&element);
  if (!edit) return std::string();
  return edit->isSecret() ? std::string("<hidden>") : std::string(edit->getText().str());
}

MuPager* createPager(MuContainer* parent, const char* id, int style) {
  return new MuPagerHeadless(parent, id, style);
}

// The current page's index.
std::string pagerValue(const MuElement& element) {
  const MuPager* pager = dynamic_cast<const MuPager*>(&element);
  return pager ? plat::String::format("%d", pager->getCurrent()).str() : std::string();
}

muimisc::ProgressBar* createProgressBar(MuContainer* parent, const char* id) {
  std::unique_ptr<muimisc::ProgressBar> bar(new muimisc::ProgressBar(parent, id));
  bar->setCommon(std::unique_ptr<MuCommon>(new MuCommonHeadless(bar.get())));
  return bar.release();
}

// "32767 49%": the value and the percentage.
std::string progressBarValue(const MuElement& element) {
  const muimisc::ProgressBar* bar = dynamic_cast<const muimisc::ProgressBar*>(&element);
  if (!bar) return std::string();
  return plat::String::format("%d %d%%", int(bar->getValue()), bar->getPercent()).str();
}

MuPopupMenu* createPopupMenu(const char* name, ui::MenuActionCallback* receiver) {
  return new MuPopupMenuHeadless(name, receiver);
}

}  // namespace

void installHeadlessCreators() {
  // The button bar's labels.
  ui::addBuiltInUiStrings();
  muButtonFactory = &createButton;
  muCheckFactory = &createCheck;
  muChoiceFactory = &createChoice;
  muEditFactory = &createEdit;
  muFrameFactory = &createFrame;
  muDialogFactory = &createDialog;
  muLayoutFactory = &createLayout;
  muOutputViewFactory = &createOutputView;
  muScrollFactory = &createScroll;
  muSliderFactory = &createSlider;
  setHeadlessDumpValue("button", &buttonValue);
  setHeadlessDumpValue("check", &checkValue);
  setHeadlessDumpValue("edit", &editValue);
  setHeadlessDumpValue("dialog", &dialogValue);
  setHeadlessDumpValue("scroll", &scrollValue);
  setHeadlessDumpValue("slider", &sliderValue);
  muPagerFactory = &createPager;
  setHeadlessDumpValue("pager", &pagerValue);
  muimisc::progressBarFactory = &createProgressBar;
  setHeadlessDumpValue("progressBar", &progressBarValue);
  muPopupMenuFactory = &createPopupMenu;
  installHeadlessListSplitterCreators();
  installHeadlessDisplayCreators();
}

}  // namespace mui
