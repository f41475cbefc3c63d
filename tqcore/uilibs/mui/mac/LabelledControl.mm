#include "tqcore/uilibs/mui/mac/LabelledControl.h"

#import <AppKit/NSColor.h>
#import <AppKit/NSControl.h>
#import <AppKit/NSFont.h>
#import <AppKit/NSPopUpButtonCell.h>
#import <AppKit/NSTextFieldCell.h>
#import <AppKit/NSTextStorage.h>

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "tqcore/base/plat/AssertionFail.h"
#include "tqcore/uilibs/mui/Mui.h"
#include "tqcore/uilibs/mui/mac/MuCommonMac.h"
#include "tqcore/uilibs/ui/mac/CocoaOps.h"
#include "tqcore/uilibs/ui/mac/FlippedViews.h"

namespace mui {

namespace {

int labelGap() { return Mui::metrics().labelGap; }

void colourText(NSTextStorage* storage, NSColor* colour) {
  [storage addAttribute:NSForegroundColorAttributeName value:colour
                  range:NSMakeRange(0, [storage length])];
}

}  // namespace

LabelledControl::LabelledControl(const char* label, NSView* control) {
  view_.resetAdopting([[NSViewFlipped alloc] initWithFrame:NSMakeRect(0, 0, 1, 1)]);
  if (label) {
    label_.reset(new ui::TextView(nullptr, false, true));
    ui::setText(label_->view(), label);
    colourText(label_->textStorage(), [NSColor controlTextColor]);
    [view_.get() addSubview:label_->view()];
  }
  if (control) setControl(control);
  notifier_.reset(new ui::ViewNotifyCxx(this, view_.get()));
}

LabelledControl::~LabelledControl() {
  notifier_.reset();
  label_.reset();
}

void LabelledControl::setControl(NSView* control) {
  PLAT_ASSERT(!control_);
  control_ = control;
  [view_.get() addSubview:control];
}

void LabelledControl::setInsets(MuCommonMac* common, Point leadingInset, Point trailingInset) {
  leading_ = leadingInset;
  trailing_ = trailingInset;
  Point commonLeading = leadingInset;
  if (label_) commonLeading.x = 0;
  common->setInsets(commonLeading, trailingInset);
}

void LabelledControl::setEnabled(bool enabled) {
  if (label_)
    colourText(label_->textStorage(),
               enabled ? [NSColor controlTextColor] : [NSColor disabledControlTextColor]);
  if ([control_ isKindOfClass:[NSControl class]]) [static_cast<NSControl*>(control_) setEnabled:enabled];
}

NSSize LabelledControl::measureLabel(float width, float height) const {
  return measurer_.measure(label_->textStorage(), NSTypesetterLatestBehavior, 0,
                           NSMakeSize(width, height > 1 ? height : 1));
}

int LabelledControl::labelWidth() const {
  if (!label_) return 0;
  return int(std::ceil(measureLabel(FLT_MAX, 1).width));
}

int LabelledControl::naturalControlWidth() const {
  if (!control_) return 0;
  // A plain view has no natural size of its own: its frame is it.
  NSSize natural = [control_ respondsToSelector:@selector(sizeToFit)] ? ui::sizeToFit(control_, true)
                                                                      : [control_ frame].size;
  return int(std::ceil(natural.width)) - leading_.x - trailing_.x;
}

int LabelledControl::preferredWidth() const {
  int width = naturalControlWidth();
  if (label_) width += labelWidth() + labelGap();
  return width;
}

int LabelledControl::labelHeight(int width) const {
  if (!label_) return 0;
  return int(layout(width, 0).label.size.height);
}

void LabelledControl::setWidths(int labelWidth, int controlWidth) {
  labelWidth_ = labelWidth;
  controlWidth_ = controlWidth;
  viewFrameChanged(view_.get());
}

LabelledControl::Frames LabelledControl::layout(int w, int h) const {
  Frames frames = {NSZeroRect, NSZeroRect};
  if (!label_) {
    frames.control = NSMakeRect(0, 0, leading_.x + w + trailing_.x, leading_.y + h + trailing_.y);
    return frames;
  }
  const int gap = labelGap();
  const NSSize natural = measureLabel(FLT_MAX, float(h));
  const double extent = labelWidth_ < 1 ? natural.width + gap : natural.width;

  int labelColumn = 0, labelWeight = 0, required = 0, totalWeight = 0;
  if (labelWidth_ < 0) {
    labelWeight = -labelWidth_;
  } else {
    labelColumn = labelWidth_ ? labelWidth_ : int(std::ceil(extent));
    required += labelColumn;
  }
  totalWeight += labelWeight;

  int controlWidth = 0, controlWeight = 0;
  if (controlWidth_ >= 0) {
    controlWidth = controlWidth_ ? controlWidth_ : naturalControlWidth();
    required += controlWidth;
  } else {
    controlWeight = -controlWidth_;
    totalWeight += controlWeight;
  }

  const int free = std::max(w - required, 0);
  if (totalWeight) {
    if (labelWeight) labelColumn = free * labelWeight / totalWeight;
    if (controlWeight) controlWidth = free * controlWeight / totalWeight;
  }
  // Too narrow with both at their natural widths: the label gives way. It
  // never goes below nothing, so the control stays inside the view.
  if (w < required && labelWidth_ == 0 && controlWidth_ == 0)
    labelColumn = std::max(w - controlWidth, 0);

  const int textWidth = std::max(labelColumn - gap, 0);
  int labelHeight = int(std::ceil(natural.height));
  if (std::floor(extent) > textWidth)
    labelHeight = int(std::ceil(measureLabel(float(std::max(textWidth, 1)), FLT_MAX).height));

  frames.control = NSMakeRect(labelColumn - leading_.x, 0, leading_.x + controlWidth + trailing_.x,
                              leading_.y + h + trailing_.y);
  frames.label = NSMakeRect(0, std::floor(labelY(frames.control, h, labelHeight) + 0.5), textWidth,
                            labelHeight);
  return frames;
}

double LabelledControl::labelY(const NSRect& control, int h, int labelHeight) const {
  double y = leading_.y + (h - labelHeight) / 2.0;
  if (![control_ isKindOfClass:[NSControl class]]) return y;
  NSCell* cell = [static_cast<NSControl*>(control_) cell];
  if (![cell isKindOfClass:[NSPopUpButtonCell class]] && ![cell isKindOfClass:[NSTextFieldCell class]])
    return y;
  NSRect title = [cell titleRectForBounds:NSMakeRect(control.origin.x, 0, 200, control.size.height)];
  if (title.origin.y >= 0 && title.origin.y + title.size.height <= control.size.height)
    y = title.origin.y + (title.size.height - labelHeight) / 2.0;
  NSFont* cellFont = [cell font];
  if (cellFont) {
    NSFont* labelFont = nil;
    NSTextStorage* storage = label_->textStorage();
    if ([storage length]) labelFont = [storage attribute:NSFontAttributeName atIndex:0 effectiveRange:NULL];
    if (!labelFont) labelFont = [NSFont systemFontOfSize:0];
    y += [cellFont ascender] - [labelFont ascender];
  }
  return y;
}

void LabelledControl::viewFrameChanged(NSView*) {
  if (!label_ && !control_) return;
  NSRect frame = [view_.get() frame];
  int w = int(frame.size.width) - trailing_.x - (label_ ? 0 : leading_.x);
  int h = int(frame.size.height) - leading_.y - trailing_.y;
  Frames frames = layout(w, h);
  if (label_) [label_->view() setFrame:frames.label];
  if (control_) [control_ setFrame:frames.control];
}

}  // namespace mui
