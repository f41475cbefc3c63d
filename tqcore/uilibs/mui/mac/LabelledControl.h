// mui::LabelledControl: a text label beside a control, in one flipped outer
// view that the choice, edit and superbox back-ends hand to their
// mui::MuCommonMac. It lays the two out whenever the outer view's frame
// changes: the label column on the left, the control after it, each either
// at its natural width, at a fixed width or at a share of the free width.
//   mui::LabelledControl lc("Name:", popUp);
//   lc.setInsets(common, {3, 2}, {3, 4});
//   lc.setWidths(-1, -1);  // label and control split the free width
// Objective-C++ only; main thread.
#pragma once

#import <AppKit/NSView.h>

#include <memory>

#include "gnustep/AppKitCompat.h"
#include "tqcore/uilibs/mui/Geometry.h"
#include "tqcore/uilibs/ui/mac/RetainPtr.h"
#include "tqcore/uilibs/ui/mac/TextMeasurer.h"
#include "tqcore/uilibs/ui/mac/TextView.h"
#include "tqcore/uilibs/ui/mac/ViewNotify.h"

namespace mui {

class MuCommonMac;

class LabelledControl : public ui::ViewNotify {
public:
  // Where the label and the control go in the outer view.
  struct Frames {
    NSRect label;
    NSRect control;
  };

  // label: the label text (null: no label); control (nil: set later with
  // setControl) becomes a subview of the outer view, which does not own it.
  LabelledControl(const char* label, NSView* control);
  ~LabelledControl() override;
  LabelledControl(const LabelledControl&) = delete;
  LabelledControl& operator=(const LabelledControl&) = delete;

  // The outer view, frame (0, 0, 1, 1) at first.
  NSView* view() const { return view_.get(); }
  NSView* control() const { return control_; }
  // The label's text view; null without a label.
  ui::TextView* label() const { return label_.get(); }

  // A second control is the fatal assertion "!control".
  void setControl(NSView* control);
  // Gives both insets to common and keeps them here; with a label the
  // common object's left inset is 0, since the label starts the element.
  void setInsets(MuCommonMac* common, Point leadingInset, Point trailingInset);
  // Greys the label (disabledControlTextColor) and enables the control.
  void setEnabled(bool enabled);

  // The label's natural one-line width, rounded up; 0 without a label.
  int labelWidth() const;
  // The control's natural width less the insets, plus the label's width and
  // the label gap when there is a label.
  int preferredWidth() const;
  // The label's height when laid out at width (0 without a label).
  int labelHeight(int width) const;
  // labelWidth and controlWidth: 0 natural, positive fixed, negative a
  // share weight of the free width. Lays out again at the current frame.
  void setWidths(int labelWidth, int controlWidth);

  // The frames for an available element size (w, h).
  Frames layout(int w, int h) const;

  void viewFrameChanged(NSView* view) override;

private:
  NSSize measureLabel(float width, float height) const;
  // The natural width of the control less the insets.
  int naturalControlWidth() const;
  double labelY(const NSRect& control, int h, int labelHeight) const;

  ui::RetainPtr<NSView> view_;
  std::unique_ptr<ui::TextView> label_;
  int labelWidth_ = 0;
  NSView* control_ = nil;
  int controlWidth_ = -1;
  Point leading_;
  Point trailing_;
  ui::TextMeasurer measurer_;
  std::unique_ptr<ui::ViewNotifyCxx> notifier_;
};

}  // namespace mui
