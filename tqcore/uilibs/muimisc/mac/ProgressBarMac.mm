#include "tqcore/uilibs/muimisc/mac/ProgressBarMac.h"

#include <algorithm>
#include <memory>

#include "gnustep/AppKitCompat.h"
#include "tqcore/uilibs/mui/mac/MuCommonMac.h"
#include "tqcore/uilibs/ui/mac/SysColorsMac.h"

namespace muimisc {

namespace {

void fill(NSRect rect, const char* colourName) {
  NSColor* colour = ui::getNSColor(colourName, "#808080");
  [colour set];
  NSRectFill(rect);
}

}  // namespace

ProgressBarMac::ProgressBarMac(mui::MuContainer* parent, const char* id)
    : ProgressBar(parent, id), customView_(this), frameNotify_(this, customView_.view()) {
  [customView_.view() setPostsFrameChangedNotifications:YES];
  setCommon(std::unique_ptr<mui::MuCommon>(
      new mui::MuCommonMac(this, customView_.view(), {}, {})));
}

ProgressBarMac::~ProgressBarMac() {}

ProgressBar* ProgressBarMac::create(mui::MuContainer* parent, const char* id) {
  return new ProgressBarMac(parent, id);
}

NSView* ProgressBarMac::view() const {
  return customView_.view();
}

void ProgressBarMac::draw() {
  NSRect bounds = [customView_.view() bounds];
  double width = NSWidth(bounds);
  double height = NSHeight(bounds);
  double filled = std::min(static_cast<double>(getFilledWidth()), width);
  fill(NSMakeRect(0, 0, filled, height), getBarColour());
  fill(NSMakeRect(filled, 0, width - filled, height), getBackgroundColour());
}

void ProgressBarMac::repaintAll() {
  [customView_.view() setNeedsDisplay:YES];
}

void ProgressBarMac::draw(ui::CustomView*, int32_t, int32_t, int32_t, int32_t) {
  draw();
}

void ProgressBarMac::viewFrameChanged(NSView*) {
  repaintAll();
}

void installProgressBarMacCreator() {
  progressBarFactory = &ProgressBarMac::create;
}

}  // namespace muimisc
