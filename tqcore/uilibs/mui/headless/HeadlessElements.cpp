/*
 * Headless scroll and slider back-ends, each with a MuCommonHeadless as platform object. The
 * scroll sizes its content and recomputes its bar flags when a child is added. The slider only
 * stores its range and prefers 28 px across its track.
 */
#include <string>

#include "tqcore/uilibs/mui/headless/MuCommonHeadless.h"
#include "tqcore/uilibs/mui/headless/MuScrollHeadless.h"
#include "tqcore/uilibs/mui/headless/MuSliderHeadless.h"

namespace mui {

MuScrollHeadless::MuScrollHeadless(MuContainer* parent, const char* id, int style)
    : MuScroll(parent, id, style) {
  setCommon(std::unique_ptr<MuCommon>(new MuCommonHeadless(this)));
}

void MuScrollHeadless::addChild(MuElement* element) {
  MuScroll::addChild(element);
  // Laying out right after adding keeps the child's size and the bar flags current for the dump's
  // "bars h v".
  layoutChildren();
}

void MuScrollHeadless::removeChild(MuElement* element) {
  MuScroll::removeChild(element);
  // Once the child is removed, both bars are reported off.
  horizontalBar = verticalBar = false;
}

void MuScrollHeadless::layoutChildren() {
  Size content;
  // The child is resized only when computeChildViewport reports success.
  if (computeChildViewport(content, &horizontalBar, &verticalBar)) getChild()->setSize(content);
}

const char* MuScrollHeadless::getTypeName() const { return "scroll"; }

Size MuScrollHeadless::getBorderSize() const {
  // Only the Border style gives a 1 x 1 border.
  return (getStyle() & Border) ? Size{1, 1} : Size();
}

MuSliderHeadless::MuSliderHeadless(MuContainer* parent, const char* id, int style)
    : MuSlider(parent, id, style) {
  setCommon(std::unique_ptr<MuCommon>(new MuCommonHeadless(this)));
}

void MuSliderHeadless::setRange(int minimum, int maximum) {
  this->minimum = minimum;
  this->maximum = maximum;
}

int MuSliderHeadless::getPreferredWidth(int) const {
  return (getStyle() & Vertical) ? 28 : 0;
}

int MuSliderHeadless::getPreferredHeight(int) const {
  return (getStyle() & Vertical) ? 0 : 28;
}

}  // namespace mui
