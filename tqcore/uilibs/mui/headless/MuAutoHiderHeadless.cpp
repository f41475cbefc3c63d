/*
 * Backs the auto-hider with a headless frame and a Slider that is both the ui::AutoHider and the
 * widget it drives, so each slide step lands in Slider::setPosition, which logs the point and
 * moves the frame. The constructor builds the frame first, then the Slider with this object as its
 * callback, registers the frame in a file-wide table and hands the Slider over with setHider.
 * attachToWindow stores the host window and places the panel again; the parent size it uses comes
 * from the registered dialog with that window. frameDumpValue looks a frame up in the same table,
 * which the destructor clears before the frame is freed.
 */
#include "tqcore/uilibs/mui/headless/MuAutoHiderHeadless.h"

#include <map>

#include "tqcore/base/plat/String.h"
#include "tqcore/uilibs/mui/MuDialog.h"
#include "tqcore/uilibs/mui/Mui.h"

namespace mui {

namespace {

// The auto-hider of each root frame, for the dump.
std::map<const MuElement*, const MuAutoHiderHeadless*>& hiderOfRoot() {
  // A function-local static, so the table exists on first use. An entry lives from a hider's
  // constructor to its destructor and is keyed by that hider's root frame.
  static std::map<const MuElement*, const MuAutoHiderHeadless*> table;
  return table;
}

}  // namespace

MuAutoHiderHeadless::Slider::Slider(int edge, int visibleInset, ui::AutoHider::Callback* callback,
                                    Size panel, MuElement* root)
    : ui::AutoHider(edge, visibleInset, callback), panel(panel), root(root) {
  // The Slider is its own widget, so the hider's calls to place and measure the panel come back to
  // the overrides below.
  setWidget(this);
}

void MuAutoHiderHeadless::Slider::setPosition(int x, int y) {
  positions.push_back(Point{x, y});
  root->setPosition(Point{x, y});
}

void MuAutoHiderHeadless::Slider::getSize(int& width, int& height) {
  width = panel.width;
  height = panel.height;
}

MuDialog* MuAutoHiderHeadless::Slider::getHost() const {
  // Null with no host window or no Mui instance. Otherwise this is a linear search over the
  // registered dialogs, so a dialog gone after attach no longer matches.
  if (!host || !Mui::hasInstance()) return nullptr;
  for (const auto& entry : Mui::instance().getDialogs()) {
    MuDialog* dialog = dynamic_cast<MuDialog*>(entry.second);
    if (dialog && dialog->getNativeWindow() == host) return dialog;
  }
  return nullptr;
}

void MuAutoHiderHeadless::Slider::getParentSize(int& width, int& height) {
  MuDialog* dialog = getHost();
  Size size = dialog ? dialog->getSize() : Size();
  width = size.width;
  height = size.height;
}

MuAutoHiderHeadless::MuAutoHiderHeadless(const char* id, Size size, int edge, int visibleInset,
                                         ui::AutoHider::Callback* target)
    : MuAutoHider(target), frame(new MuFrameHeadless(nullptr, id, nullptr, MuFrame::Bordered)) {
  // Made after the frame because the Slider keeps a raw pointer to it as root.
  slider.reset(new Slider(edge, visibleInset, this, size, frame.get()));
  hiderOfRoot()[frame.get()] = this;
  frame->setBackground("contentBg");
  frame->setSize(size);
  frame->relayout();
  frame->setVisible(true);
  setHider(slider.get());
}

MuAutoHiderHeadless::~MuAutoHiderHeadless() {
  hiderOfRoot().erase(frame.get());
  // The Slider goes before the frame it points at.
  slider.reset();
  frame.reset();
}

MuElement* MuAutoHiderHeadless::getElement() { return frame.get(); }

void MuAutoHiderHeadless::attachToWindow(NativeWindow window) {
  // The position is recomputed at once so the panel is placed against the new host's size.
  slider->setHost(window);
  slider->updatePosition();
}

void MuAutoHiderHeadless::setMargins(Size margins) { frame->setMargins(margins); }

void MuAutoHiderHeadless::setBackground(const char* colour) { frame->setBackground(colour); }

void MuAutoHiderHeadless::setObserver(MuObserver* observer, bool add) {
  frame->setObserver(observer, add);
}

void MuAutoHiderHeadless::relayout() { frame->relayout(); }

std::string MuAutoHiderHeadless::frameDumpValue(const MuElement& element) {
  auto i = hiderOfRoot().find(&element);
  // Frames not owned by an auto-hider get an empty value. A hidden hider halfway through its slide
  // reads "shown 0 progress 0.5".
  if (i == hiderOfRoot().end()) return std::string();
  const Slider& slider = *i->second->slider;
  return plat::String::format("shown %d progress %g", slider.isShown() ? 1 : 0,
                              slider.getProgress())
      .str();
}

}  // namespace mui
